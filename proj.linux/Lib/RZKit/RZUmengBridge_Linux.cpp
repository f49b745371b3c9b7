// Bridge of the analytics facade to the installed analytics service.
#include <string>

#include "RZKit/RZSupport/RZUmengHelper.h"
#include "platform/AnalyticsService.h"

namespace {

// Asked for a refresh by this facade at least once in this run.
bool RZUmengDidUpdateOnlineConfigParam = false;

}  // namespace

void RZUmengEventLabel(const char* eventId, const char* label) {
    if (AnalyticsService* service = AnalyticsService::shared())
        service->logEvent(eventId ? eventId : "", label ? label : "");
}

bool RZUmengUpdateOnlineConfig() {
    if (AnalyticsService* service = AnalyticsService::shared()) service->updateOnlineConfig();
    RZUmengDidUpdateOnlineConfigParam = true;
    return true;
}

engine::CCString* RZUmengGetConfigParams(const char* name) {
    AnalyticsService* service = AnalyticsService::shared();
    std::string value;
    if (!service || !service->getConfigParam(name ? name : "", &value)) return nullptr;
    return engine::CCString::create(value);
}
