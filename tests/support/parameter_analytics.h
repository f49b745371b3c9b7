#pragma once
// The analytics service for tests: online parameters from a map the test owns, events kept in
// order ("name|label") and online-configuration fetches counted.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"

class ParameterAnalytics : public AnalyticsService {
public:
    explicit ParameterAnalytics(std::map<std::string, std::string>* params) : params_(params) {}

    void startSession(const std::string&, int, const std::string&) override {}
    void logEvent(const std::string& name, const std::string& label) override {
        events.push_back(name + "|" + label);
    }
    void updateOnlineConfig() override { ++fetches; }
    bool getConfigParam(const std::string& name, std::string* value) override {
        auto it = params_->find(name);
        if (it == params_->end()) return false;
        *value = it->second;
        return true;
    }
    void checkUpdate(std::function<void(engine::CCDictionary*)>) override {}

    std::vector<std::string> events;
    int fetches = 0;

private:
    std::map<std::string, std::string>* params_;
};
