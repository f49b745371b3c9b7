#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"
#include "platform/OnlineParameters.h"

namespace razorbill {

// The analytics stand-in. Events are buffered and written to the journal at the main
// queue's next turn. Online parameters come from a property-list file in the config folder
// when there is one, else from an http(s) address fetched with the engine's HTTP client
// (TLS verified; answers beyond OnlineParameters::kMaxBytes refused); new values replace
// the cache (kept across runs) and are announced on the main thread. A failed fetch keeps
// the cache. The update check is answered from the settings.
// Values fetched before the start-up step has run wait for it: the step reads only the cache
// of earlier runs (nothing on a first launch, however fast the file or the server answers),
// and the values arrive through the main queue once it is done.
class StandInAnalytics : public AnalyticsService {
public:
    struct UpdateAnswer {
        std::string version;  // empty: no newer version
        std::string log;      // JSON text of messages by language
        std::string path;     // download address
    };

    struct Options {
        std::string cacheFilePath;
        std::string localConfigFile;  // used when it exists
        std::string remoteUrl;        // http or https; empty fetches nothing
        UpdateAnswer update;
        std::function<void(std::function<void()>)> postToMainThread;
    };

    // The program's options: the cache in the caches folder (named, not made), the settings'
    // address (kOnlineConfigUrl) and update answers (Services.analytics.UpdateVersion,
    // UpdateLog, UpdatePath), answers through the main queue.
    static Options programOptions(std::string localConfigFile);

    explicit StandInAnalytics(Options options);
    ~StandInAnalytics() override;

    void startSession(const std::string& appKey, int reportPolicy, const std::string& channel) override;
    void logEvent(const std::string& name, const std::string& label) override;
    void updateOnlineConfig() override;
    bool getConfigParam(const std::string& name, std::string* value) override;
    void checkUpdate(std::function<void(engine::CCDictionary*)> onResult) override;
    void startUpFinished() override;

    void setUpdateAnswer(const UpdateAnswer& answer) { _options.update = answer; }
    // Fetches started and not yet answered.
    int fetchesInFlight() const { return *_inFlight; }

private:
    struct State;
    // New values: taken now after start-up, else held until it has run.
    void fetched(const OnlineParameters::Values& values, const std::string& source);
    void take(const OnlineParameters::Values& values, const std::string& source);

    Options _options;
    OnlineParameters _parameters;
    std::vector<std::pair<std::string, std::string>> _events;
    bool _flushQueued = false;
    bool _startUpFinished = false;
    bool _holding = false;
    OnlineParameters::Values _heldValues;
    std::string _heldSource;
    std::shared_ptr<int> _inFlight;
    // Lets answers that arrive after the service is gone find nobody.
    std::shared_ptr<StandInAnalytics*> _self;
};

}  // namespace razorbill
