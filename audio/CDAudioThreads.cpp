#include "audio/CDAudioThreads.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

namespace {

struct OwnedThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

// Never destroyed: the exit handler below may run after static destructors registered
// before it, and must still find the list.
std::mutex& threadsMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
std::vector<OwnedThread>& threads() {
    static std::vector<OwnedThread>* list = new std::vector<OwnedThread>();
    return *list;
}

void joinAtExit() { CDJoinAudioThreads(); }

}  // namespace

void CDStartAudioThread(std::function<void()> work) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(joinAtExit); });

    std::vector<OwnedThread> done;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(threadsMutex());
        // Threads that have finished are joined now, so the list stays short.
        std::vector<OwnedThread>& list = threads();
        for (auto it = list.begin(); it != list.end();) {
            if (it->finished->load()) {
                done.push_back(std::move(*it));
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        list.push_back(OwnedThread{std::thread([work = std::move(work), finished]() {
                                       work();
                                       finished->store(true);
                                   }),
                                   finished});
    }
    for (OwnedThread& thread : done) thread.thread.join();
}

void CDJoinAudioThreads() {
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        std::vector<OwnedThread> waiting;
        {
            std::lock_guard<std::mutex> lock(threadsMutex());
            std::vector<OwnedThread>& list = threads();
            for (auto it = list.begin(); it != list.end();) {
                if (it->thread.get_id() == self) {
                    ++it;
                } else {
                    waiting.push_back(std::move(*it));
                    it = list.erase(it);
                }
            }
        }
        if (waiting.empty()) return;
        // A thread may start another before it ends: look again once these are done.
        for (OwnedThread& thread : waiting) thread.thread.join();
    }
}

}  // namespace audio
