#include "platform/LocalAnalyticsService.h"

#include <sys/stat.h>

#include <utility>

#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "network/HttpClient.h"
#include "platform/Journal.h"
#include "platform/PlatformNotifications.h"
#include "platform/UrlService.h"

const char* const kOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";

namespace {

// Takes the HTTP client's answer on the main thread and hands it to whoever still waits.
class FetchTarget : public engine::CCObject {
public:
    explicit FetchTarget(std::function<void(engine::CCHttpResponse*)> done) : _done(std::move(done)) {}
    void onResponse(engine::CCHttpClient*, engine::CCHttpResponse* response) {
        if (_done) _done(response);
        _done = nullptr;
    }

private:
    std::function<void(engine::CCHttpResponse*)> _done;
};

bool fileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

LocalAnalyticsService::LocalAnalyticsService(Options options)
    : _options(std::move(options)),
      _parameters(_options.cacheFilePath),
      _inFlight(std::make_shared<int>(0)),
      _self(std::make_shared<LocalAnalyticsService*>(this)) {}

LocalAnalyticsService::~LocalAnalyticsService() { *_self = nullptr; }

void LocalAnalyticsService::startSession(const std::string& appKey, int reportPolicy,
                                         const std::string& channel) {
    razorbill::Journal::write("analytics", "session-start",
                              {{"key", appKey.empty() ? "missing" : "set"},
                               {"policy", std::to_string(reportPolicy)},
                               {"channel", channel}});
}

void LocalAnalyticsService::logEvent(const std::string& name, const std::string& label) {
    _events.emplace_back(name, label);
    if (_flushQueued) return;
    _flushQueued = true;
    std::weak_ptr<LocalAnalyticsService*> self = _self;
    _options.postToMainThread([self] {
        auto service = self.lock();
        if (!service || !*service) return;
        LocalAnalyticsService* me = *service;
        me->_flushQueued = false;
        std::vector<std::pair<std::string, std::string>> events;
        events.swap(me->_events);
        // The journal's own "event" key says what happened: the event's id goes as "name".
        for (const auto& event : events)
            razorbill::Journal::write("analytics", "event", {{"name", event.first}, {"label", event.second}});
    });
}

void LocalAnalyticsService::updateOnlineConfig() {
    std::weak_ptr<LocalAnalyticsService*> self = _self;
    if (fileExists(_options.localConfigFile)) {
        razorbill::Journal::write("analytics", "online-config-fetch", {{"source", "file"}});
        OnlineParameters::Values values;
        const bool ok = OnlineParameters::readFile(_options.localConfigFile, &values);
        _options.postToMainThread([self, ok, values] {
            auto service = self.lock();
            if (!service || !*service) return;
            if (ok) {
                (*service)->fetched(values, "file");
            } else {
                razorbill::Journal::write("analytics", "online-config-failed",
                                          {{"source", "file"}, {"reason", "unreadable"}});
            }
        });
        return;
    }
    const std::string scheme = razorbill::UrlService::schemeOf(_options.remoteUrl);
    if (scheme != "http" && scheme != "https") {
        razorbill::Journal::write("analytics", "online-config-fetch", {{"source", "none"}});
        return;
    }
    razorbill::Journal::write("analytics", "online-config-fetch", {{"source", "address"}});
    ++*_inFlight;
    std::shared_ptr<int> inFlight = _inFlight;
    auto* target = new FetchTarget([self, inFlight](engine::CCHttpResponse* response) {
        --*inFlight;
        auto service = self.lock();
        if (!service || !*service) return;
        std::vector<char>* body = response->getResponseData();
        OnlineParameters::Values values;
        if (!response->isSucceed()) {
            razorbill::Journal::write(
                "analytics", "online-config-failed",
                {{"source", "address"}, {"reason", "status " + std::to_string(response->getResponseCode())}});
        } else if (!OnlineParameters::parse(body->data(), body->size(), &values)) {
            razorbill::Journal::write(
                "analytics", "online-config-failed",
                {{"source", "address"},
                 {"reason",
                  body->size() > OnlineParameters::kMaxBytes ? "too large" : "not a parameter list"}});
        } else {
            (*service)->fetched(values, "address");
        }
    });
    auto* request = new engine::CCHttpRequest();
    request->setRequestType(engine::CCHttpRequest::kHttpGet);
    request->setUrl(_options.remoteUrl.c_str());
    request->setResponseCallback(target, httpresponse_selector(FetchTarget::onResponse));
    target->release();
    engine::CCHttpClient::getInstance()->send(request);
    request->release();
}

void LocalAnalyticsService::fetched(const OnlineParameters::Values& values, const std::string& source) {
    if (_startUpFinished) {
        take(values, source);
        return;
    }
    // The latest answer wins, as it would had it come after start-up.
    _holding = true;
    _heldValues = values;
    _heldSource = source;
    razorbill::Journal::write("analytics", "online-config-held",
                              {{"source", source}, {"count", std::to_string(values.size())}});
}

void LocalAnalyticsService::startUpFinished() {
    if (_startUpFinished) return;
    _startUpFinished = true;
    if (!_holding) return;
    _holding = false;
    std::weak_ptr<LocalAnalyticsService*> self = _self;
    OnlineParameters::Values values;
    values.swap(_heldValues);
    const std::string source = _heldSource;
    _options.postToMainThread([self, values, source] {
        auto service = self.lock();
        if (service && *service) (*service)->take(values, source);
    });
}

void LocalAnalyticsService::take(const OnlineParameters::Values& values, const std::string& source) {
    _parameters.replace(values);
    razorbill::Journal::write("analytics", "online-config-finished",
                              {{"source", source}, {"count", std::to_string(values.size())}});
    razorbill::PlatformNotifications::post(kOnlineConfigDidFinishedNotification);
}

bool LocalAnalyticsService::getConfigParam(const std::string& name, std::string* value) {
    return _parameters.get(name, value);
}

void LocalAnalyticsService::checkUpdate(std::function<void(engine::CCDictionary*)> onResult) {
    razorbill::Journal::write("analytics", "check-update");
    const UpdateAnswer answer = _options.update;
    _options.postToMainThread([onResult, answer] {
        engine::CCDictionary* result = engine::CCDictionary::create();
        result->setObject(razorbill::RZNumber::create(!answer.version.empty()), "update");
        if (!answer.version.empty()) {
            result->setObject(engine::CCString::create(answer.version), "version");
            result->setObject(engine::CCString::create(answer.log), "update_log");
            result->setObject(engine::CCString::create(answer.path), "path");
        }
        razorbill::Journal::write("analytics", "update-result",
                                  {{"update", answer.version.empty() ? "no" : "yes"}});
        if (onResult) onResult(result);
    });
}
