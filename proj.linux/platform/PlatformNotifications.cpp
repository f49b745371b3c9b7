#include "platform/PlatformNotifications.h"

#include <algorithm>
#include <vector>

namespace razorbill {

namespace {

struct Observation {
    const void* owner;
    std::string name;
    std::function<void()> handler;
};

// Never destroyed: helpers held in statics made before the list (the offer walls') remove
// themselves at exit, after a list destroyed in reverse order of construction would be gone.
std::vector<Observation>& observations() {
    static auto* list = new std::vector<Observation>();
    return *list;
}

}  // namespace

void PlatformNotifications::addObserver(const void* owner, const std::string& name,
                                        std::function<void()> handler) {
    observations().push_back({owner, name, std::move(handler)});
}

void PlatformNotifications::removeObserver(const void* owner) {
    auto& list = observations();
    list.erase(
        std::remove_if(list.begin(), list.end(), [owner](const Observation& o) { return o.owner == owner; }),
        list.end());
}

void PlatformNotifications::post(const std::string& name) {
    // A snapshot: handlers may add or remove observers.
    const std::vector<Observation> snapshot = observations();
    for (const Observation& observation : snapshot) {
        if (observation.name != name) continue;
        // Skip observers removed by an earlier handler of this post.
        bool still = false;
        for (const Observation& current : observations()) {
            if (current.owner == observation.owner && current.name == name) still = true;
        }
        if (still && observation.handler) observation.handler();
    }
}

}  // namespace razorbill
