#include "audio/CDAudioThreads.h"

#include <atomic>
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

// The threads started and not yet joined. Made with the first thread, so it goes before the
// statics made earlier that the threads use; a process that returns from main while one still
// runs waits for it here.
struct OwnedThreads {
    std::mutex mutex;
    std::vector<OwnedThread> list;
    ~OwnedThreads() { CDJoinAudioThreads(); }
};

OwnedThreads& owned() {
    static OwnedThreads threads;
    return threads;
}

}  // namespace

void CDStartAudioThread(std::function<void()> work) {
    std::vector<OwnedThread> done;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(owned().mutex);
        // Threads that have finished are joined now, so the list stays short.
        std::vector<OwnedThread>& list = owned().list;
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
            std::lock_guard<std::mutex> lock(owned().mutex);
            std::vector<OwnedThread>& list = owned().list;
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
