/*
 * Hands tasks from any thread to the draining one through a single mutex-guarded deque.
 */
#include "platform/MainQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace razorbill {

namespace {

std::mutex s_mutex;
std::deque<std::function<void()>> s_tasks;

}  // namespace

void MainQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(s_mutex);
    s_tasks.push_back(std::move(task));
}

size_t MainQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        // Taking the whole batch lets tasks run unlocked, so they may call post(), and a task that
        // reposts itself cannot keep drain() going forever.
        batch.swap(s_tasks);
    }
    for (auto& task : batch) task();
    return batch.size();
}

size_t MainQueue::pending() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_tasks.size();
}

void MainQueue::clear() {
    // Declared before the lock, hence destroyed after it is released.
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(s_mutex);
    dropped.swap(s_tasks);
}

}  // namespace razorbill
