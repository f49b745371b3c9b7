/*
 * Keeps one process-wide count of unfinished work, guarded by a mutex, and lets a thread wait for
 * it to reach zero. Each handle shares a state whose atomic flag lets only one of post, finish or
 * the last copy's destruction lower the count.
 */
#include "engine/platform/CCCountedWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace engine {

namespace {

std::mutex s_mutex;
std::condition_variable s_none;
int s_underWay = 0;

}  // namespace

struct CCCountedWork::State {
    std::atomic<bool> ended{false};
    // True for the first caller only.
    bool endOnce() { return !ended.exchange(true); }
    ~State() {
        if (endOnce()) CCCountedWork::end();
    }
};

CCCountedWork::CCCountedWork() : state_(std::make_shared<State>()) { begin(); }

void CCCountedWork::post(const Poster& poster, std::function<void()> answer) const {
    if (!state_->endOnce()) return;
    // Posted before the count ends: a frame that sees none under way finds the answer queued.
    if (poster) poster(std::move(answer));
    end();
}

void CCCountedWork::finish() const {
    if (state_->endOnce()) end();
}

void CCCountedWork::begin() {
    std::lock_guard<std::mutex> lock(s_mutex);
    ++s_underWay;
}

void CCCountedWork::end() {
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        // An extra end cannot push the count below zero, which would keep the wait from seeing
        // none.
        if (s_underWay > 0) --s_underWay;
    }
    s_none.notify_all();
}

int CCCountedWork::underWay() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_underWay;
}

bool CCCountedWork::waitUntilNone(double seconds) {
    std::unique_lock<std::mutex> lock(s_mutex);
    // The condition is tested before sleeping and after each wake-up, so a count already at zero
    // returns at once.
    return s_none.wait_for(lock, std::chrono::duration<double>(seconds), [] { return s_underWay == 0; });
}

}  // namespace engine
