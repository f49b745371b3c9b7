#pragma once

namespace razorbill {

// Edge the banner slides in from and out to.
enum AdAnimationType {
    kAdAnimationNone = 0,
    kAdAnimationTop = 1,
    kAdAnimationBottom = 2,
    kAdAnimationLeft = 3,
    kAdAnimationRight = 4,
};

extern const char* const kNotificationWillShowBannerAd;
extern const char* const kNotificationWillDismissBannerAd;

// The game's door to interstitials and the banner, through the platform's bridge functions.
// Main thread only.
class RZAdController {
public:
    // Reads the online parameter "InterstitialAdPriority": exactly one digit 0-4 sets the
    // priority; anything else leaves it as it was.
    static void updateInterstitialAdPriority();
    static int interstitialAdPriority();
    // Whether an interstitial was put on screen.
    static bool showInterstitialAd();
    // (x, y): the banner's top-left corner in window points, y down.
    static void showBannerAd(AdAnimationType type, float x, float y);
    static void dismissBannerAd();
    static bool isDisplayingBannerAd();
    // Height of the shown banner in design units, clipped to the GL viewport; 0 while none
    // is displayed.
    static float getBannerAdHeight();
    // y and height in screen pixels.
    static void setBannerAdHeightInternal(float y, float height);
    static void postWillShowBannerAdNotification();
    static void postWillDismissBannerAdNotification();
    static void showInHouseAd();

    // Back to the start of a run (tests).
    static void resetForTesting();
};

}  // namespace razorbill
