#include "audio/CDNotifications.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/support/CCNotificationCenter.h"

namespace audio {

namespace {

// Initialised while the process starts, which happens on the main thread.
const std::thread::id s_mainThread = std::this_thread::get_id();

struct Observer {
    unsigned long long token;
    const void* owner;
    std::string name;
    std::function<void()> callback;
};

// The lists are never destroyed: an audio thread still running at exit is joined after
// static destructors registered before that, and must still find them.
std::mutex& observerMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}
std::vector<Observer>& observers() {
    static std::vector<Observer>* list = new std::vector<Observer>();
    return *list;
}
unsigned long long s_nextToken = 1;

std::mutex& queueMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}
std::deque<std::function<void()>>& mainQueue() {
    static std::deque<std::function<void()>>* q = new std::deque<std::function<void()>>();
    return *q;
}

// The engine's observers hear every audio notification too.
void forwardToEngineNotificationCenter(const char* name) {
    engine::CCNotificationCenter::sharedNotificationCenter()->postNotification(name);
}

void deliver(const std::string& name) {
    // Observers may add or remove observers while being told: walk a snapshot of tokens and
    // skip any entry removed in the meantime.
    std::vector<unsigned long long> tokens;
    {
        std::lock_guard<std::mutex> lock(observerMutex());
        for (const Observer& o : observers()) {
            if (o.name == name) tokens.push_back(o.token);
        }
    }
    for (unsigned long long token : tokens) {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(observerMutex());
            for (const Observer& o : observers()) {
                if (o.token == token) {
                    callback = o.callback;
                    break;
                }
            }
        }
        if (callback) callback();
    }
    forwardToEngineNotificationCenter(name.c_str());
}

}  // namespace

bool CDIsMainThread() { return std::this_thread::get_id() == s_mainThread; }

void CDAddObserver(const void* owner, const char* name, std::function<void()> callback) {
    if (!name || !callback) return;
    std::lock_guard<std::mutex> lock(observerMutex());
    observers().push_back(Observer{s_nextToken++, owner, name, std::move(callback)});
}

void CDRemoveObserver(const void* owner) {
    std::lock_guard<std::mutex> lock(observerMutex());
    auto& list = observers();
    for (auto it = list.begin(); it != list.end();) {
        it = it->owner == owner ? list.erase(it) : it + 1;
    }
}

void CDPostNotification(const char* name) {
    if (!name) return;
    std::string copy(name);
    if (CDIsMainThread()) {
        deliver(copy);
    } else {
        CDPerformOnMainThread([copy] { deliver(copy); });
    }
}

void CDPerformOnMainThread(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    mainQueue().push_back(std::move(task));
}

int CDPendingMainThreadItems() {
    std::lock_guard<std::mutex> lock(queueMutex());
    return static_cast<int>(mainQueue().size());
}

int CDPumpMainThread() {
    if (!CDIsMainThread()) return 0;
    // Only what was queued before the pump started: tasks queued by tasks wait for the next one.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        batch.swap(mainQueue());
    }
    int delivered = 0;
    for (auto& task : batch) {
        task();
        ++delivered;
    }
    return delivered;
}

}  // namespace audio
