/*
 * Checks how AnimationUtil turns numbered sprite frames into an animation: counting starts at 1,
 * stops at the first missing number, and the result is stored in the animation cache under a key
 * made from the name. The fixture supplies loadSheet(), which each test calls first, since the
 * frames are looked up in the shared frame cache. Later calls for the same name are answered from
 * the animation cache.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineExtension/AnimationUtil.h"
#include "engine/cocoa/CCArray.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "support/game_sheet_test.h"

using namespace engine;

namespace {

class AnimationUtilTest : public lftest::GameSheetTest {};

TEST_F(AnimationUtilTest, CollectsNumberedFramesUpToTheFirstGapAndCachesThem) {
    // Frame 0 is in the sheet to show that it is passed over, and 5 to show that nothing after the
    // missing 4 is taken, which leaves 1, 2 and 3.
    loadSheet("Anim/Pets", {{"Pet_1/run_0.png", 4, 4},
                            {"Pet_1/run_1.png", 5, 4},
                            {"Pet_1/run_2.png", 6, 4},
                            {"Pet_1/run_3.png", 7, 4},
                            {"Pet_1/run_5.png", 8, 4},  // after the gap: not taken
                            {"Pet_2/run_01.png", 9, 4},
                            {"Pet_2/run_02.png", 10, 4}});

    CCAnimation* run = AnimationUtil::createAnimationWithFameName("Pet_1/run_", 0.12f, false);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->getFrames()->count(), 3u);
    EXPECT_FLOAT_EQ(run->getDelayPerUnit(), 0.12f);
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    const char* expected[] = {"Pet_1/run_1.png", "Pet_1/run_2.png", "Pet_1/run_3.png"};
    for (unsigned i = 0; i < 3; ++i) {
        auto* frame = static_cast<CCAnimationFrame*>(run->getFrames()->objectAtIndex(i));
        EXPECT_EQ(frame->getSpriteFrame(), cache->spriteFrameByName(expected[i])) << i;
    }
    // The key is the name followed by _animationKey; as the name itself ends in an underscore, two
    // stand in a row.
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("Pet_1/run__animationKey"), run);

    // Cached: the same animation even when the frames have gone since.
    cache->removeSpriteFramesFromFile("Anim/Pets.plist");
    // The new delay of 0.5 has no effect, because the key holds only the name and the stored
    // animation with 0.12 is returned.
    EXPECT_EQ(AnimationUtil::createAnimationWithFameName("Pet_1/run_", 0.5f, false), run);
}

// The first missing number ends the cycle; looking it up is not a fault and says nothing,
// while a sprite asked for by a missing name is reported.
TEST_F(AnimationUtilTest, TheNameAfterTheLastFrameIsProbedQuietly) {
    loadSheet("Anim/Pets", {{"Pet_1/run_1.png", 5, 4}, {"Pet_1/run_2.png", 6, 4}});
    testing::internal::CaptureStdout();
    CCAnimation* run = AnimationUtil::createAnimationWithFameName("Pet_1/run_", 0.12f, false);
    // Ends the capture before the first assertion, so that a failing ASSERT can't leave the output
    // redirected. An empty result shows that looking for frame 3 printed nothing.
    const std::string probed = testing::internal::GetCapturedStdout();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getFrames()->count(), 2u);
    EXPECT_EQ(probed, "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(CCSprite::createWithSpriteFrameName("Pet_1/run_3.png"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: CCSprite::createWithSpriteFrameName(): no sprite frame named Pet_1/run_3.png\n");
}

TEST_F(AnimationUtilTest, TwoDigitNumberingAndMissingFirstFrame) {
    loadSheet("Anim/Pets",
              {{"Pet_2/run_01.png", 9, 4}, {"Pet_2/run_02.png", 10, 4}, {"Pet_3/run_2.png", 4, 4}});

    CCAnimation* twoDigits = AnimationUtil::createAnimationWithFameName("Pet_2/run_", 0.1f, true);
    ASSERT_NE(twoDigits, nullptr);
    EXPECT_EQ(twoDigits->getFrames()->count(), 2u);
    // Asked for single digits this time, yet it gets the two-digit animation, because the
    // numbering style isn't part of the key either.
    EXPECT_EQ(AnimationUtil::createAnimationWithFameName("Pet_2/run_", 0.1f, false), twoDigits);  // by key

    // The sheet has frame 2 but no frame 1, so the search ends before it finds anything. The
    // result is null, and no empty animation is cached that would hide frames loaded later.
    EXPECT_EQ(AnimationUtil::createAnimationWithFameName("Pet_3/run_", 0.1f, false), nullptr);
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("Pet_3/run__animationKey"), nullptr);
}

}  // namespace
