/*
 * Runs the start-up calls of the ad and share services, leaving the banner, interstitial and share
 * steps as journal entries. The banner and interstitial calls do their work once per process,
 * behind file-local flags, while the ad-kit and share calls repeat whenever they are made.
 */
#include "RZKit/RZSupport/RZThirdPartyLib.h"

#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"

namespace razorbill {

namespace {
bool s_bannerAdInitialized = false;
bool s_interstitialAdInitialized = false;
}  // namespace

void RZThirdPartyLib::initBannerAd() {
    if (s_bannerAdInitialized) return;
    s_bannerAdInitialized = true;
    RZJournal("ads", "init-banner");
}

void RZThirdPartyLib::initInstersitialAd() {
    if (s_interstitialAdInitialized) return;
    // Set before the work, so a call made from inside the priority update returns at once.
    s_interstitialAdInitialized = true;
    RZAdController::updateInterstitialAdPriority();
    RZJournal("ads", "prepare-interstitial", {{"result", "not-available"}});
}

void RZThirdPartyLib::initRZAdKit() {
    RZAdKitHelper::sharedAdKitHelper()->prepareFeatureGames();
    RZAdKitHelper::checkReward();
}

void RZThirdPartyLib::initRZShareKit() { RZJournal("share", "init"); }

}  // namespace razorbill
