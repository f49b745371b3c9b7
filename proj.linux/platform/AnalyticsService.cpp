/*
 * Keeps the one analytics service of the program in a slot: install() hands over ownership, and
 * shared() returns a pointer the caller must not delete.
 */
#include "platform/AnalyticsService.h"

#include "platform/ServiceSlot.h"

const char* const kOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";

namespace {

using Slot = razorbill::ServiceSlot<AnalyticsService>;

}  // namespace

AnalyticsService* AnalyticsService::shared() { return Slot::get(); }

void AnalyticsService::install(std::unique_ptr<AnalyticsService> service) {
    Slot::install(std::move(service));
}
