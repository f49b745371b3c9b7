#pragma once

namespace engine {

// When frames are due. Frames come every `interval` refreshes of the nominal 60 Hz, whatever
// the display's own rate, so a frame interval keeps meaning the same time (0.25 s while
// paused is 4 frames a second everywhere). A frame that starts late keeps the cadence unless
// a whole period was missed, in which case the cadence starts again from it, so a stall never
// turns into a burst of frames. With vsync, presenting waits for the display's refresh
// itself, so the wait ends half a refresh early and the swap does the rest.
class CCFramePacer {
public:
    // The refresh rate the frame interval is counted in (the display link's 60 Hz).
    static constexpr double kNominalRefreshRate = 60.0;

    // Refreshes between frames for a frame interval in seconds: 60 x seconds cut to a whole
    // number, and never less than one refresh (1/120 s would otherwise stop the frames).
    static int intervalForSeconds(double seconds);

    void setInterval(int refreshes);
    int getInterval() const { return m_interval; }
    // The display's refresh rate (for the vsync margin); 60 when unknown.
    void setRefreshRate(double hertz);
    double getRefreshRate() const { return m_refreshRate; }
    void setVsync(bool on) { m_vsync = on; }
    bool isVsync() const { return m_vsync; }
    // Off: frames run back to back (a virtual clock gives their times).
    void setRealTime(bool on) { m_realTime = on; }
    bool isRealTime() const { return m_realTime; }

    // Real time between frames: one frame interval.
    double getPeriod() const { return m_interval / kNominalRefreshRate; }
    // The time one frame stands for on the virtual clock: also one frame interval.
    double getStep() const { return m_interval / kNominalRefreshRate; }

    // Seconds to wait from now before the next frame; 0 when it is due.
    double timeUntilNextFrame(double now) const;
    void frameStarted(double now);
    // The next frame is due at once.
    void reset() { m_started = false; }

private:
    int m_interval = 1;
    double m_refreshRate = kNominalRefreshRate;
    bool m_vsync = false;
    bool m_realTime = true;
    bool m_started = false;
    double m_lastDue = 0.0;
};

}  // namespace engine
