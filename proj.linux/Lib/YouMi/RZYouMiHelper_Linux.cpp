/*
 * Connects the shared offer wall service for one network with the game's points handler. The
 * constructor registers a listener, so points can arrive as soon as setUpWall has connected the
 * service; they are turned into units and passed on in one batch. The show methods only forward to
 * the same service.
 */
#include "Lib/YouMi/RZYouMiHelper_Linux.h"

#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZPointWall/RZPointWallUnit.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCArray.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/OfferWallService.h"

namespace razorbill {

namespace {

// Names both the service instance and the journal's channel.
const char kNetwork[] = "youmi";

OfferWallService* service() { return OfferWallService::shared(kNetwork); }

}  // namespace

RZYouMiHelper_Linux::RZYouMiHelper_Linux() {
    service()->setPointsListener(
        [this](const std::vector<OfferWallPointRecord>& records) { youMiPointsGot(records); });
}

// The listener captures this, so it must be gone before the object is.
RZYouMiHelper_Linux::~RZYouMiHelper_Linux() { service()->setPointsListener(nullptr); }

void RZYouMiHelper_Linux::setUpWall() {
    Journal::write(kNetwork, "set-up", {{"store-pages", "in-application"}, {"points", "manual"}});
    service()->connect(RZSettings::stringForKey("kYouMiAppID"), RZSettings::stringForKey("kYouMiAppSecret"),
                       nullptr);
    // Asked after connecting; with no callback here, points come in through the listener.
    service()->queryBalance(nullptr);
}

void RZYouMiHelper_Linux::showWall() { service()->showAd("wall", nullptr); }

bool RZYouMiHelper_Linux::showInterstitialAd() {
    // Readiness is asked only from system version 5.0 on; below that the answer is false at once.
    if (!Configuration::shared().isSystemVersionAtLeast(5.0f) || !service()->isAdReady("interstitial"))
        return false;
    return service()->showAd("interstitial", nullptr);
}

void RZYouMiHelper_Linux::youMiPointsGot(const std::vector<OfferWallPointRecord>& records) {
    engine::CCArray* units = engine::CCArray::create();
    for (const OfferWallPointRecord& record : records) {
        RZPointWallUnit* unit = RZPointWallUnit::create();
        unit->setPoints(record.amount);
        if (!record.productName.empty()) {
            engine::CCString* name = engine::CCString::create(record.productName);
            // The record has a single product name, so it serves both languages; an empty one
            // leaves the unit's names untouched.
            unit->setAppNameEn(name);
            unit->setAppNameZh(name);
        }
        units->addObject(unit);
    }
    // An empty report does not reach the handler.
    if (units->count() > 0) RZPointWallHandler::didRecievePoint(units, kAdPlatformYouMi);
}

}  // namespace razorbill
