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

// The game's door to interstitials and the banner. Until the advertising services exist the
// calls are written to the journal and answer "nothing shown".
class RZAdController {
public:
    static void updateInterstitialAdPriority();
    static int interstitialAdPriority();
    // Whether an interstitial was put on screen.
    static bool showInterstitialAd();
    // (x, y): the banner's top-left corner in window points, y down.
    static void showBannerAd(AdAnimationType type, float x, float y);
    static void dismissBannerAd();
    static bool isDisplayingBannerAd();
    // Height of the shown banner in design units; 0 while none is displayed.
    static float getBannerAdHeight();
    static void setBannerAdHeightInternal(float y, float height);
    static void postWillShowBannerAdNotification();
    static void postWillDismissBannerAdNotification();
    static void showInHouseAd();
};

}  // namespace razorbill
