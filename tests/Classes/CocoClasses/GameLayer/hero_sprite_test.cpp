/*
 * Steps a pet through run, jump, fall and death at 60 frames a second and compares its status,
 * velocity and height with worked-out figures. The fixture supplies the frames of the first pet
 * and of the shadow; the device test selects its device before creating the hero, because gravity,
 * jump speed and foot box depend on it. A hero that comes back to the ground line still counts as
 * jumping, so jumpAndLand stands in for the play screen and decides when the pet is down.
 * Position, run, jump and update follow in that order, as each status decides how the next request
 * is treated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CocoClasses/GameLayer/HeroSprite.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "support/game_sheet_test.h"

using namespace engine;

namespace {

const float kStep = 1.0f / 60.0f;
// Near 95 neighbouring floats lie about 0.0000076 apart, so a height difference below this value
// means the pet is on the line or under it.
const float kEpsilon = 1.1920929e-07f;

class HeroSpriteTest : public lftest::GameSheetTest {
protected:
    void SetUp() override {
        GameSheetTest::SetUp();
        loadSheet("GameLayer/Pet_1", {{"Pet_1/run_0.png", 60, 50},
                                      {"Pet_1/run_1.png", 60, 50},
                                      {"Pet_1/run_2.png", 60, 50},
                                      {"Pet_1/jump.png", 60, 50}});
        loadSheet("GameLayer/GameLayer", {{"GameLayer/shadow.png", 40, 8}});
    }

    // Steps a jump from the ground line until the pet is back on it, as the play screen lands
    // it; answers the landing frame and the highest point above the line.
    static void jumpAndLand(HeroSprite* hero, float groundLine, int* landingFrame, float* apex) {
        hero->setPosition(ccp(100, groundLine));
        hero->run();
        hero->jump();
        *apex = 0;
        // The height is first compared after an update, since the pet starts on the line and would
        // otherwise count as landed at once. If 199 steps bring no landing, the answer is -1.
        for (int frame = 1; frame < 200; ++frame) {
            hero->update(kStep);
            *apex = std::fmax(*apex, hero->getPositionY() - groundLine);
            if (hero->getPositionY() - groundLine < kEpsilon) {
                *landingFrame = frame;
                return;
            }
        }
        *landingFrame = -1;
    }
};

struct DeviceCase {
    const char* name;
    bool tablet;
    float width, height;
    float groundLine;
    int landingFrame;
    float apex;
    float gravity, jumpSpeed;
    CCRect footBox;
    CCPoint shadow;
};

// The figures follow from lowering the velocity first and then moving by the new value. On the
// phone a frame takes 1400/60 = 23.33 off 350, so after n frames the height is (350n -
// 23.33n(n+1)/2)/60, which peaks at 40.83 for n = 14 and 15 and is zero again at n = 29. On the
// tablet 3000/60 = 50 off 800 gives a peak of 100 and frame 31.
TEST_F(HeroSpriteTest, JumpLandsOnTheFrameAndHeightOfEachDevice) {
    const DeviceCase cases[] = {
        {"phone", false, 1136, 640, 95, 29, 40.8333f, -1400, 350, CCRect(40, 0, 17, 50), ccp(48, -0.5f)},
        {"tablet", true, 1024, 768, 195, 31, 100.0f, -3000, 800, CCRect(80, 0, 35, 50), ccp(95, -2)},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice(c.tablet, c.width, c.height);
        HeroSprite* hero = HeroSprite::createWithType(kHeroType1);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->getHeroStatus(), kHeroStatusReady);
        EXPECT_EQ(hero->getGravity(), c.gravity);
        EXPECT_EQ(hero->getJumpSpeed(), c.jumpSpeed);
        EXPECT_TRUE(hero->getHeroRect().equals(c.footBox));
        EXPECT_TRUE(hero->getShadowSprite()->getPosition().equals(c.shadow));
        EXPECT_EQ(hero->getContentSize().width, 60);

        int landing = 0;
        float apex = 0;
        jumpAndLand(hero, c.groundLine, &landing, &apex);
        EXPECT_EQ(landing, c.landingFrame);
        EXPECT_NEAR(apex, c.apex, 2e-3);
        EXPECT_EQ(hero->getHeroStatus(), kHeroStatusJumping);
    }
}

TEST_F(HeroSpriteTest, JumpRequestWhileRisingIsLostWhileFallingIsKept) {
    HeroSprite* hero = HeroSprite::createWithType(kHeroType1);
    hero->setPosition(ccp(100, 95));
    hero->run();
    hero->jump();
    EXPECT_EQ(hero->getVelocity(), 350.f);
    EXPECT_FALSE(hero->getShadowSprite()->isVisible());
    EXPECT_TRUE(hero->getBodySprite()->isFrameDisplayed(
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("Pet_1/jump.png")));

    int frame = 0;
    for (;;) {
        hero->update(kStep);
        ++frame;
        ASSERT_LT(frame, 100);
        // Exact arithmetic gives a velocity of 0 at frame 15; the expected count relies on float
        // rounding leaving it slightly negative there.
        if (hero->getVelocity() < 0) break;
        hero->jump();  // rising (the apex frame too): dropped, no new jump
        EXPECT_FALSE(hero->isShouldJump()) << "frame " << frame;
        EXPECT_EQ(hero->getHeroStatus(), kHeroStatusJumping);
    }
    EXPECT_EQ(frame, 15);  // 350 - 15 x 1400/60 < 0
    const float velocity = hero->getVelocity();
    hero->jump();  // falling: kept for after the landing
    EXPECT_TRUE(hero->isShouldJump());
    // Keeping the request must not disturb the fall in progress: velocity and status stay as they
    // were.
    EXPECT_EQ(hero->getVelocity(), velocity);
    EXPECT_EQ(hero->getHeroStatus(), kHeroStatusJumping);
}

TEST_F(HeroSpriteTest, RunDieAndTheDeadPet) {
    HeroSprite* hero = HeroSprite::createWithType(kHeroType1);
    hero->setPosition(ccp(100, 95));
    hero->run();
    EXPECT_EQ(hero->getHeroStatus(), kHeroStatusRunning);
    EXPECT_TRUE(hero->getShadowSprite()->isVisible());
    EXPECT_EQ(hero->getBodySprite()->numberOfRunningActions(), 1u);
    hero->run();  // already running: no second cycle
    EXPECT_EQ(hero->getBodySprite()->numberOfRunningActions(), 1u);

    // Running: the step does not move the pet.
    hero->update(kStep);
    EXPECT_EQ(hero->getPositionY(), 95.f);

    hero->die();
    EXPECT_EQ(hero->getHeroStatus(), kHeroStatusDead);
    EXPECT_FALSE(hero->getShadowSprite()->isVisible());
    EXPECT_EQ(hero->getBodySprite()->numberOfRunningActions(), 0u);
    // A pet that never jumped falls from rest.
    hero->update(kStep);
    // One frame of gravity from zero velocity gives -23.33, which lowers the pet by about 0.39
    // points in the same step.
    EXPECT_FLOAT_EQ(hero->getVelocity(), -1400.f / 60.f);
    EXPECT_LT(hero->getPositionY(), 95.f);

    const float y = hero->getPositionY();
    const float v = hero->getVelocity();
    // Death is final: neither call may change the status, restart the fall or move the pet.
    hero->jump();
    hero->die();
    EXPECT_EQ(hero->getHeroStatus(), kHeroStatusDead);
    EXPECT_EQ(hero->getVelocity(), v);
    EXPECT_EQ(hero->getPositionY(), y);
}

// A sheet with a single run frame gives no cycle to animate, so run() starts no action. The foot
// box takes its height from this pet's own frame, 40 instead of 50.
TEST_F(HeroSpriteTest, PetTwoUsesItsOwnFramesAndWorksWithoutARunCycle) {
    loadSheet("GameLayer/Pet_2", {{"Pet_2/run_0.png", 70, 40}});
    HeroSprite* hero = HeroSprite::createWithType(kHeroType2);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getHeroType(), kHeroType2);
    EXPECT_EQ(hero->getContentSize().height, 40);
    EXPECT_EQ(hero->getHeroRect().size.height, 40);
    hero->run();
    EXPECT_EQ(hero->getBodySprite()->numberOfRunningActions(), 0u);
    hero->jump();  // no jump frame: keeps its picture
    EXPECT_EQ(hero->getHeroStatus(), kHeroStatusJumping);
}

}  // namespace
