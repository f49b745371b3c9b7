// Whole processes that start the audio engine's background work and return from main at
// once. A thread left running into the process's exit meets torn-down libraries only now
// and then, so each case runs a few hundred processes, several at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio_test_support.h"

extern char** environ;

namespace {

constexpr int kRuns = 200;
constexpr int kAtOnce = 6;

// Runs the probe kRuns times; returns a description of every run that did not exit 0.
std::vector<std::string> runProbe(const std::vector<std::string>& arguments) {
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

    int started = 0;
    int running = 0;
    while (started < kRuns || running > 0) {
        while (started < kRuns && running < kAtOnce) {
            pid_t pid = 0;
            if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
                failures.push_back("cannot start the probe");
                posix_spawn_file_actions_destroy(&actions);
                return failures;
            }
            ++started;
            ++running;
        }
        int status = 0;
        if (waitpid(-1, &status, 0) <= 0) break;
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
    const std::vector<std::string> failures = runProbe({"manager"});
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kRuns << " runs failed:\n"
                                  << joined(failures);
}

TEST(AudioExit, ReturningFromMainWhileBuffersLoadInTheBackground) {
    const std::vector<std::string> failures = runProbe({"loader", audiotest::fixture("tone_stereo16.wav")});
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kRuns << " runs failed:\n"
                                  << joined(failures);
}

}  // namespace
