/*
 * Drives the endless ground and background of the play screen by setting batch node positions by
 * hand and calling update, then reads back columns, sprites and gap lists. A column that has left
 * the screen on the left is retired and a new one appended on the right, so ten stay alive; its
 * kind comes from a random source that the tests replace with a script. Block sprites circulate
 * between the used and the free array, and background tiles move from front to back in the same
 * way. The last test lets the action manager do the scrolling instead.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "CocoClasses/GameLayer/ItemLayer.h"
#include "EngineExtension/CCRandomUtil.h"
#include "engine/actions/CCActionManager.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "support/game_sheet_test.h"

using namespace engine;

namespace {

const float kItemWidth = 64;

class ItemLayerTest : public lftest::GameSheetTest {
protected:
    void SetUp() override {
        GameSheetTest::SetUp();
        loadSheet("GameLayer/Item", {{"item.png", 64, 95, 200, 120, 40}});
        ASSERT_TRUE(lftest::writeSheet(sheets.path(), "GameLayer/GameLayerBg_2", {{"strip.png", 300, 40}}));
    }

    // A layer whose random draws come from the list (then 10 for ever), counting the draws.
    ItemLayer* make(std::vector<int> draws) {
        // The ten starting columns exist before the script is installed, so the first scripted
        // draw decides column 10.
        ItemLayer* layer = ItemLayer::create();
        EXPECT_NE(layer, nullptr);
        scripted.assign(draws.begin(), draws.end());
        drawCount = 0;
        // The lambda captures the fixture, so the layer may draw only while this test object
        // lives. The argument is the largest value wanted, not the number of values: draws run
        // from 0 to 10.
        layer->setRandomSource([this](int n) {
            EXPECT_EQ(n, 10);
            ++drawCount;
            if (scripted.empty()) return 10;
            const int r = scripted.front();
            scripted.pop_front();
            return r;
        });
        return layer;
    }

    // Scrolls the ground just past the left edge of the next column and lets the layer retire it.
    static void retireOne(ItemLayer* layer) {
        // With no column passed yet this gives -64.5, with one passed -128.5. The extra half point
        // keeps the result independent of how an edge exactly at zero is treated, and it survives
        // in float even after 20000 columns, where values near 1.28 million are 0.125 apart.
        const float x = -(layer->getPassedColumnCount() + 1) * kItemWidth - 0.5f;
        layer->getItemBatchNode()->setPositionX(x);
        layer->update(1.0f / 60);
    }

    static std::vector<int> values(CCArray* array) {
        std::vector<int> out;
        for (CCObject* object : *array) out.push_back(static_cast<CCInteger*>(object)->getValue());
        return out;
    }

    std::deque<int> scripted;
    int drawCount = 0;
};

TEST_F(ItemLayerTest, StartsWithTenBlocksAndThePerDeviceConstants) {
    ItemLayer* layer = make({});
    EXPECT_EQ(layer->getItemWidth(), kItemWidth);
    EXPECT_EQ(layer->getItemHeight(), 95.f);
    EXPECT_EQ(layer->getLayerVelocity(), 250.f);
    EXPECT_EQ(values(layer->getColumnArray()), std::vector<int>(10, 1));
    ASSERT_EQ(layer->getUsedItemArray()->count(), 10u);
    for (unsigned i = 0; i < 10; ++i) {
        auto* sprite = static_cast<CCSprite*>(layer->getUsedItemArray()->objectAtIndex(i));
        EXPECT_EQ(sprite->getPositionX(), i * kItemWidth);
        EXPECT_EQ(sprite->getParent(), layer->getItemBatchNode());
    }
    EXPECT_EQ(layer->getFallItemArray_1()->count(), 0u);
    EXPECT_EQ(layer->getFallItemArray_2()->count(), 0u);
    ASSERT_EQ(layer->getBackgroundArray()->count(), 3u);
    // The width is read from the sprite rather than written as a number, so the check holds
    // whatever size in points the 300 pixel strip gets.
    const float tile =
        static_cast<CCSprite*>(layer->getBackgroundArray()->objectAtIndex(0))->getContentSize().width;
    EXPECT_EQ(static_cast<CCSprite*>(layer->getBackgroundArray()->objectAtIndex(2))->getPositionX(),
              2 * tile);

    // The device is switched before the second layer is created, which must then take the tablet's
    // height and speed.
    useDevice(true, 1024, 768);
    ItemLayer* tablet = ItemLayer::create();
    EXPECT_EQ(tablet->getItemHeight(), 195.f);
    EXPECT_EQ(tablet->getLayerVelocity(), 450.f);
}

// Draws 0 to 4 make a gap and 5 to 10 a block, but no draw is made for the column after a gap. Six
// appended columns therefore use up four of the scripted values.
TEST_F(ItemLayerTest, DrawOfFourIsAGapFiveABlockAndAGapIsAlwaysFollowedByABlock) {
    ItemLayer* layer = make({5, 4, 0, 4, 10, 0});
    layer->update(1.0f / 60);  // nothing has left the screen yet
    EXPECT_EQ(layer->getPassedColumnCount(), 0);
    EXPECT_EQ(drawCount, 0);

    std::vector<int> appended;
    for (int i = 0; i < 6; ++i) {
        retireOne(layer);
        appended.push_back(values(layer->getColumnArray()).back());
        EXPECT_EQ(layer->getColumnArray()->count(), 10u);
    }
    // Columns 10..15: 5 -> block, 4 -> gap, forced block (no draw), 0 -> gap, forced block, 4 -> gap.
    EXPECT_EQ(appended, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(drawCount, 4);
    EXPECT_EQ(values(layer->getFallItemArray_1()), (std::vector<int>{11, 13, 15}));
    EXPECT_EQ(values(layer->getFallItemArray_2()), (std::vector<int>{11, 13, 15}));
    // The two lists hold separate records.
    EXPECT_NE(layer->getFallItemArray_1()->objectAtIndex(0), layer->getFallItemArray_2()->objectAtIndex(0));

    // Every live block has its sprite at its column, in column order.
    std::vector<float> blockX;
    const std::vector<int> columns = values(layer->getColumnArray());
    // Six columns are gone, so the array covers columns 6 to 15. With gaps at 11, 13 and 15, seven
    // blocks remain, at 6 to 10, 12 and 14, which puts their sprites at x 384 to 640, 768 and 896.
    for (int i = 0; i < 10; ++i) {
        if (columns[i] == 1) blockX.push_back((layer->getPassedColumnCount() + i) * kItemWidth);
    }
    ASSERT_EQ(layer->getUsedItemArray()->count(), blockX.size());
    for (unsigned i = 0; i < blockX.size(); ++i) {
        EXPECT_EQ(static_cast<CCSprite*>(layer->getUsedItemArray()->objectAtIndex(i))->getPositionX(),
                  blockX[i]);
    }
}

TEST_F(ItemLayerTest, AfterALongFrameColumnsCatchUpOnePerFrame) {
    ItemLayer* layer = make({});
    // Five columns lie wholly to the left and the sixth halfway. Each update retires a single one
    // regardless of the time passed to it, so the count climbs 1, 2, 3, 4, 5 and then stays.
    layer->getItemBatchNode()->setPositionX(-5.5f * kItemWidth);
    for (int frame = 1; frame <= 7; ++frame) {
        layer->update(0.5f);
        EXPECT_EQ(layer->getPassedColumnCount(), std::min(frame, 5)) << frame;
    }
}

TEST_F(ItemLayerTest, RetiredBlocksAreReusedAndGapsNeverTouch) {
    ItemLayer* layer = make({});
    layer->setRandomSource([](int n) { return CCRandomUtil::randomInt(n); });
    // A fixed seed makes the share of gaps repeatable. That share g solves g = (1 - g) x 5/11,
    // because a gap needs a block before it and one of five draws out of eleven; the result is
    // 5/16 = 0.3125.
    CCRandomUtil::seed(42);
    std::set<CCObject*> sprites;
    int gaps = 0;
    int previous = 1;
    const int columns = 20000;
    for (int i = 0; i < columns; ++i) {
        retireOne(layer);
        const int last = values(layer->getColumnArray()).back();
        ASSERT_FALSE(last == 0 && previous == 0) << "two gaps at column " << i + 10;
        previous = last;
        gaps += last == 0;
        for (CCObject* sprite : *layer->getUsedItemArray()) sprites.insert(sprite);
        // The play screen trims passed gaps itself; keep the lists short here too.
        if (layer->getFallItemArray_1()->count() > 8) {
            // Both lists receive the same columns, so they are trimmed together to stay in step.
            layer->getFallItemArray_1()->removeObjectAtIndex(0);
            layer->getFallItemArray_2()->removeObjectAtIndex(0);
        }
    }
    // A block follows a block with 6/11 and a gap always a block: 5/16 of the columns are gaps.
    EXPECT_NEAR(static_cast<double>(gaps) / columns, 5.0 / 16.0, 0.015);
    // Ten columns alive at a time, plus one in the pool while it waits.
    EXPECT_LE(sprites.size(), 11u);
    // A sprite is either in use or waiting in the pool; a sum that differs from the number of
    // sprites seen would mean one was lost or held twice.
    EXPECT_EQ(layer->getUsedItemArray()->count() + layer->getFreeItemArray()->count(), sprites.size());
}

TEST_F(ItemLayerTest, BackgroundTilesRecycleOneAtATime) {
    ItemLayer* layer = make({});
    CCArray* tiles = layer->getBackgroundArray();
    auto* first = static_cast<CCSprite*>(tiles->objectAtIndex(0));
    const float width = first->getContentSize().width;
    // The tiles start at 0, 1 and 2 widths. One point past the first tile's right edge sends it
    // behind the other two, to 3 widths.
    layer->getBackgroundBatchNode()->setPositionX(-width - 1);
    layer->update(1.0f / 60);
    EXPECT_EQ(tiles->lastObject(), first);
    EXPECT_EQ(first->getPositionX(), 3 * width);
    layer->getBackgroundBatchNode()->setPositionX(-3 * width - 1);  // two more have left
    // Each update moves one tile, so two calls are needed to send the remaining old tiles to 4 and
    // 5 widths, which brings the first tile to the front again.
    layer->update(1.0f / 60);
    layer->update(1.0f / 60);
    EXPECT_EQ(tiles->objectAtIndex(0), first);
    EXPECT_EQ(static_cast<CCSprite*>(tiles->lastObject())->getPositionX(), 5 * width);
}

TEST_F(ItemLayerTest, StartScrollsGroundAndBackgroundAndPauseFreezesThem) {
    ItemLayer* layer = make({});
    // The layer is in no scene here, so the test enters it by hand before starting its actions,
    // and leaves and cleans it up at the end.
    layer->onEnter();
    layer->start();
    CCDirector::sharedDirector()->getActionManager()->update(0);  // actions take their start
    CCDirector::sharedDirector()->getActionManager()->update(0.5f);
    // Half a second at 250 points a second moves the ground by 125, while the background covers
    // 25, a fifth of that.
    EXPECT_FLOAT_EQ(layer->getItemLayerOffsetX(), -125.f);
    EXPECT_FLOAT_EQ(layer->getBackgroundBatchNode()->getPositionX(), -25.f);
    layer->pause();
    CCDirector::sharedDirector()->getActionManager()->update(0.5f);
    EXPECT_FLOAT_EQ(layer->getItemLayerOffsetX(), -125.f);
    layer->resume();
    CCDirector::sharedDirector()->getActionManager()->update(0.5f);
    // The half second spent paused is not made up: scrolling goes on from -125 and reaches -250.
    EXPECT_FLOAT_EQ(layer->getItemLayerOffsetX(), -250.f);
    layer->onExit();
    layer->cleanup();
}

}  // namespace
