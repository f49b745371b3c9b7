#pragma once
// The platform's notification centre: the application's life-cycle notifications
// ("UIApplicationDidBecomeActiveNotification", ...) reach the platform-side objects that
// observe them. Main thread.

#include <functional>
#include <string>

namespace razorbill {

class PlatformNotifications {
public:
    // owner identifies the observation for removal.
    static void addObserver(const void* owner, const std::string& name, std::function<void()> handler);
    // Every observation of the owner.
    static void removeObserver(const void* owner);
    // Calls the observers of the name in the order they were added; observers added or
    // removed meanwhile take effect for the next post.
    static void post(const std::string& name);
};

}  // namespace razorbill
