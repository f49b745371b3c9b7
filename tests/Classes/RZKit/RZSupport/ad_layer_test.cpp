/*
 * Drives an ad layer through entering, leaving and banner notifications, and checks that its two
 * layout hooks run once per real change. Notifications are posted through RZAdController and reach
 * the layer only between onEnter and onExit. The layer remembers which layout it is in, so
 * repeated notifications change nothing, and onEnter compares that memory with the ad model's
 * displayed flag to catch up on what it missed. The later fixture supplies that model through an
 * application controller.
 */
#include <gtest/gtest.h>

#include "AppController.h"
#include "Lib/RZKit/AdModel.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZAdLayer.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/support/CCNotificationCenter.h"

using namespace engine;
using namespace razorbill;

namespace {

// Replaces both layout hooks with counters. The overrides do not call the base hooks, so the
// counts show how often the layer decided to change its layout.
class CountingAdLayer : public RZAdLayer {
public:
    // The autorelease pool owns the layer, so a test uses it without releasing it; the purge in
    // TearDown lets it go.
    static CountingAdLayer* make() {
        auto* layer = new CountingAdLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void willChangeToAdUI() override { ++toAd; }
    void willChangeToNormalUI() override { ++toNormal; }
    int toAd = 0;
    int toNormal = 0;
};

class AdLayerTest : public ::testing::Test {
protected:
    void TearDown() override { CCPoolManager::purgePoolManager(); }
};

// Walks through both directions twice: a notification that matches the current layout is ignored,
// so two shows count 1 and two dismissals count 1.
TEST_F(AdLayerTest, EachBannerChangeReachesTheLayoutOnceWhileOnStage) {
    CountingAdLayer* layer = CountingAdLayer::make();
    EXPECT_FALSE(layer->isInAdUI());
    layer->onEnter();
    EXPECT_EQ(layer->toAd, 0) << "no banner is displayed on entry";

    RZAdController::postWillDismissBannerAdNotification();
    EXPECT_EQ(layer->toNormal, 0) << "already in the normal layout";
    RZAdController::postWillShowBannerAdNotification();
    RZAdController::postWillShowBannerAdNotification();
    EXPECT_EQ(layer->toAd, 1);
    EXPECT_TRUE(layer->isInAdUI());
    RZAdController::postWillDismissBannerAdNotification();
    RZAdController::postWillDismissBannerAdNotification();
    EXPECT_EQ(layer->toNormal, 1);
    EXPECT_FALSE(layer->isInAdUI());

    layer->onExit();
    RZAdController::postWillShowBannerAdNotification();
    EXPECT_EQ(layer->toAd, 1) << "off stage, no notification arrives";
    // The return value is the number of registrations removed, so 0 shows that onExit had already
    // taken them all away. One left behind would let the centre call a layer that no longer
    // exists.
    EXPECT_EQ(CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(layer), 0)
        << "the centre holds no registration of the layer";
}

TEST_F(AdLayerTest, WritesTheExactLogLinesOfEachStep) {
    CountingAdLayer* layer = CountingAdLayer::make();
    layer->onEnter();
    // Capturing starts after onEnter, so only the lines of the four notifications are compared.
    testing::internal::CaptureStdout();
    RZAdController::postWillShowBannerAdNotification();
    RZAdController::postWillShowBannerAdNotification();
    RZAdController::postWillDismissBannerAdNotification();
    RZAdController::postWillDismissBannerAdNotification();
    // Four posts give six lines: each notification logs its arrival, and only the first of each
    // pair also logs a layout change. The change lines appear although the hooks are overridden,
    // so they are written outside the hooks.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: RZAdLayer::willShowAd\n"
              "Engine: RZAdLayer::willChangeToAdUI\n"
              "Engine: RZAdLayer::willShowAd\n"
              "Engine: RZAdLayer::willDismissAd\n"
              "Engine: RZAdLayer::willChangeToNormalUI\n"
              "Engine: RZAdLayer::willDismissAd\n");
    layer->onExit();
}

// The banner's state as the platform reports it: an application controller with its ad model.
class AdLayerWithBannerTest : public AdLayerTest {
protected:
    void SetUp() override { controller.createAdModel(); }
    void setBannerDisplayed(bool displayed) { controller.adModel()->adBannerDidDisplay = displayed; }
    AppController controller;
};

// A layer entered late has missed the notification that announced the banner, so it must read the
// flag itself.
TEST_F(AdLayerWithBannerTest, AScreenEnteredWhileTheBannerIsUpStartsInItsBannerLayout) {
    setBannerDisplayed(true);
    CountingAdLayer* layer = CountingAdLayer::make();
    layer->onEnter();
    EXPECT_EQ(layer->toAd, 1) << "during onEnter, before any notification";
    RZAdController::postWillShowBannerAdNotification();
    EXPECT_EQ(layer->toAd, 1);
    layer->onExit();
}

TEST_F(AdLayerWithBannerTest, LeavingInTheBannerLayoutWhileItStaysKeepsItForTheNextEntry) {
    CountingAdLayer* layer = CountingAdLayer::make();
    layer->onEnter();
    RZAdController::postWillShowBannerAdNotification();
    // The flag must be up before the layer comes back; with it down, onEnter would restore the
    // normal layout, as the next test shows.
    setBannerDisplayed(true);
    layer->onExit();
    layer->onEnter();
    EXPECT_TRUE(layer->isInAdUI());
    EXPECT_EQ(layer->toAd, 1) << "no second change to the banner layout";
    RZAdController::postWillDismissBannerAdNotification();
    EXPECT_EQ(layer->toNormal, 1);
    layer->onExit();
}

TEST_F(AdLayerWithBannerTest, ABannerThatWentWhileOffStagePutsTheControlsBackOnEntry) {
    setBannerDisplayed(true);
    CountingAdLayer* layer = CountingAdLayer::make();
    layer->onEnter();
    layer->onExit();
    setBannerDisplayed(false);  // dismissed while the layer was away: it heard nothing
    RZAdController::postWillDismissBannerAdNotification();
    // Off stage the layer still believes in the banner layout; the correction waits for the next
    // entry.
    EXPECT_TRUE(layer->isInAdUI());
    testing::internal::CaptureStdout();
    layer->onEnter();
    // Entry logs the same two lines as a dismissal notification would.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: RZAdLayer::willDismissAd\nEngine: RZAdLayer::willChangeToNormalUI\n");
    EXPECT_FALSE(layer->isInAdUI());
    EXPECT_EQ(layer->toNormal, 1);
    layer->onExit();
}

}  // namespace
