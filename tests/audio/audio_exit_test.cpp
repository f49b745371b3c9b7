// Whole processes that start the audio engine's background work and return from main at
// once. A thread left running into the process's exit meets torn-down libraries only now
// and then, so each case runs up to a few hundred processes, several at a time, for at most
// half a minute (a busy machine runs fewer).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio_test_support.h"
#include "support/repeat_budget.h"

extern char** environ;

namespace {

constexpr int kRuns = 200;
constexpr double kSeconds = 30;
constexpr int kAtOnce = 6;

// Runs the probe within the budget; returns a description of every run that did not exit 0.
std::vector<std::string> runProbe(lftest::RepeatBudget& budget, const std::vector<std::string>& arguments) {
    std::vector<std::string> failures;
    std::vector<char*> argv;
    std::string program = LF_AUDIO_EXIT_PROBE;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The probes' output would only repeat the same lines hundreds of times.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    int running = 0;
    bool more = true;
    while (more || running > 0) {
        while (more && running < kAtOnce) {
            more = budget.startAnother();
            if (!more) break;
            pid_t pid = 0;
            if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
                failures.push_back("cannot start the probe");
                posix_spawn_file_actions_destroy(&actions);
                return failures;
            }
            ++running;
        }
        int status = 0;
        if (running == 0 || waitpid(-1, &status, 0) <= 0) break;
        --running;
        if (WIFSIGNALED(status)) {
            failures.push_back("killed by signal " + std::to_string(WTERMSIG(status)));
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failures.push_back("exit status " + std::to_string(WEXITSTATUS(status)));
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return failures;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(AudioExit, ReturningFromMainWhileTheManagerIsMadeInTheBackground) {
    lftest::RepeatBudget budget("the probe", kRuns, kSeconds);
    const std::vector<std::string> failures = runProbe(budget, {"manager"});
    budget.print();
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << budget.started() << " runs failed:\n"
                                  << joined(failures);
}

TEST(AudioExit, ReturningFromMainWhileBuffersLoadInTheBackground) {
    lftest::RepeatBudget budget("the probe", kRuns, kSeconds);
    const std::vector<std::string> failures =
        runProbe(budget, {"loader", audiotest::fixture("tone_stereo16.wav")});
    budget.print();
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << budget.started() << " runs failed:\n"
                                  << joined(failures);
}

}  // namespace
