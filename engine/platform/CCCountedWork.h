#pragma once
// Work another thread does for the main thread, counted from when it is asked for (on the
// asking thread) until its answer is handed to the main thread. On the virtual clock the
// program waits for the count to reach none before each frame, so every answer lands on a
// frame that does not depend on the machine's speed. Any thread.
//
// A worker hands its answer over through post(); a worker whose answer reaches the main
// thread by another road (a completion the caller gave, a flag the main thread reads) calls
// finish() once it is there. Copies share one count; the last copy gone unanswered ends it.

#include <functional>
#include <memory>

namespace engine {

class CCCountedWork {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // Counts one piece of work under way.
    CCCountedWork();

    // Hands the answer to the main thread with the poster, then ends the count; once (later
    // calls, from any copy, post nothing).
    void post(const Poster& poster, std::function<void()> answer) const;
    // Ends the count without an answer; once.
    void finish() const;

    // Pieces of work under way now.
    static int underWay();
    // Waits until none is under way; false when the seconds pass first.
    static bool waitUntilNone(double seconds);

    // The count itself, for work tracked without a handle (one end() per begin()).
    static void begin();
    static void end();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace engine
