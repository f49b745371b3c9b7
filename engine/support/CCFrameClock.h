#pragma once

namespace engine {

// Time source of the director's frame deltas. The real one is monotonic, so changes of the
// wall clock never show up as long or negative frames; tests and fixed-step runs install a
// virtual one and advance it by hand.
class CCFrameClock {
public:
    virtual ~CCFrameClock() = default;
    // Seconds on an arbitrary monotonic scale; false when the clock cannot be read.
    virtual bool now(double* seconds) = 0;
};

// std::chrono::steady_clock.
class CCMonotonicClock : public CCFrameClock {
public:
    bool now(double* seconds) override;
    // The process-wide instance the director uses unless told otherwise.
    static CCMonotonicClock* sharedClock();
};

// A clock that moves only when told to.
class CCVirtualClock : public CCFrameClock {
public:
    explicit CCVirtualClock(double start = 0.0) : m_now(start) {}

    bool now(double* seconds) override;

    void advance(double seconds) { m_now += seconds; }
    void setTime(double seconds) { m_now = seconds; }
    double getTime() const { return m_now; }
    // A failing clock makes the director count a frame as 0 s.
    void setFailing(bool failing) { m_failing = failing; }

private:
    double m_now;
    bool m_failing = false;
};

}  // namespace engine
