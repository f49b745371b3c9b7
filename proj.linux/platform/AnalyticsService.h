#pragma once
#include <functional>
#include <memory>
#include <string>

namespace engine {
class CCDictionary;
}

// Posted on the platform's notification centre, on the main thread, when a fetch of the
// online parameters has brought new values.
extern const char* const kOnlineConfigDidFinishedNotification;

// The analytics service and its online parameters as the platform code sees them. Main
// thread only; answers come later through the main queue.
class AnalyticsService {
public:
    // The installed service, or null before the program installs one.
    static AnalyticsService* shared();
    static void install(std::unique_ptr<AnalyticsService> service);

    virtual ~AnalyticsService() = default;

    // The key is a secret of the build: it is used, never journaled.
    virtual void startSession(const std::string& appKey, int reportPolicy, const std::string& channel) = 0;
    // An empty label logs the event without one.
    virtual void logEvent(const std::string& name, const std::string& label) = 0;
    // Fetches the online parameters in the background.
    virtual void updateOnlineConfig() = 0;
    // The launch's start-up step has run. A service may hold fetched parameters until then, so
    // that the step reads only what earlier runs cached.
    virtual void startUpFinished() {}
    // The cached value of a parameter (possibly from an earlier run); false when none.
    virtual bool getConfigParam(const std::string& name, std::string* value) = 0;
    // The update check: the result dictionary ("update", "version", "update_log", "path")
    // arrives later on the main thread.
    virtual void checkUpdate(std::function<void(engine::CCDictionary*)> onResult) = 0;
};
