/*
 * Connects the game to the platform's ads: requests go out through the bridge functions, while the
 * banner's height and its show and dismiss events come in through the free functions at the end.
 * The priority and the banner height are kept in file-level variables shared by all callers.
 */
#include "RZKit/RZSupport/RZAdController.h"

#include <string>

#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZUmengHelper.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/platform/CCEGLView.h"
#include "engine/support/CCNotificationCenter.h"

using namespace engine;

namespace razorbill {

const char* const kNotificationWillShowBannerAd = "kNotificationWillShowBannerAd";
const char* const kNotificationWillDismissBannerAd = "kNotificationWillDismissBannerAd";

namespace {
int s_interstitialAdPriority = 0;
float s_bannerAdHeight = 0.0f;
}  // namespace

void RZAdController::updateInterstitialAdPriority() {
    CCString* value = RZUmengHelper::getConfigParams("InterstitialAdPriority");
    if (!value) return;
    const std::string& text = value->getString();
    // "3" gives '3' - '0' = 3, while "5", "12" and an empty text keep the earlier priority.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '4') s_interstitialAdPriority = text[0] - '0';
}

int RZAdController::interstitialAdPriority() { return s_interstitialAdPriority; }

bool RZAdController::showInterstitialAd() { return RZShowInterstitialAd(); }

void RZAdController::showBannerAd(AdAnimationType type, float x, float y) {
    RZShowBannerAd(static_cast<int>(type), x, y);
}

void RZAdController::dismissBannerAd() { RZDismissBannerAd(); }

bool RZAdController::isDisplayingBannerAd() { return RZIsDisplayingBannerAd(); }

// The stored height outlives the banner, so the display state is asked on each call.
float RZAdController::getBannerAdHeight() { return isDisplayingBannerAd() ? s_bannerAdHeight : 0.0f; }

// Converts pixels to design units, then cuts off what lies outside the viewport. With scale 2, a
// viewport from 100 to 900 and a banner at y 80 of height 100, the top is 40, the viewport starts
// at 50, and 50 - 10 = 40 is stored. At y 860 the banner ends at 480, 30 past the lower edge at
// 450, so 20 is stored.
void RZAdController::setBannerAdHeightInternal(float y, float height) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    const CCRect& viewport = view->getViewPortRect();
    float top = y;
    float h = height;
    float vy = viewport.origin.y;
    float vh = viewport.size.height;
    const float scale = view->getScaleY();
    // Avoids a division by zero; the values then stay in pixels.
    if (scale != 0.0f) {
        top /= scale;
        h /= scale;
        vy /= scale;
        vh /= scale;
    }
    float stored = h;
    if (top < vy) {
        const float clipped = h - (vy - top);
        // A banner wholly outside the viewport would give a negative height, so it counts as 0.
        stored = clipped > 0.0f ? clipped : 0.0f;
    } else if (top + h > vy + vh) {
        const float clipped = h - (top + h - vy - vh);
        stored = clipped > 0.0f ? clipped : 0.0f;
    }
    s_bannerAdHeight = stored;
}

void RZAdController::postWillShowBannerAdNotification() {
    // Each RZAdLayer on stage observes this and moves its controls out of the way.
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kNotificationWillShowBannerAd);
}

void RZAdController::postWillDismissBannerAdNotification() {
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kNotificationWillDismissBannerAd);
}

void RZAdController::showInHouseAd() { RZShowInHouseAd(); }

void RZAdController::resetForTesting() {
    s_interstitialAdPriority = 0;
    s_bannerAdHeight = 0.0f;
}

}  // namespace razorbill

void RZSetBannerAdHeight(float y, float height) {
    razorbill::RZAdController::setBannerAdHeightInternal(y, height);
}

void RZPostWillShowBannerAdNotification() { razorbill::RZAdController::postWillShowBannerAdNotification(); }

void RZPostWillDismissBannerAdNotification() {
    razorbill::RZAdController::postWillDismissBannerAdNotification();
}
