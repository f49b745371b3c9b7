/*
 * Keeps the ad unit identifiers for the banner and the interstitial. They start from the settings
 * for a tablet or other device and are replaced by the analytics service's online parameters when
 * these carry different ones. updateOnlineConfig requests the parameters once and reads what is
 * already there; the finished notification leads to didUpdateOnlineConfig, which reads again and
 * hands changed identifiers to the current AdModel's ads.
 */
#include "Lib/RZKit/AdConfig.h"

#include <mutex>
#include <thread>

#include "Lib/RZKit/AdModel.h"
#include "RZKit/RZJson/RZJsonParser.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "platform/AdNetwork.h"
#include "platform/AnalyticsService.h"
#include "platform/Configuration.h"
#include "platform/MainQueue.h"
#include "platform/PlatformNotifications.h"

namespace razorbill {

namespace {

// Static initialisation runs on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

// This class's own: it has asked for the online parameters in this run.
bool RZUmengDidUpdateOnlineConfigParam = false;

std::mutex s_lock;
// Made on first use; the program's owner purges it as the phone services stop, while the
// notification centre it observes is still there.
AdConfig* s_shared = nullptr;

// The member's text when it is a non-empty string.
std::string nonEmptyString(engine::CCDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<engine::CCString*>(dictionary->objectForKey(std::string(key)));
    // dynamic_cast gives null for a missing member as well as for one of another type, so both end
    // as an empty text, which the caller ignores.
    return value ? value->getString() : std::string();
}

}  // namespace

AdConfig* AdConfig::sharedAdConfig() {
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_shared) s_shared = new AdConfig();
    return s_shared;
}

void AdConfig::purgeSharedAdConfig() {
    std::lock_guard<std::mutex> guard(s_lock);
    delete s_shared;
    s_shared = nullptr;
    // Cleared together with the instance, so that one made later requests the parameters again.
    RZUmengDidUpdateOnlineConfigParam = false;
}

AdConfig::AdConfig() {
    const bool tablet = Configuration::shared().isTablet();
    admobBannerID_ =
        RZSettings::stringForKey(tablet ? "kAdmobDefaultBannerID_iPad" : "kAdmobDefaultBannerID");
    admobInterstitialID_ =
        RZSettings::stringForKey(tablet ? "kAdmobDefaultInterstitialID_iPad" : "kAdmobDefaultInterstitialID");
    // The callback captures this and is registered under the same pointer, which the destructor
    // uses to remove it before the object goes.
    PlatformNotifications::addObserver(this, kOnlineConfigDidFinishedNotification,
                                       [this] { didUpdateOnlineConfig(); });
}

AdConfig::~AdConfig() { PlatformNotifications::removeObserver(this); }

void AdConfig::updateOnlineConfig() {
    if (!RZUmengDidUpdateOnlineConfigParam) {
        if (AnalyticsService* service = AnalyticsService::shared()) service->updateOnlineConfig();
        RZUmengDidUpdateOnlineConfigParam = true;
    }
    getOnlineAdmobID();
}

bool AdConfig::getOnlineAdmobID() {
    AnalyticsService* service = AnalyticsService::shared();
    std::string text;
    if (!service || !service->getConfigParam("AdmobAd", &text) || text.empty()) return false;
    // A pool of its own releases the objects autoreleased while parsing at the pop below, instead
    // of leaving them to the enclosing pool. The identifiers are copied into std::string before
    // that, and no return may come in between.
    engine::CCPoolManager::sharedPoolManager()->push();
    bool changed = false;
    RZJsonParser* parser = RZJsonParser::create();
    auto* object =
        dynamic_cast<engine::CCDictionary*>(parser ? parser->objectWithString(text.c_str()) : nullptr);
    if (object) {
        const std::string banner = nonEmptyString(object, "BannerID");
        const std::string interstitial = nonEmptyString(object, "InterstitialID");
        // Each identifier is judged alone: a parameter with only a new BannerID replaces the
        // banner's, keeps the interstitial's and returns true. Reading the same text again returns
        // false.
        if (!banner.empty() && banner != admobBannerID_) {
            admobBannerID_ = banner;
            changed = true;
        }
        if (!interstitial.empty() && interstitial != admobInterstitialID_) {
            admobInterstitialID_ = interstitial;
            changed = true;
        }
    }
    engine::CCPoolManager::sharedPoolManager()->pop();
    return changed;
}

void AdConfig::didUpdateOnlineConfig() {
    if (std::this_thread::get_id() != kMainThread) {
        // The notification may come on another thread, while the ads are touched on the main one.
        // The posted block looks up s_shared instead of capturing this, so it does nothing if the
        // instance has been purged meanwhile.
        MainQueue::post([] {
            if (AdConfig* config = s_shared) config->didUpdateOnlineConfig();
        });
        return;
    }
    if (!getOnlineAdmobID()) return;
    AdModel* model = AdModel::current();
    if (!model) return;
    AdBannerView* banner = model->adBannerView();
    // A true result says only that at least one identifier changed, so each ad is compared and an
    // unchanged one is not set again.
    if (banner->adUnitID() != admobBannerID_) banner->setAdUnitID(admobBannerID_);
    AdInterstitial* interstitial = model->adInterstitial();
    if (interstitial && interstitial->adUnitID() != admobInterstitialID_)
        interstitial->setAdUnitID(admobInterstitialID_);
}

}  // namespace razorbill
