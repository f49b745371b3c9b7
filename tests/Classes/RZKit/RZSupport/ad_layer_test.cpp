#include <gtest/gtest.h>

#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZAdLayer.h"
#include "cocoa/CCAutoreleasePool.h"
#include "support/CCNotificationCenter.h"

using namespace engine;
using namespace razorbill;

namespace {

class CountingAdLayer : public RZAdLayer {
public:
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
    EXPECT_EQ(CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(layer), 0)
        << "the centre holds no registration of the layer";
}

TEST_F(AdLayerTest, LeavingInTheBannerLayoutKeepsItForTheNextEntry) {
    CountingAdLayer* layer = CountingAdLayer::make();
    layer->onEnter();
    RZAdController::postWillShowBannerAdNotification();
    layer->onExit();
    layer->onEnter();
    EXPECT_TRUE(layer->isInAdUI());
    RZAdController::postWillShowBannerAdNotification();
    EXPECT_EQ(layer->toAd, 1);
    RZAdController::postWillDismissBannerAdNotification();
    EXPECT_EQ(layer->toNormal, 1);
    layer->onExit();
}

TEST_F(AdLayerTest, JournalOnlyAdvertisingAnswersNothingShown) {
    EXPECT_FALSE(RZAdController::showInterstitialAd());
    EXPECT_FALSE(RZAdController::isDisplayingBannerAd());
    EXPECT_EQ(RZAdController::getBannerAdHeight(), 0.0f);
    EXPECT_EQ(RZAdController::interstitialAdPriority(), 0);
}

}  // namespace
