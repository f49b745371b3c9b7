/*
 * Hands each start-up call to the kit that does the work. File-local flags limit the banner and
 * interstitial calls to one run until the flags are cleared; the ad-kit and share calls run
 * whenever they are made.
 */
#include "RZKit/RZThirdPartyLib.h"

#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"

namespace razorbill {

namespace {
bool s_bannerAdInitialized = false;
bool s_interstitialAdInitialized = false;
}  // namespace

// The banner is made when it is first shown.
void RZThirdPartyLib::initBannerAd() {
    if (s_bannerAdInitialized) return;
    s_bannerAdInitialized = true;
}

void RZThirdPartyLib::initInstersitialAd() {
    if (s_interstitialAdInitialized) return;
    s_interstitialAdInitialized = true;
    RZAdController::updateInterstitialAdPriority();
    RZPrepareInterstitialAd();
}

void RZThirdPartyLib::initRZAdKit() {
    RZAdKitHelper::sharedAdKitHelper()->prepareFeatureGames();
    RZAdKitHelper::checkReward();
}

void RZThirdPartyLib::initRZShareKit() { RZShareKitHelper::initShareKit(); }

// Clears the flags and nothing else: what earlier calls started stays, and the next init call runs
// its body again on top of it.
void RZThirdPartyLib::resetForTesting() {
    s_bannerAdInitialized = false;
    s_interstitialAdInitialized = false;
}

}  // namespace razorbill
