/*
 * Forwards both static access points to one ServiceSlot, so shared() sees what install() put
 * there.
 */
#include "platform/LeaderboardService.h"

#include "platform/ServiceSlot.h"

namespace {

using Slot = razorbill::ServiceSlot<LeaderboardService>;

}  // namespace

LeaderboardService* LeaderboardService::shared() { return Slot::get(); }

void LeaderboardService::install(std::unique_ptr<LeaderboardService> service) {
    Slot::install(std::move(service));
}
