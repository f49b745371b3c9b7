/*
 * Answers the analytics calls without a vendor's service: events go through a buffer to the
 * journal, online parameters come from a file or an HTTP fetch, and the update check from the
 * options. A fetched parameter set goes to fetched(), which passes it to take() or holds it until
 * startUpFinished() releases it. Later work that needs the service reaches it through a weak
 * reference to _self, which the destructor clears.
 */
#include "platform/StandInAnalytics.h"

#include <sys/stat.h>

#include <utility>

#include "RZKit/RZSupport/RZSettings.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "network/HttpClient.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PlatformNotifications.h"
#include "platform/UrlService.h"

namespace razorbill {

namespace {

// Takes the HTTP client's answer on the main thread and hands it to whoever still waits.
class FetchTarget : public engine::CCObject {
public:
    explicit FetchTarget(std::function<void(engine::CCHttpResponse*)> done) : _done(std::move(done)) {}
    void onResponse(engine::CCHttpClient*, engine::CCHttpResponse* response) {
        if (_done) _done(response);
        // Dropping the function frees what it captured, and a second response would find nothing
        // to call.
        _done = nullptr;
    }

private:
    std::function<void(engine::CCHttpResponse*)> _done;
};

bool fileExists(const std::string& path) {
    struct stat info;
    // An empty path counts as missing; otherwise whatever stat() can reach counts, since the kind
    // of entry is not looked at.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

StandInAnalytics::Options StandInAnalytics::programOptions(std::string localConfigFile) {
    Options options;
    // The name is joined on without a slash, so cachesFolder() has to end in one.
    options.cacheFilePath = engine::CCFileUtilsLinux::cachesFolder() + "online-config-cache.plist";
    options.localConfigFile = std::move(localConfigFile);
    options.remoteUrl = RZSettings::stringForKey("kOnlineConfigUrl");
    options.update.version = Configuration::shared().answer("analytics", "UpdateVersion");
    options.update.log = Configuration::shared().answer("analytics", "UpdateLog");
    options.update.path = Configuration::shared().answer("analytics", "UpdatePath");
    options.postToMainThread = MainQueue::post;
    return options;
}

// _parameters is built from _options, not from the argument, which has been moved from by then.
// This needs _options to stay declared before _parameters.
StandInAnalytics::StandInAnalytics(Options options)
    : _options(std::move(options)),
      _parameters(_options.cacheFilePath),
      _inFlight(std::make_shared<int>(0)),
      _self(std::make_shared<StandInAnalytics*>(this)) {}

// A callback that has already locked the holder keeps it alive past this object; the null tells it
// that the service is gone.
StandInAnalytics::~StandInAnalytics() { *_self = nullptr; }

void StandInAnalytics::startSession(const std::string& appKey, int reportPolicy, const std::string& channel) {
    // The key itself stays out of the journal, which says only whether there was one.
    Journal::write("analytics", "session-start",
                   {{"key", appKey.empty() ? "missing" : "set"},
                    {"policy", std::to_string(reportPolicy)},
                    {"channel", channel}});
}

void StandInAnalytics::logEvent(const std::string& name, const std::string& label) {
    _events.emplace_back(name, label);
    // One queued flush serves every event logged before it runs: three events in a row make one
    // post and three journal lines, in order.
    if (_flushQueued) return;
    _flushQueued = true;
    std::weak_ptr<StandInAnalytics*> self = _self;
    _options.postToMainThread([self] {
        auto service = self.lock();
        if (!service || !*service) return;
        StandInAnalytics* me = *service;
        // The flag is lowered and the buffer swapped out before anything is written, so an event
        // logged from then on starts a new buffer and queues its own flush.
        me->_flushQueued = false;
        std::vector<std::pair<std::string, std::string>> events;
        events.swap(me->_events);
        // The journal's own "event" key says what happened: the event's id goes as "name".
        for (const auto& event : events)
            Journal::write("analytics", "event", {{"name", event.first}, {"label", event.second}});
    });
}

void StandInAnalytics::updateOnlineConfig() {
    std::weak_ptr<StandInAnalytics*> self = _self;
    // An existing file decides alone: when it cannot be read the failure is journaled and the
    // address is not tried instead.
    if (fileExists(_options.localConfigFile)) {
        Journal::write("analytics", "online-config-fetch", {{"source", "file"}});
        OnlineParameters::Values values;
        const bool ok = OnlineParameters::readFile(_options.localConfigFile, &values);
        // The file has been read by now, but its result is posted, so it reaches fetched() by way
        // of the main thread as a network answer does.
        _options.postToMainThread([self, ok, values] {
            auto service = self.lock();
            if (!service || !*service) return;
            if (ok) {
                (*service)->fetched(values, "file");
            } else {
                Journal::write("analytics", "online-config-failed",
                               {{"source", "file"}, {"reason", "unreadable"}});
            }
        });
        return;
    }
    const std::string scheme = UrlService::schemeOf(_options.remoteUrl);
    // An empty address or another scheme ends here, before the counter is raised, so
    // fetchesInFlight() stays as it was.
    if (scheme != "http" && scheme != "https") {
        Journal::write("analytics", "online-config-fetch", {{"source", "none"}});
        return;
    }
    Journal::write("analytics", "online-config-fetch", {{"source", "address"}});
    ++*_inFlight;
    std::shared_ptr<int> inFlight = _inFlight;
    auto* target = new FetchTarget([self, inFlight](engine::CCHttpResponse* response) {
        // Lowered before the service is looked up: the fetch is over whether or not the service
        // still exists, and the shared counter outlives it.
        --*inFlight;
        auto service = self.lock();
        if (!service || !*service) return;
        std::vector<char>* body = response->getResponseData();
        OnlineParameters::Values values;
        if (!response->isSucceed()) {
            Journal::write(
                "analytics", "online-config-failed",
                {{"source", "address"}, {"reason", "status " + std::to_string(response->getResponseCode())}});
        } else if (!OnlineParameters::parse(body->data(), body->size(), &values)) {
            // parse() says only yes or no, so the size is compared here to tell an oversized
            // answer from one in the wrong form.
            Journal::write("analytics", "online-config-failed",
                           {{"source", "address"},
                            {"reason", body->size() > OnlineParameters::kMaxBytes ? "too large"
                                                                                  : "not a parameter list"}});
        } else {
            (*service)->fetched(values, "address");
        }
    });
    auto* request = new engine::CCHttpRequest();
    request->setRequestType(engine::CCHttpRequest::kHttpGet);
    request->setUrl(_options.remoteUrl.c_str());
    request->setResponseCallback(target, httpresponse_selector(FetchTarget::onResponse));
    // Gives up the reference that came with new, leaving the request to keep the target alive
    // until the answer. Released before setResponseCallback(), the target would be destroyed while
    // still needed.
    target->release();
    engine::CCHttpClient::getInstance()->send(request);
    request->release();
}

void StandInAnalytics::fetched(const OnlineParameters::Values& values, const std::string& source) {
    if (_startUpFinished) {
        take(values, source);
        return;
    }
    // The latest answer wins, as it would had it come after start-up.
    _holding = true;
    _heldValues = values;
    _heldSource = source;
    Journal::write("analytics", "online-config-held",
                   {{"source", source}, {"count", std::to_string(values.size())}});
}

void StandInAnalytics::startUpFinished() {
    // The step counts once; a second call must not release anything again.
    if (_startUpFinished) return;
    _startUpFinished = true;
    if (!_holding) return;
    _holding = false;
    std::weak_ptr<StandInAnalytics*> self = _self;
    OnlineParameters::Values values;
    // The held values move into locals and are captured by value, since the posted function runs
    // after this one may have returned.
    values.swap(_heldValues);
    const std::string source = _heldSource;
    _options.postToMainThread([self, values, source] {
        auto service = self.lock();
        if (service && *service) (*service)->take(values, source);
    });
}

void StandInAnalytics::take(const OnlineParameters::Values& values, const std::string& source) {
    // The values are replaced before the notification goes out, so an observer that calls
    // getConfigParam() reads the new set.
    _parameters.replace(values);
    Journal::write("analytics", "online-config-finished",
                   {{"source", source}, {"count", std::to_string(values.size())}});
    PlatformNotifications::post(kOnlineConfigDidFinishedNotification);
}

bool StandInAnalytics::getConfigParam(const std::string& name, std::string* value) {
    return _parameters.get(name, value);
}

void StandInAnalytics::checkUpdate(std::function<void(engine::CCDictionary*)> onResult) {
    Journal::write("analytics", "check-update");
    // Copied at the time of asking: a later setUpdateAnswer() does not change a check already
    // queued, and the posted function needs nothing from the service.
    const UpdateAnswer answer = _options.update;
    _options.postToMainThread([onResult, answer] {
        engine::CCDictionary* result = engine::CCDictionary::create();
        result->setObject(RZNumber::create(!answer.version.empty()), "update");
        // The "update" key is there either way, the other three only with a version: "1.2" gives
        // four keys, an empty version gives one.
        if (!answer.version.empty()) {
            result->setObject(engine::CCString::create(answer.version), "version");
            result->setObject(engine::CCString::create(answer.log), "update_log");
            result->setObject(engine::CCString::create(answer.path), "path");
        }
        Journal::write("analytics", "update-result", {{"update", answer.version.empty() ? "no" : "yes"}});
        if (onResult) onResult(result);
    });
}

}  // namespace razorbill
