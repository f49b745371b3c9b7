#pragma once
// A program started by a test in its own process group. However the test ends (a pass, a
// failed assertion, a deadline, the test process itself killed) the program does not outlive it.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace lftest {

class ChildProgram {
public:
    // Exit status of a run whose deadline passed (its process group was killed).
    static constexpr int kTimedOut = -2;

    // How long one run of the program under test may take before it counts as hung. The
    // longest run of the suite, a play-through on the tablet's art, took 423 s under the
    // sanitizers on two cores shared with sixteen busy loops (eight to twelve tests at once);
    // the rest is room. CTest's limits are longer still (tests/CMakeLists.txt).
    static constexpr double kProgramDeadlineSeconds = 900;

    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Starts argv[0] with the extra environment, its output and errors going to the given
    // files (both may be one file), in the given working folder if one is given. False when it
    // cannot be started.
    bool start(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::string& outPath, const std::string& errPath,
               const std::string& workingFolder = std::string());

    // Waits for the end: the exit code, 128 + the signal that ended it, or kTimedOut when the
    // deadline passed first, in which case the whole group is killed.
    int wait(double deadlineSeconds);

    // Sends a signal to the program while it runs.
    void signal(int number);

    bool running() const { return m_pid > 0; }

private:
    void killGroup();

    pid_t m_pid = -1;
};

}  // namespace lftest
