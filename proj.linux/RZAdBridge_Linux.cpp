// The advertising bridge functions of the platform: interstitials from the networks in the
// order of the language and the priority, the banner through AppController.
#include "AppController.h"
#include "Lib/RZKit/AdModel.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "platform/InterstitialProvider.h"

namespace {

bool chinese() { return razorbill::RZLanguageHelper::getCurrentLanguage() == razorbill::kRZLanguageChinese; }

}  // namespace

void RZPrepareInterstitialAd() {
    razorbill::prepareInterstitials(chinese(), razorbill::RZAdController::interstitialAdPriority());
}

bool RZShowInterstitialAd() {
    return razorbill::showInterstitialInOrder(chinese(), razorbill::RZAdController::interstitialAdPriority());
}

void RZShowBannerAd(int type, float x, float y) {
    if (AppController* controller = AppController::sharedAppDelegate())
        controller->showBannerAdAnimation(type, x, y);
}

void RZDismissBannerAd() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->dismissBannerAd();
}

bool RZIsDisplayingBannerAd() {
    AppController* controller = AppController::sharedAppDelegate();
    return controller && controller->adModel() && controller->adModel()->adBannerDidDisplay;
}
