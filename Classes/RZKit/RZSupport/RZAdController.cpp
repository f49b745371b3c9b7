#include "RZKit/RZSupport/RZAdController.h"

#include <string>

#include "RZKit/RZSupport/RZBridge.h"
#include "support/CCNotificationCenter.h"

namespace razorbill {

const char* const kNotificationWillShowBannerAd = "kNotificationWillShowBannerAd";
const char* const kNotificationWillDismissBannerAd = "kNotificationWillDismissBannerAd";

namespace {
int s_interstitialAdPriority = 0;
}  // namespace

void RZAdController::updateInterstitialAdPriority() { RZJournal("ads", "update-interstitial-priority"); }

int RZAdController::interstitialAdPriority() { return s_interstitialAdPriority; }

bool RZAdController::showInterstitialAd() {
    RZJournal("ads", "show-interstitial", {{"result", "not-available"}});
    return false;
}

void RZAdController::showBannerAd(AdAnimationType type, float x, float y) {
    RZJournal("ads", "show-banner",
              {{"animation", std::to_string(static_cast<int>(type))},
               {"x", std::to_string(static_cast<int>(x))},
               {"y", std::to_string(static_cast<int>(y))}});
}

void RZAdController::dismissBannerAd() { RZJournal("ads", "dismiss-banner"); }

bool RZAdController::isDisplayingBannerAd() { return false; }

float RZAdController::getBannerAdHeight() { return 0.0f; }

void RZAdController::setBannerAdHeightInternal(float, float) { RZJournal("ads", "banner-height"); }

void RZAdController::postWillShowBannerAdNotification() {
    engine::CCNotificationCenter::sharedNotificationCenter()->postNotification(kNotificationWillShowBannerAd);
}

void RZAdController::postWillDismissBannerAdNotification() {
    engine::CCNotificationCenter::sharedNotificationCenter()->postNotification(
        kNotificationWillDismissBannerAd);
}

void RZAdController::showInHouseAd() { RZShowInHouseAd(); }

}  // namespace razorbill
