// Starts the lanternfall program headless again and again and measures the time from the
// spawn to its first presented frame, which the program journals with the monotonic clock
// (the clock of std::chrono::steady_clock here).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; main passes it on so that the child runs with this
// process's environment.
extern char** environ;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The "monotonic" value of the journal's first-frame line; negative when missing.
double firstFrameTime(const std::string& journal) {
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"event\":\"first-frame\"") == std::string::npos) continue;
        // The value is journaled as quoted text, so the number starts right after the opening
        // quote and strtod stops at the closing one: "monotonic":"12.5" gives 12.5.
        const std::string key = "\"monotonic\":\"";
        const size_t start = line.find(key);
        if (start == std::string::npos) break;
        return std::strtod(line.c_str() + start + key.size(), nullptr);
    }
    return -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number and max raises that to 1, so at least one time
    // exists when the median is taken.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    char folder[] = "/tmp/lf_startup_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string data = std::string(folder) + "/data";
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> args{LF_LANTERNFALL_PROGRAM, "--headless", "--fixed-dt", "--frames", "1",
                                      "--data-dir",           data};
        std::vector<char*> argvSpawn;
        // These pointers lead into the strings of args, which must stay alive and unchanged until
        // the spawn has returned.
        for (std::string& arg : args) argvSpawn.push_back(&arg[0]);
        argvSpawn.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // Read after the argument list and file actions are ready, so their setup is not counted.
        const double started = now();
        if (posix_spawn(&pid, argvSpawn[0], &actions, nullptr, argvSpawn.data(), environ) != 0) return 1;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // Waiting for the exit first means the journal is read only when the child has stopped
        // writing it.
        waitpid(pid, &status, 0);
        const double shown = firstFrameTime(data + "/journal.jsonl");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || shown < 0) {
            std::fprintf(stderr, "shell_startup: run %d failed\n", i);
            return 1;
        }
        times.push_back(shown - started);
    }
    // Sorted so that the middle element is the median; with 20 runs that is times[10], the upper
    // of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("start to first presented frame, headless, %d runs: median %.3f s, min %.3f s, max %.3f s\n",
                runs, times[times.size() / 2], times.front(), times.back());
    std::system((std::string("rm -rf '") + folder + "'").c_str());
    return 0;
}
