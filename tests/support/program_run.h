#pragma once
// The real program as the tests run it: in a home of its own inside the test's temp folder,
// so nothing of the machine's user is read or written, killed should it overrun its deadline.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace lftest {

// Long enough for a slow, loaded machine; shorter than the test runner's own limit, so an
// overrun is reported by the test and the program killed.
constexpr double kProgramDeadlineSeconds = ChildProgram::kProgramDeadlineSeconds;

// The environment of a run whose home and XDG folders lie under `home`.
inline std::vector<std::pair<std::string, std::string>> programHome(const std::string& home) {
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"XDG_STATE_HOME", home + "/state"}};
}

inline std::string readText(const std::string& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A test of the real program: its home is the temp folder's home/, its output and errors go
// to stdout and stderr there.
class ProgramFixture : public ::testing::Test {
protected:
    explicit ProgramFixture(const std::string& prefix) : temp(prefix) {}

    // Starts the program after the launcher's words (a wrapper, or env -u ...) with the
    // arguments; a program that cannot be started fails the test.
    bool startProgram(const std::vector<std::string>& launcher, const std::vector<std::string>& args) {
        std::vector<std::string> all = launcher;
        all.push_back(LF_LANTERNFALL_PROGRAM);
        all.insert(all.end(), args.begin(), args.end());
        if (program.start(all, programHome(temp / "home"), temp / "stdout", temp / "stderr")) return true;
        ADD_FAILURE() << "the program cannot be started";
        return false;
    }

    // Waits for the end of the program; one that overruns its deadline is killed and counts
    // as a failure.
    ProgramRun finishProgram() {
        ProgramRun run;
        run.status = program.wait(kProgramDeadlineSeconds);
        run.out = readText(temp / "stdout");
        run.err = readText(temp / "stderr");
        EXPECT_NE(run.status, ChildProgram::kTimedOut) << "the program overran its deadline";
        return run;
    }

    TempFolder temp;
    // Declared after the folder, so the program is gone before its folder is removed.
    ChildProgram program;
};

}  // namespace lftest
