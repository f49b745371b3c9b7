#pragma once
// The AdMob stand-in: a banner view and interstitials whose loads answer after a settable
// delay on the frame clock, or fail with a scripted reason. Nothing is fetched; the platform
// layer draws the banner as a labelled strip and a presented interstitial as a full-frame
// placeholder over the game's frame. Main thread.
//
// Settings (Services.ads.*): LoadDelay (seconds, default 1), BannerError and
// InterstitialError (empty: loads succeed; else they fail with this reason).
// Script verbs:
//   service ads banner-failed [REASON]        banner loads from now on fail
//   service ads banner-ok                     banner loads succeed again
//   service ads interstitial-failed [REASON]
//   service ads interstitial-ok
//   service ads interstitial-close            the player closes the shown interstitial
//   service ads delay SECONDS                 the load delay

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/cocoa/CCGeometry.h"
#include "platform/ControlScript.h"

namespace razorbill {

class AdBannerView;
class AdInterstitial;
class ViewController;

class AdBannerDelegate {
public:
    virtual ~AdBannerDelegate() = default;
    virtual void adViewDidReceiveAd(AdBannerView* view) = 0;
    virtual void adViewDidFailToReceiveAd(AdBannerView* view, const std::string& reason) = 0;
};

class AdInterstitialDelegate {
public:
    virtual ~AdInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(AdInterstitial* ad) = 0;
    virtual void interstitialDidFailToReceiveAd(AdInterstitial* ad, const std::string& reason) = 0;
    virtual void interstitialDidDismissScreen(AdInterstitial* ad) = 0;
};

enum class AdCurve { Linear, EaseIn, EaseOut };

// A banner view: a frame in window points (origin top left, y down).
class AdBannerView : public std::enable_shared_from_this<AdBannerView> {
public:
    explicit AdBannerView(const engine::CCRect& frame);

    const engine::CCRect& frame() const { return frame_; }
    void setFrame(const engine::CCRect& frame);

    // Never logged or journaled.
    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(const std::string& id) { adUnitID_ = id; }
    AdBannerDelegate* delegate() const { return delegate_; }
    void setDelegate(AdBannerDelegate* delegate) { delegate_ = delegate; }
    ViewController* rootViewController() const { return root_; }
    void setRootViewController(ViewController* root) { root_ = root; }

    bool hasSuperview() const { return inHierarchy_; }
    // Into the view hierarchy over the GL view: it is drawn from now on.
    void addToSuperview() { inHierarchy_ = true; }

    // A new ad; the answer comes to the delegate after the load delay.
    void loadRequest(const std::vector<std::string>& testDevices);
    int requestCount() const { return requests_; }
    const std::vector<std::string>& lastTestDevices() const { return testDevices_; }
    bool hasAd() const { return hasAd_; }

    // Moves the frame origin over `seconds` of the frame clock (at once for 0 or less); a
    // new animation replaces a running one from where it is.
    void animateOrigin(const engine::CCPoint& target, float seconds, AdCurve curve);
    bool isAnimating() const { return animating_; }

    void advance(float dt);

private:
    engine::CCRect frame_;
    std::string adUnitID_;
    AdBannerDelegate* delegate_ = nullptr;
    ViewController* root_ = nullptr;
    bool inHierarchy_ = false;
    bool hasAd_ = false;
    int requests_ = 0;
    std::vector<std::string> testDevices_;
    bool animating_ = false;
    engine::CCPoint from_;
    engine::CCPoint to_;
    float duration_ = 0;
    float elapsed_ = 0;
    AdCurve curve_ = AdCurve::Linear;
};

// One interstitial: loaded once, shown once.
class AdInterstitial : public std::enable_shared_from_this<AdInterstitial> {
public:
    AdInterstitial() = default;

    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(const std::string& id) { adUnitID_ = id; }
    AdInterstitialDelegate* delegate() const { return delegate_; }
    void setDelegate(AdInterstitialDelegate* delegate) { delegate_ = delegate; }

    void loadRequest();
    bool isReady() const { return ready_; }
    bool hasBeenUsed() const { return used_; }
    bool isShowing() const { return showing_; }
    // Presents the placeholder over the game; closed by a tap or the script.
    void presentFromRootViewController(ViewController* root);
    // The player closes it; false when it is not on screen.
    bool close();

private:
    std::string adUnitID_;
    AdInterstitialDelegate* delegate_ = nullptr;
    ViewController* presenter_ = nullptr;
    bool loading_ = false;
    bool ready_ = false;
    bool used_ = false;
    bool showing_ = false;
};

class AdNetwork {
public:
    // The frame clock: loads whose delay passed answer, banners slide.
    static void advance(float dt);
    // Seconds a load takes.
    static float loadDelay();
    // Runs `answer` once the load delay has passed on the frame clock.
    static void schedule(std::function<void()> answer);
    static void track(const std::shared_ptr<AdBannerView>& banner);

    // The interstitial on screen, or null.
    static AdInterstitial* showingInterstitial();
    static bool closeInterstitial();

    // What to draw over the frame, in window points.
    struct Overlay {
        bool interstitial = false;
        std::vector<engine::CCRect> banners;
    };
    static Overlay overlay();

    // The "service ads ..." verbs.
    static ScriptVerbTable scriptVerbs();
    // Drops pending loads and tracked banners (tests).
    static void reset();

private:
    friend class AdInterstitial;
    static void setShowingInterstitial(AdInterstitial* ad);
};

}  // namespace razorbill
