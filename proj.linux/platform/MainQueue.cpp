#include "platform/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace razorbill {

namespace {

std::mutex s_mutex;
std::deque<std::function<void()>> s_tasks;
std::mutex s_workMutex;
std::condition_variable s_workDone;
int s_working = 0;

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
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(s_mutex);
    dropped.swap(s_tasks);
}

void MainQueue::beginWork() {
    std::lock_guard<std::mutex> lock(s_workMutex);
    ++s_working;
}

void MainQueue::endWork() {
    {
        std::lock_guard<std::mutex> lock(s_workMutex);
        if (s_working > 0) --s_working;
    }
    s_workDone.notify_all();
}

bool MainQueue::waitForWork(double seconds) {
    std::unique_lock<std::mutex> lock(s_workMutex);
    return s_workDone.wait_for(lock, std::chrono::duration<double>(seconds), [] { return s_working == 0; });
}

}  // namespace razorbill
