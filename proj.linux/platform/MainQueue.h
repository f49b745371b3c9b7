#pragma once
// The main queue: work posted from any thread runs on the main thread before the next frame.
// Every stand-in service answers through it, never inside the call that asked.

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

    // Work another thread does for the main thread counts from when it is asked for until its
    // answer is posted. On the virtual clock the shell waits for it before each frame, so the
    // answer lands on a frame that does not depend on the machine's speed. Any thread.
    static void beginWork();
    static void endWork();
    // Waits until no work is under way; false when the seconds pass first.
    static bool waitForWork(double seconds);
};

}  // namespace razorbill
