#pragma once
// A bound for tests that repeat a probe to catch a fault that shows only now and then: at most
// a number of runs or a span of wall time, whichever ends first. A slow or busy machine runs
// fewer rounds instead of running into the test runner's limit; too few runs is never a
// failure, only a fault seen is. The count that ran goes into the test's output.

#include <chrono>
#include <cstdio>
#include <string>

namespace lftest {

class RepeatBudget {
public:
    RepeatBudget(const std::string& what, int maxRuns, double maxSeconds)
        : m_what(what),
          m_maxRuns(maxRuns),
          m_maxSeconds(maxSeconds),
          m_start(std::chrono::steady_clock::now()) {}

    // Counts and allows one more run: the first always, then while fewer than the most have
    // started and the time has not run out.
    bool startAnother() {
        if (m_started > 0 && (m_started >= m_maxRuns || seconds() >= m_maxSeconds)) return false;
        ++m_started;
        return true;
    }

    // A run cut short at the time bound: it found nothing, so it does not count.
    void cutShort() { --m_started; }

    int started() const { return m_started; }
    int maxRuns() const { return m_maxRuns; }

    double secondsLeft() const { return m_maxSeconds - seconds(); }

    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    // "12 of 200 runs of NAME in 31.2 s (stopped by the 30 s bound)".
    std::string summary() const {
        char text[200];
        std::snprintf(text, sizeof text, "%d of %d runs of %s in %.1f s", m_started, m_maxRuns,
                      m_what.c_str(), seconds());
        std::string line = text;
        if (m_started < m_maxRuns) {
            std::snprintf(text, sizeof text, " (stopped by the %.0f s bound)", m_maxSeconds);
            line += text;
        }
        return line;
    }

    // The summary on the test's output, where CTest keeps it.
    void print() const { std::printf("%s\n", summary().c_str()); }

private:
    std::string m_what;
    int m_maxRuns;
    double m_maxSeconds;
    std::chrono::steady_clock::time_point m_start;
    int m_started = 0;
};

}  // namespace lftest
