// The advertising controller over the platform's bridge: the online priority, the one-shot
// start-up calls and the banner height clipped to the GL viewport.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppController.h"
#include "Lib/RZKit/AdModel.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZThirdPartyLib.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCEGLView.h"
#include "platform/AnalyticsService.h"
#include "platform/InterstitialProvider.h"
#include "support/parameter_analytics.h"

using namespace engine;
using namespace razorbill;

namespace {

// Stands in for a network's provider and counts the prepare calls, which are what the start-up
// test checks. It reports that no interstitial was shown.
class CountingProvider : public InterstitialProvider {
public:
    void prepareInterstitialAd() override { ++prepared; }
    bool showInterstitialAd() override { return false; }
    int prepared = 0;
};

// The controller and the third-party library keep static state, so both are reset before each
// test; otherwise a priority or a finished one-shot call would carry over. The analytics service
// holds a pointer to params, so a test changes an online parameter by writing to the map.
class AdControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RZAdController::resetForTesting();
        RZThirdPartyLib::resetForTesting();
        AnalyticsService::install(std::make_unique<ParameterAnalytics>(&params));
    }
    // The service is removed first because it points into params, which dies with the fixture.
    void TearDown() override {
        AnalyticsService::install(nullptr);
        InterstitialProviders::reset();
        RZAdController::resetForTesting();
        CCPoolManager::purgePoolManager();
    }
    std::map<std::string, std::string> params;
};

// The priority is moved to 3 before the refusals, so a refused value that fell back to the default
// 0 would be noticed as well as one that was accepted.
TEST_F(AdControllerTest, OnlyOneExactDigitFromZeroToFourChangesThePriority) {
    RZAdController::updateInterstitialAdPriority();
    EXPECT_EQ(RZAdController::interstitialAdPriority(), 0) << "no parameter";
    params["InterstitialAdPriority"] = "3";
    RZAdController::updateInterstitialAdPriority();
    ASSERT_EQ(RZAdController::interstitialAdPriority(), 3);
    // A lenient number parser would read " 1", "01" and "2.0" as 1, 1 and 2; the exact match
    // leaves 3 in place for all eight texts.
    for (const char* refused : {"5", " 1", "01", "1 ", "", "-1", "a", "2.0"}) {
        params["InterstitialAdPriority"] = refused;
        RZAdController::updateInterstitialAdPriority();
        EXPECT_EQ(RZAdController::interstitialAdPriority(), 3) << "\"" << refused << "\"";
    }
    // Setting 0 from 3 shows that zero is accepted as a value and is not merely the state before
    // any parameter.
    params["InterstitialAdPriority"] = "0";
    RZAdController::updateInterstitialAdPriority();
    EXPECT_EQ(RZAdController::interstitialAdPriority(), 0);
}

TEST_F(AdControllerTest, InterstitialStartUpReadsThePriorityOnceAndPreparesOnce) {
    CountingProvider admob;
    InterstitialProviders::install(InterstitialNetwork::AdMob, [&admob] { return &admob; });
    params["InterstitialAdPriority"] = "2";
    RZThirdPartyLib::initBannerAd();
    RZThirdPartyLib::initInstersitialAd();
    params["InterstitialAdPriority"] = "4";  // arrives later: not read again
    // The repeated call must do neither half of its work: a second read would give 4 and a second
    // preparation would count 2.
    RZThirdPartyLib::initInstersitialAd();
    EXPECT_EQ(admob.prepared, 1);
    EXPECT_EQ(RZAdController::interstitialAdPriority(), 2);
}

// A GL view of 960 x 740 pixels showing a 480 x 320 design: scale 2, the viewport 640 pixels
// high starting 50 pixels up (25 design units).
class BannerHeightTest : public AdControllerTest {
protected:
    // Show-all takes the smaller of 960/480 = 2 and 740/320 = 2.3125. The viewport is then 320 x 2
    // = 640 pixels high and is centred, leaving (740 - 640) / 2 = 50 below it. The view is shared
    // by the whole program, so its frame size is saved for TearDown.
    void SetUp() override {
        AdControllerTest::SetUp();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        saved = view->getFrameSize();
        view->setFrameSize(960, 740);
        view->setDesignResolutionSize(480, 320, kResolutionShowAll);
        controller.createAdModel();
        controller.adModel()->adBannerDidDisplay = true;
    }
    void TearDown() override {
        CCEGLView::sharedOpenGLView()->setFrameSize(saved.width, saved.height);
        AdControllerTest::TearDown();
    }
    CCSize saved;
    AppController controller;
};

// The viewport covers pixels 50 to 690. A banner at 10 with height 100 ends at 110, keeps 60
// pixels and gives 60 / 2 = 30; one at 620 ends at 720, is cut at 690 and gives 70 / 2 = 35.
TEST_F(BannerHeightTest, IsClippedToTheViewportInDesignUnits) {
    ASSERT_EQ(CCEGLView::sharedOpenGLView()->getScaleY(), 2.0f);
    ASSERT_EQ(CCEGLView::sharedOpenGLView()->getViewPortRect().origin.y, 50.0f);
    struct Case {
        const char* what;
        float y;  // pixels
        float height;
        float expected;  // design units
    } cases[] = {
        {"wholly inside", 100, 100, 50},
        {"starting at the viewport", 50, 100, 50},
        {"ending at its far edge", 590, 100, 50},
        {"starting 20 units before it", 10, 100, 30},
        {"ending 15 units beyond it", 620, 100, 35},
        {"wholly before it", 0, 40, 0},
        {"wholly beyond it", 720, 40, 0},
    };
    for (const Case& c : cases) {
        RZSetBannerAdHeight(c.y, c.height);
        EXPECT_FLOAT_EQ(RZAdController::getBannerAdHeight(), c.expected) << c.what;
    }
}

TEST_F(BannerHeightTest, IsZeroWhileNoBannerIsDisplayed) {
    RZSetBannerAdHeight(100, 100);
    EXPECT_FLOAT_EQ(RZAdController::getBannerAdHeight(), 50);
    // Only the model's flag changes here; the height set through the bridge stays as it was.
    controller.adModel()->adBannerDidDisplay = false;
    EXPECT_EQ(RZAdController::getBannerAdHeight(), 0.0f) << "a stored height is hidden";
}

}  // namespace
