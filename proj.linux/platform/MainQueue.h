#pragma once
// The main queue: work posted from any thread runs on the main thread before the next frame.
// Every stand-in service answers through it, never inside the call that asked. Another
// thread's answer is posted through engine::CCCountedWork (made when the work is asked for),
// so the virtual clock waits for it.

#include <cstddef>
#include <functional>

namespace razorbill {

class MainQueue {
public:
    // Any thread.
    static void post(std::function<void()> task);
    // Main thread: runs, in order, the tasks posted before the call; tasks they post wait
    // for the next drain. Returns the number run.
    static size_t drain();
    static size_t pending();
    // Drops every waiting task (tests).
    static void clear();
};

}  // namespace razorbill
