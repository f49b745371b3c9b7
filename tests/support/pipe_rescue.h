#pragma once
// Named pipes planted where a reader expects a file. A reader that waits on the pipe would hang
// the test; instead it is freed (a writer opens and closes the pipe, so it reads an empty
// file) and the test is told it waited.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace lftest {

// Makes a named pipe at the path; false when it cannot.
inline bool makePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs the read on a thread of its own. True when it came back by itself; false when it
// still waited on the pipe after the (generous) limit, in which case it is freed and joined.
inline bool returnsWithoutWaitingOnPipe(const std::string& pipePath, const std::function<void()>& read,
                                        std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    bool returned = done.wait_for(limit) == std::future_status::ready;
    while (!returned) {
        // A reader blocked in open() lets a writer in; one blocked in read() sees the end.
        const int fd = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        if (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
    }
    reader.join();
    return returned;
}

}  // namespace lftest
