#include "support/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace lftest {

ChildProgram::~ChildProgram() { killGroup(); }

bool ChildProgram::start(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& outPath, const std::string& errPath,
                         const std::string& workingFolder) {
    if (argv.empty() || running()) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        setpgid(0, 0);
        // Killed with the test process, even by SIGKILL from a test runner's timeout.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(127);
        for (const auto& variable : environment) setenv(variable.first.c_str(), variable.second.c_str(), 1);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // One file for both shares one offset, as "> file 2>&1" would.
        const int err = errPath == outPath ? out : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // Both sides set the group, so a kill right after start reaches it either way.
    setpgid(pid, pid);
    m_pid = pid;
    return true;
}

int ChildProgram::wait(double deadlineSeconds) {
    if (!running()) return kTimedOut;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) break;
        if (done < 0) {
            m_pid = -1;
            return kTimedOut;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            killGroup();
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProgram::signal(int number) {
    if (running()) kill(m_pid, number);
}

void ChildProgram::killGroup() {
    if (!running()) return;
    // The leader is not reaped yet, so the group id is still ours.
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace lftest
