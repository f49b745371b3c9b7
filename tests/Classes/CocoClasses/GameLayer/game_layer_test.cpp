#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CocoClasses/GameLayer/GameLayer.h"
#include "CocoClasses/GameLayer/GameOverAlert.h"
#include "CocoClasses/GameLayer/HeroSprite.h"
#include "CocoClasses/GameLayer/ItemLayer.h"
#include "CocoClasses/GameLayer/PauseAlert.h"
#include "EngineExtension/CCLabelSpriteFrame.h"
#include "EngineExtension/CCRandomUtil.h"
#include "Model/DataSource.h"
#include "Model/GameData.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionManager.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCFrameClock.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "support/game_sheet_test.h"

using namespace engine;
using lftest::FrameSpec;

namespace {

const float kFrame = 1.0f / 60.0f;

// The play screen at 1136 x 640 (the tall phone: 568 x 320 points at content scale 2) on a
// real headless GL view, driven frame by frame by the director with touches through the GL
// view, as the player's fingers arrive. Frames are sized in pixels.
class GameLayerTest : public lftest::GameSheetTest {
protected:
    int frameWidth() const override { return 1136; }
    int frameHeight() const override { return 640; }

    void SetUp() override {
        GameSheetTest::SetUp();
        useDevice(false, 1136, 640);
        CCFileUtilsLinux::setDataDirectory(data.path());
        DataSource::purgeDataSource();
        CCRandomUtil::seed(3);

        director = CCDirector::sharedDirector();
        director->setFrameClock(&clock);
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(1136, 640);
        view->setDesignResolutionSize(568, 320, kResolutionShowAll);
        director->setOpenGLView(view);
        director->setContentScaleFactor(2.f);
        director->setProjection(director->getProjection());
        packArt();
    }

    void TearDown() override {
        CCEGLView::sharedOpenGLView()->cancelAllTouches();
        // Leave nothing running for the next test.
        if (director->getRunningScene()) {
            director->replaceScene(CCScene::create());
            step(2);
        }
        director->getTouchDispatcher()->removeAllDelegates();
        director->setFrameClock(nullptr);
        director->setContentScaleFactor(1.f);
        DataSource::purgeDataSource();
        CCFileUtilsLinux::setDataDirectory("");
        GameSheetTest::TearDown();
    }

    void packArt() {
        std::vector<FrameSpec> game = {
            {"GameLayer/left_jump_1.png", 200, 200, 0, 0, 255},
            {"GameLayer/left_jump_2.png", 200, 200, 0, 0, 128},
            {"GameLayer/right_jump_1.png", 200, 200, 0, 255, 0},
            {"GameLayer/right_jump_2.png", 200, 200, 0, 128, 0},
            {"GameLayer/button_pause_1.png", 80, 80},
            {"GameLayer/button_pause_2.png", 80, 80},
            {"GameLayer/ready-en.png", 300, 100},
            {"GameLayer/ready-zh.png", 300, 100},
            {"GameLayer/shadow.png", 80, 16, 0, 0, 0, 128},
            {"GameLayer/gameOver-en.png", 200, 40},
            {"GameLayer/recordBg.png", 600, 260},
            {"GameLayer/topTime-en.png", 100, 30},
            {"GameLayer/time-en.png", 100, 30},
            {"GameLayer/bestRecordBg.png", 300, 120},
            {"GameLayer/bestRecord-en.png", 200, 60},
            {"GameLayer/button_main_1.png", 90, 90},
            {"GameLayer/button_main_2.png", 90, 90},
            {"GameLayer/button_share_1.png", 90, 90},
            {"GameLayer/button_share_2.png", 90, 90},
            {"GameLayer/button_retry_1.png", 90, 90},
            {"GameLayer/button_retry_2.png", 90, 90},
            {"GameLayer/button_resume_1.png", 90, 90},
            {"GameLayer/button_resume_2.png", 90, 90},
        };
        for (const FrameSpec& digit : lftest::digitFrames("GameLayer/time/", 24, 40)) game.push_back(digit);
        for (const FrameSpec& digit : lftest::digitFrames("GameLayer/record/", 30, 48)) game.push_back(digit);
        pack("GameLayer/GameLayer", game);
        pack("GameLayer/GameLayerBg_1", {{"bg_1.png", 1136, 640, 30, 30, 60}});
        pack("GameLayer/GameLayerBg_2", {{"bg_2.png", 600, 200, 60, 60, 90}});
        for (int pet = 1; pet <= 2; ++pet) {
            const std::string p = "Pet_" + std::to_string(pet) + "/";
            pack("GameLayer/Pet_" + std::to_string(pet), {{p + "run_0.png", 120, 100, 250, 200, 0},
                                                          {p + "run_1.png", 120, 100, 250, 200, 0},
                                                          {p + "run_2.png", 120, 100, 250, 200, 0},
                                                          {p + "jump.png", 120, 100, 250, 120, 0}});
        }
        pack("GameLayer/Item", {{"item.png", 128, 190, 140, 90, 40}});
        pack("Common/Common", {{"Common/titleBg.png", 300, 60},
                               {"Common/icon_music.png", 40, 40},
                               {"Common/icon_sound.png", 40, 40},
                               {"Common/music-en.png", 100, 40},
                               {"Common/sound-en.png", 100, 40},
                               {"Common/button_bg.png", 60, 60},
                               {"Common/check.png", 40, 40}});
        pack("Common/AlertBg_1", {{"alert_1.png", 800, 560, 220, 220, 220}});
        pack("Common/AlertBg_2", {{"alert_2.png", 800, 560, 200, 200, 200}});
    }

    void pack(const std::string& key, const std::vector<FrameSpec>& frames) {
        ASSERT_TRUE(lftest::writeSheet(sheets.path(), key, frames));
    }

    // Shows the play scene and lets its first frame run.
    GameLayer* start() {
        CCScene* scene = GameLayer::scene();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        step();
        auto* layer = dynamic_cast<GameLayer*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0)));
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(kFrame);
            director->mainLoop();
        }
    }

    // Touches in design points (y up), sent through the GL view in frame pixels (y down).
    void touch(const char* phase, int64_t id, CCPoint at) {
        const float x = at.x * 2, y = (320 - at.y) * 2;
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        const std::string p = phase;
        if (p == "down") view->handleTouchesBegin(1, &id, &x, &y);
        if (p == "up") view->handleTouchesEnd(1, &id, &x, &y);
        if (p == "cancel") view->handleTouchesCancel(1, &id, &x, &y);
    }
    void tap(int64_t id, CCPoint at) {
        touch("down", id, at);
        touch("up", id, at);
    }

    static CCPoint centre(CCNode* node) {
        return node->convertToWorldSpace(
            ccp(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }

    // Puts a gap right under the pet's foot box: the ground is scrolled so that the pet's feet
    // are in the middle of the column n.
    static void gapUnder(GameLayer* layer, HeroSprite* hero, CCArray* gaps, int column) {
        ItemLayer* ground = layer->getItemLayer();
        const float footMiddle = hero->getPositionX() + hero->getHeroRect().getMidX();
        const float offset = footMiddle - (column + 0.5f) * ground->getItemWidth();
        ground->getItemBatchNode()->setPositionX(offset);
        gaps->addObject(CCInteger::create(column));
    }

    CCDirector* director = nullptr;
    CCVirtualClock clock{100.0};
    lftest::TempFolder data{"lf_play_data"};
};

TEST_F(GameLayerTest, BuildsTheScreenReadyToPlay) {
    GameLayer* layer = start();
    EXPECT_TRUE(layer->getIsStopped());
    EXPECT_EQ(layer->getHeroSprite_1()->getHeroStatus(), kHeroStatusReady);
    // Pets on the ground line at 10 % and 30 % of the 568-point width.
    EXPECT_FLOAT_EQ(layer->getHeroSprite_1()->getPositionX(), 56.8f);
    EXPECT_FLOAT_EQ(layer->getHeroSprite_2()->getPositionX(), 170.4f);
    EXPECT_FLOAT_EQ(layer->getHeroSprite_1()->getPositionY(), 95.f);
    // Jump buttons (100 points square) in the bottom corners, 20 points in on the tall phone.
    EXPECT_TRUE(layer->getJumpMenuItem_1()->getPosition().equals(ccp(70, 50)));
    EXPECT_TRUE(layer->getJumpMenuItem_2()->getPosition().equals(ccp(568 - 70, 50)));
    // Pause button: top-right corner plus (-27, -30); the tall phone never moves it for a banner.
    EXPECT_TRUE(layer->getPauseMenuItem()->getPosition().equals(ccp(541, 290)));
    EXPECT_TRUE(layer->getTimeLabel()->getPosition().equals(ccp(10, 300)));
    EXPECT_STREQ(layer->getTimeLabel()->getString(), "00:00.00");
    EXPECT_TRUE(layer->getReadySprite()->isVisible());
    EXPECT_EQ(layer->getItemLayer()->getItemWidth(), 64.f);

    // A real frame: the left jump button's blue at the bottom left of the window.
    const lftest::RGBA pixel = lftest::pixelAt(2 * 70, 2 * 50);
    EXPECT_TRUE(lftest::nearColor(pixel, {0, 0, 255, 255})) << pixel;
}

TEST_F(GameLayerTest, FirstTapStartsPlayWithoutAJumpAndButtonsThenJumpTheirPets) {
    GameLayer* layer = start();
    const CCPoint left = centre(layer->getJumpMenuItem_1());
    const CCPoint right = centre(layer->getJumpMenuItem_2());
    tap(1, left);  // on the left button, yet only starts play
    EXPECT_FALSE(layer->getIsStopped());
    EXPECT_FALSE(layer->getReadySprite()->isVisible());
    EXPECT_EQ(layer->getHeroSprite_1()->getHeroStatus(), kHeroStatusRunning);
    EXPECT_EQ(layer->getHeroSprite_2()->getHeroStatus(), kHeroStatusRunning);
    step(6);
    EXPECT_STREQ(layer->getTimeLabel()->getString(), "00:00.10");

    touch("down", 1, left);
    EXPECT_EQ(layer->getHeroSprite_1()->getHeroStatus(), kHeroStatusJumping);
    EXPECT_EQ(layer->getHeroSprite_2()->getHeroStatus(), kHeroStatusRunning);
    EXPECT_TRUE(layer->getJumpMenuItem_1()->isSelected());
    EXPECT_GE(layer->getJumpTouchId_1(), 0);
    // A second finger on the held button does nothing.
    const int held = layer->getJumpTouchId_1();
    touch("down", 2, left);
    EXPECT_EQ(layer->getJumpTouchId_1(), held);
    touch("up", 2, left);
    EXPECT_TRUE(layer->getJumpMenuItem_1()->isSelected());
    touch("up", 1, left);
    EXPECT_EQ(layer->getJumpTouchId_1(), -1);
    EXPECT_FALSE(layer->getJumpMenuItem_1()->isSelected());

    tap(3, right);
    EXPECT_EQ(layer->getHeroSprite_2()->getHeroStatus(), kHeroStatusJumping);

    // Both land on the 29th frame after their jump and run on.
    step(40);
    EXPECT_EQ(layer->getHeroSprite_1()->getHeroStatus(), kHeroStatusRunning);
    EXPECT_FLOAT_EQ(layer->getHeroSprite_1()->getPositionY(), 95.f);
    EXPECT_EQ(layer->getHeroSprite_2()->getHeroStatus(), kHeroStatusRunning);
}

TEST_F(GameLayerTest, PauseLetsGoOfAHeldJumpButtonSoItWorksAfterResume) {
    GameLayer* layer = start();
    const CCPoint left = centre(layer->getJumpMenuItem_1());
    tap(1, ccp(300, 200));
    touch("down", 1, left);  // held through the pause
    ASSERT_TRUE(layer->getJumpMenuItem_1()->isSelected());

    tap(2, centre(layer->getPauseMenuItem()));
    auto* alert = dynamic_cast<PauseAlert*>(layer->getChildByTag(kAlertTagAlertBase));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(layer->getJumpTouchId_1(), -1);
    EXPECT_FALSE(layer->getJumpMenuItem_1()->isSelected());
    const double paused = layer->getElapsedTime();
    step(30);
    EXPECT_EQ(layer->getElapsedTime(), paused);
    touch("up", 1, left);  // lifted while the panel is up: the layer hears nothing

    step(40);
    alert->resumeMenuItemAction(nullptr);
    // During the panel's 0.3 s dismiss, play already runs and taps reach the buttons.
    step(2);
    touch("down", 4, left);
    EXPECT_GE(layer->getJumpTouchId_1(), 0);
    EXPECT_TRUE(layer->getJumpMenuItem_1()->isSelected());
    touch("up", 4, left);
    step(30);
    EXPECT_EQ(layer->getChildByTag(kAlertTagAlertBase), nullptr);
    EXPECT_GT(layer->getElapsedTime(), paused);
}

TEST_F(GameLayerTest, AFallEndsPlayAndHalfASecondLaterTheNewBestTimeIsSaved) {
    GameLayer* layer = start();
    tap(1, ccp(300, 200));
    step(30);  // half a second of play
    HeroSprite* pet = layer->getHeroSprite_1();
    gapUnder(layer, pet, layer->getItemLayer()->getFallItemArray_1(), 40);
    step();
    EXPECT_EQ(pet->getHeroStatus(), kHeroStatusDead);
    const double elapsed = layer->getElapsedTime();
    const std::string shown = layer->getTimeLabel()->getString();

    // The pause button and the back key do nothing while the delay runs; the time stops.
    layer->pauseMenuItemAction(nullptr);
    layer->keyBackClicked();
    EXPECT_EQ(layer->getChildByTag(kAlertTagAlertBase), nullptr);
    step(28);
    EXPECT_EQ(layer->getChildByTag(kAlertTagGameOver), nullptr);
    EXPECT_EQ(layer->getElapsedTime(), elapsed);
    EXPECT_EQ(layer->getTimeLabel()->getString(), shown);
    EXPECT_LT(pet->getPositionY(), 95.f);  // falling through the gap
    step(3);
    auto* alert = dynamic_cast<GameOverAlert*>(layer->getChildByTag(kAlertTagGameOver));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(layer->getIsStopped());
    GameUser* user = DataSource::sharedDataSource()->getGameUser();
    EXPECT_EQ(user->getTime(), static_cast<int>(elapsed * 100));
    EXPECT_EQ(user->getTopTime(), user->getTime());
    EXPECT_GT(user->getTime(), 0);
    // Saved before the panel is on screen.
    DataSource::purgeDataSource();
    EXPECT_EQ(DataSource::sharedDataSource()->getGameUser()->getTopTime(), static_cast<int>(elapsed * 100));
}

// A pet that falls into a gap drops behind the blocks on either side of it, still in front
// of the distant roofs: read from the frame, the block's colour where the falling pet
// overlaps the next column, the pet's own colour above the ground line.
TEST_F(GameLayerTest, AFallingPetIsDrawnBehindTheBlocksAndInFrontOfTheRoofs) {
    GameLayer* layer = start();
    tap(1, ccp(300, 200));
    step(3);
    ItemLayer* ground = layer->getItemLayer();
    director->getActionManager()->pauseTarget(ground->getItemBatchNode());
    HeroSprite* pet = layer->getHeroSprite_2();
    // Its feet in column 3; its 60-point frame reaches 16 points into column 2.
    gapUnder(layer, pet, ground->getFallItemArray_2(), 3);
    const float columnTwoRight = 3 * ground->getItemWidth() + ground->getItemLayerOffsetX();
    ASSERT_GT(columnTwoRight, pet->getPositionX() + 10);
    step();
    ASSERT_EQ(pet->getHeroStatus(), kHeroStatusDead);
    step(10);
    ASSERT_LT(pet->getPositionY(), 80.f);
    ASSERT_GT(pet->getPositionY() + pet->getContentSize().height, 110.f);

    const lftest::RGBA block{140, 90, 40, 255};
    const lftest::RGBA petColour{250, 120, 0, 255};  // the jump frame: a dead pet shows it
    const float x = pet->getPositionX() + 5;
    const lftest::RGBA overBlock = lftest::pixelAt(static_cast<int>(2 * x), 2 * 85);
    EXPECT_TRUE(lftest::nearColor(overBlock, block)) << overBlock;
    const lftest::RGBA overRoofs = lftest::pixelAt(static_cast<int>(2 * x), 2 * 98);
    EXPECT_TRUE(lftest::nearColor(overRoofs, petColour)) << overRoofs;
}

TEST_F(GameLayerTest, WhenBothPetsWouldFallOnlyPetOneDiesThatFrameAndOneAlertOpens) {
    GameLayer* layer = start();
    tap(1, ccp(300, 200));
    step(3);
    ItemLayer* ground = layer->getItemLayer();
    // Columns are 64 wide and the pets 113.6 points apart: put gaps under both feet.
    HeroSprite* one = layer->getHeroSprite_1();
    HeroSprite* two = layer->getHeroSprite_2();
    gapUnder(layer, one, ground->getFallItemArray_1(), 30);
    const float foot2 = two->getPositionX() + two->getHeroRect().getMidX() - ground->getItemLayerOffsetX();
    const int column2 = static_cast<int>(foot2 / ground->getItemWidth());
    ground->getFallItemArray_2()->addObject(CCInteger::create(column2));
    // Make the second gap hold the foot box too (box 17 wide inside a 64-wide column).
    const float left2 = column2 * ground->getItemWidth() + ground->getItemLayerOffsetX();
    const float footLeft2 = two->getPositionX() + two->getHeroRect().getMinX();
    ASSERT_GT(footLeft2, left2);
    ASSERT_LT(footLeft2 + 17, left2 + 64);

    director->getActionManager()->pauseTarget(ground->getItemBatchNode());
    step();
    EXPECT_EQ(one->getHeroStatus(), kHeroStatusDead);
    EXPECT_EQ(two->getHeroStatus(), kHeroStatusRunning);
    step();
    EXPECT_EQ(two->getHeroStatus(), kHeroStatusDead);
    step(40);
    int alerts = 0;
    for (CCObject* child : *layer->getChildren()) alerts += dynamic_cast<GameOverAlert*>(child) != nullptr;
    EXPECT_EQ(alerts, 1);
}

TEST_F(GameLayerTest, AJumpAskedForWhileFallingFiresAfterTheLandingOnlyWithAGapAhead) {
    GameLayer* layer = start();
    layer->getItemLayer()->setRandomSource([](int) { return 10; });  // blocks only
    tap(1, ccp(300, 200));
    HeroSprite* pet = layer->getHeroSprite_1();
    tap(2, centre(layer->getJumpMenuItem_1()));
    ASSERT_EQ(pet->getHeroStatus(), kHeroStatusJumping);
    step(16);  // past the apex: falling
    ASSERT_LT(pet->getVelocity(), 0.f);
    tap(3, centre(layer->getJumpMenuItem_1()));
    EXPECT_TRUE(pet->isShouldJump());
    step(13);  // lands on the 29th frame after its jump
    ASSERT_EQ(pet->getHeroStatus(), kHeroStatusRunning);
    // No gap in its list: the buffered jump waits.
    step(3);
    EXPECT_EQ(pet->getHeroStatus(), kHeroStatusRunning);
    EXPECT_TRUE(pet->isShouldJump());
    // A gap far ahead: the next frame makes the jump.
    layer->getItemLayer()->getFallItemArray_1()->addObject(CCInteger::create(1000));
    step();
    EXPECT_EQ(pet->getHeroStatus(), kHeroStatusJumping);
    EXPECT_FALSE(pet->isShouldJump());
}

TEST_F(GameLayerTest, BackKeyPausesThenLeavesFromThePauseAlert) {
    GameLayer* layer = start();
    tap(1, ccp(300, 200));
    step();
    layer->keyBackClicked();
    ASSERT_NE(dynamic_cast<PauseAlert*>(layer->getChildByTag(kAlertTagAlertBase)), nullptr);
    layer->keyBackClicked();  // the pause alert's main-menu action: a fade to the menu
    step(2);
    EXPECT_NE(director->getRunningScene(), layer->getParent());
}

}  // namespace
