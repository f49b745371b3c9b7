#pragma once
// The platform's application delegate: builds the window, the GL view and the root view
// controller, runs the engine application, starts the platform services and forwards every
// life-cycle event to the director, the game and the audio engine. One exists for the life
// of the process; bridge functions reach it through sharedAppDelegate(). Main thread.
//
// Each life-cycle entry runs first; the matching platform notification (journaled as
// "notification", and told to the audio engine) follows it.

#include <memory>
#include <optional>
#include <string>

#include "RootViewController.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/platform/linux/CCApplicationLifecycle.h"
#include "platform/AdNetwork.h"
#include "platform/InterstitialProvider.h"
#include "platform/MessagingClient.h"
#include "platform/ViewModel.h"

namespace engine {
class CCImage;
}

namespace engine {
class CCObject;
class EAGLView;
}  // namespace engine

namespace razorbill {
class AdModel;
}

class AppController : public engine::CCApplicationLifecycleDelegate,
                      public razorbill::MessagingDelegate,
                      public razorbill::AdBannerDelegate,
                      public razorbill::AdInterstitialDelegate,
                      public razorbill::InterstitialProvider {
public:
    // The running controller, or null before launch.
    static AppController* sharedAppDelegate();

    AppController();
    ~AppController() override;

    // Launch: window, GL view of widthxheight pixels, root view controller, the engine
    // application's run, then the ad model, online configuration, analytics session and the
    // messaging client. False when the GL view cannot be made (EAGLView::failureReason()
    // says why); then nothing after the view was started.
    bool didFinishLaunching(int width, int height);
    // The window and the GL view alone (steps 1-2 of the launch), so a program that cannot
    // draw ends before it writes anything. False with EAGLView::failureReason(); true at once
    // when they are open.
    bool openWindow(int width, int height);

    // Life-cycle entries, called by the platform (CCApplicationLifecycle).
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
    void applicationDidReceiveMemoryWarning() override;

    // An incoming URL: handed to the messaging client when its scheme is the registered
    // messaging identifier; false otherwise.
    bool handleOpenURL(const std::string& url);

    // Messaging client callbacks.
    void onMessagingRequest() override {}
    void onMessagingResponse(const razorbill::MessagingResponse& response) override;

    // Presents modally, animated, from the root view controller; nothing for null.
    void showViewController(std::shared_ptr<razorbill::ViewController> controller);
    // The more-apps screen (nothing calls it).
    void showMoreApps();
    // Shares a title, message, picture and link through the share sheet (else by mail),
    // reporting nothing back. Nothing in the game calls it.
    void shareGame(const std::optional<std::string>& title, const std::optional<std::string>& message,
                   engine::CCImage* image, const std::optional<std::string>& url);

    razorbill::Window* window() const { return window_.get(); }
    RootViewController* viewController() const { return viewController_.get(); }
    engine::EAGLView* glView() const { return glView_; }
    int applicationIconBadgeNumber() const { return badgeNumber_; }

    // Prompts (AppControllerPrompts.cpp): rate page, support mail, in-house promotion,
    // update check and the store page.
    // True when the review page opened.
    bool openRateUrl();
    void showRateAlert();
    void showGameSupport();
    void showInHouseAd();
    void checkUpdate();
    // The "NewVersion" prompt; true when it was shown.
    bool checkHomeUpdate();
    // The analytics service's update result (a dictionary).
    void didCheckUpdate(engine::CCObject* result);
    void openAppStore(const std::string& appId);

    // The AdMob banner and interstitial (AppControllerAds.cpp). Positions are window points,
    // origin top left; type is an AdAnimationType (the edge the banner slides in from).
    // Convenience forms: a top banner; a banner of the given type at the top (bottom for type 2)
    // edge; a banner centred across the window at the given height. Each slides over 0.5 s.
    void showBannerAd();
    void showBannerAdAnimation(int type);
    void showBannerAdAnimation(int type, float y);
    void showBannerAdAnimation(int type, float x, float y);
    void showBannerAdAnimation(int type, float x, float y, float duration);
    void showBannerAdPosition(const engine::CCPoint& target, const engine::CCPoint& origin);
    void dismissBannerAd();
    void prepareInterstitialAd() override;
    bool showInterstitialAd() override;
    // Presents a loaded interstitial now, or, with the flag set, as soon as the next one loads.
    void showInterstitialAdAfterLoad(bool showAfterLoad);
    razorbill::AdModel* adModel() const { return adModel_.get(); }

    // The AdMob client's callbacks.
    void adViewDidReceiveAd(razorbill::AdBannerView* view) override;
    void adViewDidFailToReceiveAd(razorbill::AdBannerView* view, const std::string& reason) override;
    void interstitialDidReceiveAd(razorbill::AdInterstitial* ad) override;
    void interstitialDidFailToReceiveAd(razorbill::AdInterstitial* ad, const std::string& reason) override;
    void interstitialDidDismissScreen(razorbill::AdInterstitial* ad) override;

    // Makes the ad model alone, without a window (tests).
    void createAdModel();

private:
    // Hands the banner resting at origin (points) to the ad controller in pixels.
    void setBannerAdHeight(const engine::CCPoint& origin, float height) const;
    void loadNewInterstitial();
    void dropInterstitial();
    void presentInterstitial();
    void slideBanner(const engine::CCPoint& to, bool easeOut);

    // The platform notification that follows a life-cycle entry.
    void postNotification(const char* name);

    std::unique_ptr<razorbill::Window> window_;
    std::shared_ptr<RootViewController> viewController_;
    engine::EAGLView* glView_ = nullptr;  // retained
    std::unique_ptr<razorbill::AdModel> adModel_;
    std::string updateUrl_;  // download address the update alert offers
    int badgeNumber_ = 0;
};
