#include "platform/AnalyticsService.h"

namespace {

std::unique_ptr<AnalyticsService>& installed() {
    static std::unique_ptr<AnalyticsService> service;
    return service;
}

}  // namespace

AnalyticsService* AnalyticsService::shared() { return installed().get(); }

void AnalyticsService::install(std::unique_ptr<AnalyticsService> service) {
    installed() = std::move(service);
}
