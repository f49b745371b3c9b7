// The application controller's AdMob banner and interstitial on the ad-network stand-in, and
// the ad configuration's online identifiers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "AppController.h"
#include "Lib/RZKit/AdConfig.h"
#include "Lib/RZKit/AdModel.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCEGLView.h"
#include "engine/support/CCNotificationCenter.h"
#include "platform/AdNetwork.h"
#include "platform/AnalyticsService.h"
#include "platform/Configuration.h"
#include "platform/MainQueue.h"
#include "platform/ScreenPoints.h"
#include "platform/ViewModel.h"
#include "support/parameter_analytics.h"
#include "support/test_settings.h"

using namespace engine;
using namespace razorbill;

namespace {

// Counts the notifications sent as a banner sets out for its place or leaves it, so a test can
// tell an announced slide from a banner that was simply put in position.
class BannerNotifications : public CCObject {
public:
    BannerNotifications() {
        CCNotificationCenter* center = CCNotificationCenter::sharedNotificationCenter();
        center->addObserver(this, callfuncO_selector(BannerNotifications::onShow),
                            kNotificationWillShowBannerAd, nullptr);
        center->addObserver(this, callfuncO_selector(BannerNotifications::onDismiss),
                            kNotificationWillDismissBannerAd, nullptr);
    }
    // The centre is shared and outlives this object, so an entry left behind would let a later
    // test's notification call into a destroyed observer.
    ~BannerNotifications() override {
        CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    }
    void onShow(CCObject*) { ++willShow; }
    void onDismiss(CCObject*) { ++willDismiss; }
    int willShow = 0;
    int willDismiss = 0;
};

// A 480 x 320 window (scale 1) over a GL view showing a 480 x 320 design; loads take 0.5 s.
class AppAdsTest : public ::testing::Test {
protected:
    // Puts process-wide state into a known condition. GoogleTest constructs the fixture first, so
    // the controller member already exists when these settings are written; a test that depends on
    // values read at construction has to make a new controller.
    void SetUp() override {
        AdNetwork::reset();
        // Dropped before the identifiers below are written, so that the next sharedAdConfig()
        // builds its object from them and not from an earlier test's values.
        AdConfig::purgeSharedAdConfig();
        MainQueue::clear();
        Configuration::shared().reset();
        // The tests count on this delay: the first advance(0.5f) after a request delivers the ad,
        // and a second one completes the slide, which also takes 0.5 s.
        Configuration::shared().setAnswer("ads", "LoadDelay", "0.5");
        RZSettings::setStringForKey("kAdmobDefaultBannerID", "banner-phone");
        RZSettings::setStringForKey("kAdmobDefaultInterstitialID", "interstitial-phone");
        RZSettings::setStringForKey("kAdmobDefaultBannerID_iPad", "banner-tablet");
        RZSettings::setStringForKey("kAdmobDefaultInterstitialID_iPad", "interstitial-tablet");
        // The service gets a pointer to params, so a test chooses the online answer by writing
        // params["AdmobAd"]. TearDown uninstalls the service while params still exists.
        AnalyticsService::install(std::make_unique<ParameterAnalytics>(&params));
        CCEGLView::sharedOpenGLView()->setFrameSize(480, 320);
        CCEGLView::sharedOpenGLView()->setDesignResolutionSize(480, 320, kResolutionShowAll);
        // An interstitial is presented on the root view controller, so the window needs one before
        // anything can be shown.
        window.setRootViewController(std::make_shared<ViewController>("root"));
        window.makeKeyAndVisible();
        // The displayed state and the height are read through static calls, so without this a
        // banner shown by one test would still count as displayed in the next.
        RZAdController::resetForTesting();
    }
    // The controller goes first, while the services and the shared ad configuration it works with
    // are still in place. The autorelease pools are purged last, after the resets that may still
    // leave objects in them.
    void TearDown() override {
        controller.reset();
        AnalyticsService::install(nullptr);
        AdConfig::purgeSharedAdConfig();
        AdNetwork::reset();
        MainQueue::clear();
        Configuration::shared().reset();
        lftest::resetSettings();
        CCPoolManager::purgePoolManager();
    }
    // Time moves by these calls and not by the clock. The same step drives both the ad loads and
    // the banner's slides, so positions in the middle of a slide can be checked exactly.
    void advance(float seconds) { AdNetwork::advance(seconds); }
    // adBannerView() makes the view on first use, so calling this helper can itself create a
    // banner. A test that must show there is none asks hasAdBannerView() instead.
    AdBannerView* banner() { return controller->adModel()->adBannerView(); }
    CCPoint origin() { return banner()->frame().origin; }

    std::map<std::string, std::string> params;
    Window window{480, 320};
    std::unique_ptr<AppController> controller = std::make_unique<AppController>();
    BannerNotifications notifications;
};

// Evaluates the point once and compares both coordinates, in window points with y growing
// downwards. As a macro it reports a failure at the calling test's line, and the do-while lets it
// stand as a single statement.
#define EXPECT_POINT(actual, ex, ey) \
    do {                             \
        const CCPoint p = (actual);  \
        EXPECT_FLOAT_EQ(p.x, (ex));  \
        EXPECT_FLOAT_EQ(p.y, (ey));  \
    } while (0)

// The start keeps the resting place on one axis and moves the other just outside the 480 x 320
// window. Type 3 resting at (80, 100) starts at x = -320, the banner's own width, with y still
// 100; type 4 starts at x = 480, the window's width.
TEST_F(AppAdsTest, TheBannerStartsAtTheEdgeOfItsTypeAndSlidesInOnceAnAdArrives) {
    struct Case {
        int type;
        float x, y;
        float startX, startY;
    } cases[] = {
        {1, 160, 0, 160, -50},    // above the top edge
        {2, 0, 270, 0, 320},      // below the bottom edge
        {3, 80, 100, -320, 100},  // beyond the left edge
        {4, 80, 100, 480, 100},   // beyond the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        controller = std::make_unique<AppController>();
        // The observer lives for the whole test while the controller is replaced per case, so its
        // count keeps growing and has to be compared with a baseline.
        const int shownBefore = notifications.willShow;
        controller->showBannerAdAnimation(c.type, c.x, c.y);
        EXPECT_POINT(origin(), c.startX, c.startY);
        EXPECT_EQ(banner()->requestCount(), 1);
        EXPECT_FALSE(RZAdController::isDisplayingBannerAd()) << "it waits at the start for an ad";
        // Stops just short of the 0.5 s load, which shows that the announcement waits for the ad
        // and not for the request.
        advance(0.49f);
        EXPECT_EQ(notifications.willShow, shownBefore);
        advance(0.01f);  // the ad arrives
        EXPECT_EQ(notifications.willShow, shownBefore + 1);
        // The flag and the height are already set as the slide begins, so a listener can make room
        // while the banner is still moving.
        EXPECT_TRUE(RZAdController::isDisplayingBannerAd());
        EXPECT_FLOAT_EQ(RZAdController::getBannerAdHeight(), 50.0f);
        advance(0.25f);  // ease-out: past the middle at half time
        // At half time the banner has covered about 70.7 % of its way: type 1 stands at y = -50 +
        // 50 * 0.7071 = -14.64, and type 4 at x = 480 - 400 * 0.7071 = 197.16.
        EXPECT_NEAR(origin().x, c.startX + (c.x - c.startX) * 0.70710678f, 1e-3f);
        EXPECT_NEAR(origin().y, c.startY + (c.y - c.startY) * 0.70710678f, 1e-3f);
        advance(0.25f);
        EXPECT_POINT(origin(), c.x, c.y);
        EXPECT_FALSE(banner()->isAnimating());
    }
}

// Type 0 has no edge to come from, so the banner is put at its resting place straight away, before
// any ad has arrived.
TEST_F(AppAdsTest, TypeNoneShowsInPlaceWithoutAWillShow) {
    controller->showBannerAdAnimation(0, 80, 100);
    EXPECT_POINT(origin(), 80, 100);
    advance(0.5f);
    EXPECT_EQ(notifications.willShow, 0);
    // Filled and displayed are separate states: the ad has arrived, but without a slide nothing
    // marks the banner as displayed.
    EXPECT_FALSE(controller->adModel()->adBannerDidDisplay);
    EXPECT_TRUE(controller->adModel()->adBannerDidFill);
}

// The two steps bring the banner to rest, first the load and then the slide. The repeated call
// finds it at the position asked for, so it neither jumps back to the start nor announces itself
// again.
TEST_F(AppAdsTest, ShowingAgainWhereItIsChangesNothing) {
    controller->showBannerAdAnimation(2, 0, 270);
    advance(0.5f);
    advance(0.5f);
    controller->showBannerAdAnimation(2, 0, 270);
    EXPECT_POINT(origin(), 0, 270);
    EXPECT_EQ(notifications.willShow, 1);
    EXPECT_EQ(banner()->requestCount(), 1) << "a filled banner asks again only when told to";
}

TEST_F(AppAdsTest, ShowingAFilledBannerElsewhereRecomputesTheHeight) {
    controller->showBannerAdAnimation(1, 160, 0);
    advance(0.5f);
    advance(0.5f);
    ASSERT_FLOAT_EQ(RZAdController::getBannerAdHeight(), 50.0f);
    // Rests 30 points past the bottom of a 320-point screen: 20 points are left on screen.
    controller->showBannerAdAnimation(2, 0, 300);
    // The banner already holds an ad, so the second show is announced at once, with no load to
    // wait for. It leaves the top edge and begins again from the start of type 2, at y = 320.
    EXPECT_EQ(notifications.willShow, 2);
    EXPECT_FLOAT_EQ(RZAdController::getBannerAdHeight(), 20.0f);
    EXPECT_POINT(origin(), 0, 320);
    advance(0.5f);
    EXPECT_POINT(origin(), 0, 300);
}

// Dismissal runs the slide backwards, but the displayed flag and the height drop as it begins, so
// the game can take back the room while the banner is still partly visible.
TEST_F(AppAdsTest, DismissingSlidesBackToTheStartAndHidesTheHeight) {
    controller->showBannerAdAnimation(2, 0, 270);
    advance(0.5f);
    advance(0.5f);
    controller->dismissBannerAd();
    EXPECT_EQ(notifications.willDismiss, 1);
    EXPECT_FALSE(RZAdController::isDisplayingBannerAd());
    EXPECT_EQ(RZAdController::getBannerAdHeight(), 0.0f);
    advance(0.25f);  // ease-in: short of the middle at half time
    // At half time about 29.3 % of the way back is done: 270 + 50 * 0.2929 = 284.64, where the
    // slide in would already have been past the middle.
    EXPECT_NEAR(origin().y, 270 + 50 * (1 - 0.70710678f), 1e-3f);
    advance(0.25f);
    EXPECT_POINT(origin(), 0, 320);
    controller->dismissBannerAd();
    EXPECT_EQ(notifications.willDismiss, 1) << "already at the start";
}

// The game's positions are points of the screen it was laid out for, whatever the frame's
// pixels: the menu's bottom banner ends at the picture's bottom edge, at twice the pixels on a
// 1136 x 640 frame and inside the picture on a letterboxed one, and makes room by its height
// in design units.
TEST_F(AppAdsTest, TheBannerRestsInThePointsOfTheDesignOnAnyFrame) {
    // Show-all takes the smaller of the two ratios. For 800 x 480 these are 800 / 568 = 1.408 and
    // 480 / 320 = 1.5, so the picture is 320 * 1.408 = 450.7 pixels high and leaves bars of about
    // 14.6 pixels above and below.
    struct Case {
        float frameWidth, frameHeight, designWidth, designHeight, scale;
    } cases[] = {
        {1136, 640, 568, 320, 2},
        {960, 640, 480, 320, 2},
        {800, 480, 568, 320, 800.0f / 568},  // bars above and below the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(c.frameWidth, c.frameHeight);
        view->setDesignResolutionSize(c.designWidth, c.designHeight, kResolutionShowAll);
        // A new controller brings a new banner, whose start is worked out for the frame just set
        // and not for the previous case's.
        controller = std::make_unique<AppController>();
        controller->showBannerAdAnimation(2, 0, c.designHeight - 50);
        EXPECT_POINT(origin(), 0, c.designHeight);  // below the window's bottom edge
        advance(0.5f);
        advance(0.5f);
        EXPECT_NEAR(RZAdController::getBannerAdHeight(), 50.0f, 1e-3f);
        const CCRect pixels = ScreenPoints::toPixels(banner()->frame());
        // The viewport rectangle includes the offset of the bars, so these checks fail if a banner
        // is placed against the frame's edge instead of the picture's.
        const CCRect& picture = view->getViewPortRect();
        EXPECT_NEAR(pixels.origin.x, picture.origin.x, 1e-3f);
        EXPECT_NEAR(pixels.size.width, 320 * c.scale, 1e-3f);
        EXPECT_NEAR(pixels.size.height, 50 * c.scale, 1e-3f);
        EXPECT_NEAR(pixels.origin.y + pixels.size.height, picture.origin.y + picture.size.height, 1e-3f);
        // Design coordinates grow upwards from the bottom. A banner at y = 270 with height 50 ends
        // at 320 from the top, which makes its design origin 320 - 320 = 0.
        const CCRect design = ScreenPoints::toDesign(banner()->frame());
        EXPECT_TRUE(design.equals(CCRect(0, 0, 320, 50))) << "on the engine's bottom edge";
        // Clears the static displayed state, so the next case starts as if no banner had been
        // shown.
        RZAdController::resetForTesting();
    }
}

// The dismissal comes while the load is still running and withdraws the pending show. The ad is
// still taken in, as the fill flag tells, but its arrival no longer starts a slide.
TEST_F(AppAdsTest, AnAdArrivingAfterTheDismissalLeavesTheBannerOffScreen) {
    controller->showBannerAdAnimation(2, 0, 270);
    controller->dismissBannerAd();
    EXPECT_EQ(notifications.willDismiss, 0) << "it never left the start";
    advance(0.5f);
    EXPECT_TRUE(controller->adModel()->adBannerDidFill);
    EXPECT_EQ(notifications.willShow, 0);
    EXPECT_POINT(origin(), 0, 320);
}

TEST_F(AppAdsTest, AFailedBannerLoadIsLoggedAndLeavesTheBannerWhereItIs) {
    Configuration::shared().setAnswer("ads", "BannerError", "No fill");
    controller->showBannerAdAnimation(1, 160, 0);
    // Capturing starts after the show call, so the whole captured text can be compared with the
    // one line the failed load prints.
    testing::internal::CaptureStdout();
    advance(0.5f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Engine: Failed to receive ad with error: No fill\n");
    EXPECT_EQ(notifications.willShow, 0);
    EXPECT_FALSE(RZAdController::isDisplayingBannerAd());
    EXPECT_POINT(origin(), 160, -50);
}

TEST_F(AppAdsTest, TheBannerReloadsWhenTheApplicationBecomesActive) {
    // Makes the model alone, so that becoming active can be checked while there is no banner to
    // reload.
    controller->createAdModel();
    controller->applicationDidBecomeActive();
    EXPECT_FALSE(controller->adModel()->hasAdBannerView()) << "no banner is made for it";
    controller->showBannerAdAnimation(1, 160, 0);
    EXPECT_EQ(banner()->lastTestDevices(), std::vector<std::string>{"Simulator"});
    controller->applicationDidBecomeActive();
    // Counts the request from the show and the one from the activation. No time has passed between
    // them, so becoming active asks again even while the first load is still running.
    EXPECT_EQ(banner()->requestCount(), 2);
    EXPECT_TRUE(banner()->lastTestDevices().empty()) << "a fresh request with no options";
}

// The convenience forms centre a 320-point banner across the 480-point window.
TEST_F(AppAdsTest, ConvenienceFormsPlaceTheBannerAtTheirEdge) {
    // The expected positions follow from the sizes: x = (480 - 320) / 2 = 80, and the bottom
    // banner rests at y = 320 - 50 = 270. The left form is given no y and rests at 0.
    struct Case {
        const char* form;
        // The forms are overloads with different arguments, so each row wraps its call in a
        // function of one common type.
        std::function<void(AppController&)> show;
        float x, y, startX, startY;
    } cases[] = {
        {"top", [](AppController& c) { c.showBannerAd(); }, 80, 0, 80, -50},
        {"type bottom", [](AppController& c) { c.showBannerAdAnimation(2); }, 80, 270, 80, 320},
        {"type left", [](AppController& c) { c.showBannerAdAnimation(3); }, 80, 0, -320, 0},
        {"type right at y", [](AppController& c) { c.showBannerAdAnimation(4, 100); }, 80, 100, 480, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        controller = std::make_unique<AppController>();
        c.show(*controller);
        EXPECT_POINT(origin(), c.startX, c.startY);
        advance(0.5f);  // the ad arrives
        advance(0.5f);  // the slide takes 0.5 s
        EXPECT_POINT(origin(), c.x, c.y);
    }
}

// The request to show after loading works once: it is cleared when the ad appears, so the next one
// to load does not open by itself in the middle of play.
TEST_F(AppAdsTest, AnInterstitialAskedToShowAfterLoadShowsWhenItArrives) {
    controller->showInterstitialAdAfterLoad(true);
    ASSERT_NE(controller->adModel()->adInterstitial(), nullptr) << "a load starts";
    EXPECT_TRUE(controller->adModel()->adInterstitialShowAfterLoad);
    EXPECT_EQ(AdNetwork::showingInterstitial(), nullptr);
    advance(0.5f);
    EXPECT_NE(AdNetwork::showingInterstitial(), nullptr) << "shown as soon as it loaded";
    EXPECT_FALSE(controller->adModel()->adInterstitialShowAfterLoad);
    EXPECT_TRUE(AdNetwork::closeInterstitial());

    // Without the flag a loaded one waits for the next show.
    controller->showInterstitialAdAfterLoad(false);
    advance(0.5f);
    EXPECT_EQ(AdNetwork::showingInterstitial(), nullptr);
    // The argument matters while there is nothing ready to show. Here an interstitial is loaded,
    // so it opens even though false is passed.
    controller->showInterstitialAdAfterLoad(false);
    EXPECT_NE(AdNetwork::showingInterstitial(), nullptr) << "a loaded one shows at once";
    AdNetwork::closeInterstitial();
    MainQueue::drain();
}

// The return value tells whether an interstitial opened. A refused call still has an effect when
// none is held, as it starts the load that lets a later call succeed.
TEST_F(AppAdsTest, AnInterstitialShowsOnlyOnceLoadedAndAnotherLoadsWhenItCloses) {
    EXPECT_FALSE(controller->showInterstitialAd()) << "nothing loaded: a load starts";
    EXPECT_FALSE(controller->showInterstitialAd()) << "still loading";
    advance(0.5f);
    EXPECT_TRUE(controller->showInterstitialAd());
    ASSERT_NE(window.rootViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(window.rootViewController()->presentedViewController()->name(), "interstitial");
    EXPECT_NE(AdNetwork::showingInterstitial(), nullptr);
    AdInterstitial* shown = controller->adModel()->adInterstitial();
    // Once shown, an interstitial is used up and cannot serve again, which is why closing it puts
    // a different one into the model.
    EXPECT_TRUE(shown->hasBeenUsed());

    EXPECT_TRUE(AdNetwork::closeInterstitial());
    EXPECT_EQ(window.rootViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(AdNetwork::showingInterstitial(), nullptr);
    AdInterstitial* next = controller->adModel()->adInterstitial();
    ASSERT_NE(next, nullptr);
    // The replacement has to go through its own 0.5 s load, so a show right after closing is
    // refused.
    EXPECT_FALSE(next->isReady());
    EXPECT_FALSE(controller->showInterstitialAd()) << "the replacement is still loading";
    advance(0.5f);
    EXPECT_TRUE(controller->showInterstitialAd());
    MainQueue::drain();  // the dropped one goes
}

TEST_F(AppAdsTest, AFailedInterstitialLoadLeavesNoneUntilTheNextPrepare) {
    Configuration::shared().setAnswer("ads", "InterstitialError", "No fill");
    controller->prepareInterstitialAd();
    ASSERT_NE(controller->adModel()->adInterstitial(), nullptr);
    advance(0.5f);
    // A failed load empties the model's slot instead of leaving an interstitial that will not
    // become ready, and the next prepare fills it again.
    EXPECT_EQ(controller->adModel()->adInterstitial(), nullptr);
    Configuration::shared().setAnswer("ads", "InterstitialError", "");
    controller->prepareInterstitialAd();
    advance(0.5f);
    EXPECT_TRUE(controller->showInterstitialAd());
    AdNetwork::closeInterstitial();
    MainQueue::drain();
}

TEST_F(AppAdsTest, TheBannerViewIsMadeOnceWithTheSizeOfTheDeviceFamily) {
    // Looks the shared configuration up at each call instead of keeping a pointer, because the
    // purge further down replaces the object.
    const auto configuredUnit = [] { return AdConfig::sharedAdConfig()->admobBannerID(); };
    AdModel phone(configuredUnit);
    AdBannerView* view = phone.adBannerView();
    EXPECT_EQ(phone.adBannerView(), view);
    EXPECT_TRUE(view->frame().equals(CCRect(0, -50, 320, 50)));
    EXPECT_EQ(view->adUnitID(), "banner-phone");

    // The purge makes the next lookup build a new configuration, which then picks the tablet
    // identifiers. The phone model above keeps the view it already made.
    AdConfig::purgeSharedAdConfig();
    Configuration::shared().setTablet(true);
    // The retina tablet's 2048 x 1536 pixels are 1024 x 768 points.
    CCEGLView::sharedOpenGLView()->setFrameSize(2048, 1536);
    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(1024, 768, kResolutionShowAll);
    AdModel model(configuredUnit);
    // The width is 768, the shorter side of the 1024 x 768 point screen, and the view waits its
    // own height of 90 above the top edge.
    EXPECT_TRUE(model.adBannerView()->frame().equals(CCRect(0, -90, 768, 90))) << "portrait smart banner";
    EXPECT_EQ(model.adBannerView()->adUnitID(), "banner-tablet");
    EXPECT_EQ(AdConfig::sharedAdConfig()->admobInterstitialID(), "interstitial-tablet");
}

// Covers text that is not JSON, JSON that is not an object, values that are not strings, and
// values equal to the current ones. The two identifiers are judged separately, so one can be
// replaced while the other keeps its configured value.
TEST_F(AppAdsTest, OnlineIdentifiersChangeOnlyForNonEmptyNewStrings) {
    struct Case {
        const char* value;
        bool changed;
        const char* banner;
        const char* interstitial;
    } cases[] = {
        {"not json", false, "banner-phone", "interstitial-phone"},
        {"[\"a\", \"b\"]", false, "banner-phone", "interstitial-phone"},
        {"", false, "banner-phone", "interstitial-phone"},
        {"{\"BannerID\": \"banner-phone\", \"InterstitialID\": \"interstitial-phone\"}", false,
         "banner-phone", "interstitial-phone"},
        {"{\"BannerID\": 5, \"InterstitialID\": null}", false, "banner-phone", "interstitial-phone"},
        {"{\"BannerID\": \"\", \"InterstitialID\": \"interstitial-new\"}", true, "banner-phone",
         "interstitial-new"},
        {"{\"BannerID\": \"banner-new\"}", true, "banner-new", "interstitial-phone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each row starts from the configured identifiers; otherwise a change made by one row
        // would alter what counts as new in the next.
        AdConfig::purgeSharedAdConfig();
        params["AdmobAd"] = c.value;
        EXPECT_EQ(AdConfig::sharedAdConfig()->getOnlineAdmobID(), c.changed);
        EXPECT_EQ(AdConfig::sharedAdConfig()->admobBannerID(), c.banner);
        EXPECT_EQ(AdConfig::sharedAdConfig()->admobInterstitialID(), c.interstitial);
    }
}

TEST_F(AppAdsTest, UpdatingTheOnlineConfigurationAsksTheServiceOncePerRun) {
    // The cast holds because SetUp installed exactly this type.
    auto* analytics = static_cast<ParameterAnalytics*>(AnalyticsService::shared());
    params["AdmobAd"] = "{\"BannerID\": \"banner-new\"}";
    AdConfig::sharedAdConfig()->updateOnlineConfig();
    AdConfig::sharedAdConfig()->updateOnlineConfig();
    EXPECT_EQ(analytics->fetches, 1);
    EXPECT_EQ(AdConfig::sharedAdConfig()->admobBannerID(), "banner-new");
}

TEST_F(AppAdsTest, NewOnlineIdentifiersReachTheBannerAndTheHeldInterstitialOnTheMainThread) {
    controller->prepareInterstitialAd();
    AdConfig* config = AdConfig::sharedAdConfig();
    params["AdmobAd"] = "{\"BannerID\": \"banner-new\", \"InterstitialID\": \"interstitial-new\"}";
    // The join makes the pending count certain before it is checked. The call on the other thread
    // only queues the work, and the drain below applies it on this thread.
    std::thread other([config] { config->didUpdateOnlineConfig(); });
    other.join();
    EXPECT_EQ(config->admobBannerID(), "banner-phone") << "nothing changes off the main thread";
    EXPECT_EQ(MainQueue::pending(), 1u);
    MainQueue::drain();
    EXPECT_EQ(controller->adModel()->adBannerView()->adUnitID(), "banner-new");
    EXPECT_EQ(controller->adModel()->adInterstitial()->adUnitID(), "interstitial-new");
    // Emptying the slot forces prepare to make a new interstitial, which shows that the new
    // identifier was kept for later ones and not just written to the one being held.
    controller->adModel()->setAdInterstitial(nullptr);
    controller->prepareInterstitialAd();
    EXPECT_EQ(controller->adModel()->adInterstitial()->adUnitID(), "interstitial-new") << "the next one too";

    params["AdmobAd"] = "{\"BannerID\": \"banner-new\", \"InterstitialID\": \"interstitial-new\"}";
    // A marker that an update would overwrite. Finding it still there shows that an answer with
    // unchanged values leaves the banner alone.
    controller->adModel()->adBannerView()->setAdUnitID("touched?");
    config->didUpdateOnlineConfig();
    EXPECT_EQ(controller->adModel()->adBannerView()->adUnitID(), "touched?")
        << "unchanged values touch no ad";
}

}  // namespace
