// The application controller's AdMob banner and interstitial: where the banner starts and
// rests, its slides on the frame clock, and keeping one interstitial loaded.
#include <utility>

#include "AppController.h"
#include "Lib/RZKit/AdConfig.h"
#include "Lib/RZKit/AdModel.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/EAGLView.h"
#include "platform/MainQueue.h"
#include "platform/ScreenPoints.h"

using engine::CCPoint;
using engine::CCRect;
using razorbill::AdBannerView;
using razorbill::AdInterstitial;
using razorbill::AdModel;

namespace {

constexpr float kDefaultSlideSeconds = 0.5f;

// Exact equality with no tolerance: an origin off by a fraction of a point counts as elsewhere.
bool samePoint(const CCPoint& a, const CCPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void AppController::createAdModel() {
    // An existing model is kept, so the other entry points can call this first. The model receives
    // a function, so the banner ID is read when the model calls it, not here.
    if (!adModel_)
        adModel_ =
            std::make_unique<AdModel>([] { return razorbill::AdConfig::sharedAdConfig()->admobBannerID(); });
}

void AppController::setBannerAdHeight(const CCPoint& origin, float height) const {
    // Points times the screen's scale: the banner's rectangle in pixels of the frame.
    const CCRect pixels = razorbill::ScreenPoints::toPixels(CCRect(origin.x, origin.y, 0, height));
    // Only the vertical extent is passed on, which is why the rectangle above has zero width.
    RZSetBannerAdHeight(pixels.origin.y, pixels.size.height);
}

void AppController::showBannerAd() { showBannerAdAnimation(1); }

void AppController::showBannerAdAnimation(int type) {
    createAdModel();
    const float windowHeight = razorbill::ScreenPoints::size().height;
    const float bannerHeight = adModel_->adBannerView()->frame().size.height;
    // Type 2 rests on the bottom edge: a window 320 high and a banner 50 high give y = 270. Other
    // types, left and right included, rest at y = 0.
    showBannerAdAnimation(type, type == 2 ? windowHeight - bannerHeight : 0.0f);
}

void AppController::showBannerAdAnimation(int type, float y) {
    createAdModel();
    const float windowWidth = razorbill::ScreenPoints::size().width;
    const float bannerWidth = adModel_->adBannerView()->frame().size.width;
    // Centres the banner: a window 480 wide and a banner 320 wide give x = 240 - 160 = 80.
    showBannerAdAnimation(type, windowWidth / 2 - bannerWidth / 2, y, kDefaultSlideSeconds);
}

void AppController::showBannerAdAnimation(int type, float x, float y) {
    showBannerAdAnimation(type, x, y, kDefaultSlideSeconds);
}

void AppController::showBannerAdAnimation(int type, float x, float y, float duration) {
    createAdModel();
    // Stored in the model because the slide may start later, when the ad arrives, and dismissal
    // reuses the same duration.
    adModel_->adBannerAnimationDuration = duration;
    // The window's size in points, as the game's positions are (the window itself is in pixels).
    const engine::CCSize window = razorbill::ScreenPoints::size();
    const float windowWidth = window.width;
    const float windowHeight = window.height;
    const engine::CCSize size = adModel_->adBannerView()->frame().size;
    CCPoint start(x, y);
    switch (type) {
        case 1:  // top
            // Just outside the edge: a banner 50 high starts at y = -50 and slides down into view.
            start = CCPoint(x, -size.height);
            break;
        case 2:  // bottom
            start = CCPoint(x, windowHeight);
            break;
        case 3:  // left
            start = CCPoint(-size.width, y);
            break;
        case 4:  // right
            start = CCPoint(windowWidth, y);
            break;
        // An unlisted type starts at the target itself, so no slide runs and no will-show
        // notification is posted.
        default:
            break;
    }
    showBannerAdPosition(CCPoint(x, y), start);
}

void AppController::showBannerAdPosition(const CCPoint& target, const CCPoint& origin) {
    createAdModel();
    AdModel& model = *adModel_;
    // Cleared before the request below, because adViewDidReceiveAd does not slide in a banner
    // marked as dismissed.
    model.adBannerDidDismiss = false;
    model.adBannerPosition = target;
    model.adBannerOriginPosition = origin;
    AdBannerView* banner = model.adBannerView();
    banner->setDelegate(this);
    CCRect frame = banner->frame();
    // A filled banner already resting at the target stays there, so showing it twice does not
    // replay the slide. Otherwise it jumps to its start position.
    if (!(model.adBannerDidFill && samePoint(frame.origin, target))) frame.origin = origin;
    banner->setFrame(frame);
    if (!banner->hasSuperview()) {
        banner->setRootViewController(viewController_.get());  // null without a window
        banner->addToSuperview();
    }
    if (!model.adBannerDidFill || model.adBannerShouldRequst) {
        model.adBannerShouldRequst = false;
        banner->loadRequest({"Simulator"});
    }
    // Without an ad the banner waits at its start position, and adViewDidReceiveAd slides it in
    // later.
    if (model.adBannerDidFill && !samePoint(frame.origin, target)) {
        model.adBannerDidDisplay = true;
        // The height follows the new position: a banner shown again elsewhere is clipped anew.
        setBannerAdHeight(target, frame.size.height);
        RZPostWillShowBannerAdNotification();
        slideBanner(target, true);
    }
}

void AppController::dismissBannerAd() {
    createAdModel();
    AdModel& model = *adModel_;
    // Set even when the banner has not appeared yet, so an ad still loading will not slide it in
    // after the dismissal.
    model.adBannerDidDismiss = true;
    model.adBannerDidDisplay = false;
    AdBannerView* banner = model.adBannerView();
    // Already at its start position: there is nothing to slide and no dismissal to announce.
    if (samePoint(banner->frame().origin, model.adBannerOriginPosition)) return;
    RZPostWillDismissBannerAdNotification();
    slideBanner(model.adBannerOriginPosition, false);
}

void AppController::slideBanner(const CCPoint& to, bool easeOut) {
    adModel_->adBannerView()->animateOrigin(
        to, adModel_->adBannerAnimationDuration,
        easeOut ? razorbill::AdCurve::EaseOut : razorbill::AdCurve::EaseIn);
}

void AppController::adViewDidReceiveAd(AdBannerView* view) {
    if (!adModel_) return;
    AdModel& model = *adModel_;
    // Recorded before the early return, so an ad that arrives after a dismissal lets the next show
    // slide at once.
    model.adBannerDidFill = true;
    if (samePoint(view->frame().origin, model.adBannerPosition) || model.adBannerDidDismiss) return;
    model.adBannerDidDisplay = true;
    setBannerAdHeight(model.adBannerPosition, view->frame().size.height);
    RZPostWillShowBannerAdNotification();
    slideBanner(model.adBannerPosition, true);
}

void AppController::adViewDidFailToReceiveAd(AdBannerView*, const std::string& reason) {
    engine::CCLog("Failed to receive ad with error: %s", reason.c_str());
}

void AppController::loadNewInterstitial() {
    auto ad = std::make_shared<AdInterstitial>();
    ad->setAdUnitID(razorbill::AdConfig::sharedAdConfig()->admobInterstitialID());
    ad->setDelegate(this);
    // Stored before loading starts, since the callbacks ignore an interstitial that is not the
    // model's current one.
    adModel_->setAdInterstitial(ad);
    ad->loadRequest();
}

void AppController::dropInterstitial() {
    std::shared_ptr<AdInterstitial> ad = adModel_->adInterstitialRef();
    if (!ad) return;
    // Detached first, so the dropped interstitial can no longer call back into this controller.
    ad->setDelegate(nullptr);
    adModel_->setAdInterstitial(nullptr);
    // It lives until the main queue's next turn: the call that dropped it may be its own.
    razorbill::MainQueue::post([ad] {});
}

void AppController::presentInterstitial() {
    razorbill::ViewController* root = viewController_.get();
    // Without its own root controller, for example when only the ad model was made, the key
    // window's is used; the result may still be null.
    if (!root && razorbill::Window::keyWindow()) root = razorbill::Window::keyWindow()->rootViewController();
    adModel_->adInterstitial()->presentFromRootViewController(root);
}

void AppController::prepareInterstitialAd() {
    createAdModel();
    AdInterstitial* ad = adModel_->adInterstitial();
    // An interstitial is shown once. A used one is replaced, while one still loading or waiting to
    // be shown is kept.
    if (ad && ad->hasBeenUsed()) dropInterstitial();
    if (!adModel_->adInterstitial()) loadNewInterstitial();
}

bool AppController::showInterstitialAd() {
    createAdModel();
    AdInterstitial* ad = adModel_->adInterstitial();
    if (ad && ad->isReady() && !ad->hasBeenUsed()) {
        presentInterstitial();
        // Reports whether the screen is actually up, not merely that presenting was attempted.
        return ad->isShowing();
    }
    if (ad && ad->hasBeenUsed()) dropInterstitial();
    if (!adModel_->adInterstitial()) loadNewInterstitial();
    // Nothing was ready. The interstitial now loading is for a later call, unless the
    // show-after-load flag is set.
    return false;
}

void AppController::showInterstitialAdAfterLoad(bool showAfterLoad) {
    createAdModel();
    AdInterstitial* ad = adModel_->adInterstitial();
    if (ad && ad->isReady() && !ad->hasBeenUsed()) {
        // Left set, the flag would make the replacement loaded after dismissal present itself as
        // soon as it arrived.
        adModel_->adInterstitialShowAfterLoad = false;
        presentInterstitial();
        return;
    }
    if (ad && ad->hasBeenUsed()) dropInterstitial();
    // Passing false also cancels an earlier wish to show the next one on arrival.
    adModel_->adInterstitialShowAfterLoad = showAfterLoad;
    if (!adModel_->adInterstitial()) loadNewInterstitial();
}

void AppController::interstitialDidReceiveAd(AdInterstitial* ad) {
    // Ignores late callbacks from an interstitial that has since been replaced.
    if (!adModel_ || ad != adModel_->adInterstitial()) return;
    if (ad->isReady() && adModel_->adInterstitialShowAfterLoad) {
        adModel_->adInterstitialShowAfterLoad = false;
        presentInterstitial();
    }
}

void AppController::interstitialDidFailToReceiveAd(AdInterstitial* ad, const std::string&) {
    if (!adModel_ || ad != adModel_->adInterstitial()) return;
    // No retry happens here; the next prepare or show call loads a new one. The show-after-load
    // flag survives, so that one may still present itself.
    dropInterstitial();
}

void AppController::interstitialDidDismissScreen(AdInterstitial* ad) {
    if (!adModel_ || ad != adModel_->adInterstitial()) return;
    // Dropping comes first because it clears the model's current interstitial; the replacement
    // then loads ahead of the next show.
    dropInterstitial();
    loadNewInterstitial();
}
