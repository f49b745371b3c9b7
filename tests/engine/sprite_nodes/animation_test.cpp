/*
 * Plays sprite animations and checks which frame the sprite shows at given moments. The fixture
 * makes one texture, five frames with different rectangles and a sprite that starts on none of
 * them; shown() turns the sprite's state back into a frame index. Tests build a CCAnimation from
 * these frames, wrap it in a CCAnimate, start it on the sprite and then drive it by update() with
 * a progress value or step() with a time. Starting must come first, since it gives the action its
 * target. Objects from create functions are autoreleased, while those from new or copy() are
 * released by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CCActionAnimate.h"
#include "engine/actions/CCActionEase.h"
#include "engine/cocoa/CCArray.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "sprite_test_util.h"

using namespace engine;

namespace {

class AnimationTest : public sprite_test::SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        // The pixels do not matter, because frames are told apart by their rectangles and not by
        // what they show.
        std::vector<unsigned char> zeros(64 * 64 * 4, 0);
        texture = new CCTexture2D();
        ASSERT_TRUE(
            texture->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 64, CCSize(64, 64)));
        for (int i = 0; i < 5; ++i) {
            CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(texture, CCRect(i * 8.f, 0, 8, 8));
            // The vector holds plain pointers, so each frame needs a reference of its own to
            // outlast the autorelease pool. TearDown gives these back.
            frame->retain();
            frames.push_back(frame);
        }
        // This rectangle matches none of the frames, so shown() gives -1 until a test sets one.
        sprite = CCSprite::createWithTexture(texture, CCRect(0, 40, 4, 4));
        sprite->retain();
    }
    void TearDown() override {
        for (CCSpriteFrame* frame : frames) frame->release();
        sprite->release();
        texture->release();
        SpriteGLTest::TearDown();
    }

    // n may be at most 5, the number of frames the fixture makes.
    CCArray* spriteFrames(int n) {
        CCArray* array = CCArray::create();
        for (int i = 0; i < n; ++i) array->addObject(frames[i]);
        return array;
    }

    // Gives frame i a length of units[i] delay units, so at most five lengths may be passed.
    CCArray* animationFrames(const std::vector<float>& units) {
        CCArray* array = CCArray::create();
        for (size_t i = 0; i < units.size(); ++i) {
            CCAnimationFrame* frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(frames[i], units[i], nullptr);
            array->addObject(frame);
            // The array holds its own reference, so the one from new is dropped here.
            frame->release();
        }
        return array;
    }

    // Index of the frame the sprite shows, -1 for none of them.
    int shown() {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (sprite->isFrameDisplayed(frames[i])) return static_cast<int>(i);
        }
        return -1;
    }

    CCTexture2D* texture = nullptr;
    std::vector<CCSpriteFrame*> frames;
    CCSprite* sprite = nullptr;
};

}  // namespace

TEST_F(AnimationTest, DurationsLoopsAndCopies) {
    CCAnimation* five = CCAnimation::createWithSpriteFrames(spriteFrames(5), 0.1f);
    EXPECT_FLOAT_EQ(five->getTotalDelayUnits(), 5);
    EXPECT_FLOAT_EQ(five->getDuration(), 0.5f);
    EXPECT_EQ(five->getLoops(), 1u);
    EXPECT_FALSE(five->getRestoreOriginalFrame());

    CCAnimation* units = CCAnimation::create(animationFrames({1, 2, 1}), 0.05f, 1);
    // The lengths add up to 1 + 2 + 1 = 4 units, and 4 * 0.05 = 0.2 seconds.
    EXPECT_FLOAT_EQ(units->getDuration(), 0.2f);

    units->setRestoreOriginalFrame(true);
    CCAnimation* copy = static_cast<CCAnimation*>(units->copy());
    // The copy has its own array, but the array holds the same frame objects, so changing a frame
    // through one animation shows in the other.
    EXPECT_NE(copy->getFrames(), units->getFrames());
    EXPECT_EQ(copy->getFrames()->objectAtIndex(1), units->getFrames()->objectAtIndex(1));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    copy->release();

    // A copied animation frame has its own sprite frame of the same values.
    CCAnimationFrame* original = static_cast<CCAnimationFrame*>(units->getFrames()->objectAtIndex(0));
    CCAnimationFrame* frameCopy = static_cast<CCAnimationFrame*>(original->copy());
    EXPECT_NE(frameCopy->getSpriteFrame(), original->getSpriteFrame());
    EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(original->getSpriteFrame()->getRect()));
    frameCopy->release();
}

TEST_F(AnimationTest, CacheReplacesByName) {
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    CCAnimation* first = CCAnimation::createWithSpriteFrames(spriteFrames(2), 0.1f);
    first->retain();
    // Creation leaves references of its own, so later counts are compared with this starting value
    // and not with a fixed number.
    const unsigned int held = first->retainCount();
    cache->addAnimation(first, "run");
    EXPECT_EQ(cache->animationByName("run"), first);
    EXPECT_EQ(first->retainCount(), held + 1);
    CCAnimation* second = CCAnimation::createWithSpriteFrames(spriteFrames(3), 0.1f);
    cache->addAnimation(second, "run");
    EXPECT_EQ(cache->animationByName("run"), second);
    // Replacing the entry gives back the reference the cache held on the old animation.
    EXPECT_EQ(first->retainCount(), held);
    first->release();
    EXPECT_EQ(cache->animationByName("jump"), nullptr);

    sprite->setDisplayFrameWithAnimationName("run", 2);
    EXPECT_EQ(shown(), 2);
    // An unknown name and an index past the three frames of "run" both leave the sprite on the
    // frame it had.
    sprite->setDisplayFrameWithAnimationName("nothing", 0);
    sprite->setDisplayFrameWithAnimationName("run", 7);
    EXPECT_EQ(shown(), 2);
}

TEST_F(AnimationTest, AnimateShowsFramesAtTheirSplitTimes) {
    CCAnimation* animation = CCAnimation::create(animationFrames({1, 1, 2}), 0.1f, 1);
    CCAnimate* animate = CCAnimate::create(animation);
    // Each split time is the units before a frame divided by the total: 0 / 4, 1 / 4 and 2 / 4.
    // These are exact in binary, so the vectors can be compared without a tolerance.
    ASSERT_EQ(animate->getSplitTimes(), (std::vector<float>{0.f, 0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);

    animate->startWithTarget(sprite);
    const struct {
        float t;
        int frame;
    } steps[] = {{0.f, 0}, {0.2f, 0}, {0.25f, 1}, {0.49f, 1}, {0.5f, 2}, {1.f, 2}};
    for (const auto& step : steps) {
        animate->update(step.t);
        EXPECT_EQ(shown(), step.frame) << "t = " << step.t;
    }

    // Two loops restart at the first frame halfway through.
    CCAnimation* twice = CCAnimation::create(animationFrames({1, 1}), 0.1f, 2);
    CCAnimate* looping = CCAnimate::create(twice);
    EXPECT_FLOAT_EQ(looping->getDuration(), 0.4f);
    looping->startWithTarget(sprite);
    // Progress is multiplied by the two loops and the fraction picks the frame. 0.3 becomes 0.6,
    // past the split at 0.5; 0.55 becomes 1.1, so 0.1 into the second loop; 0.8 becomes 1.6, so
    // 0.6 into it.
    looping->update(0.3f);
    EXPECT_EQ(shown(), 1);
    looping->update(0.55f);
    EXPECT_EQ(shown(), 0);
    looping->update(0.8f);
    EXPECT_EQ(shown(), 1);
}

// Back easing drives progress below 0 and above 1: the frame stays one of the animation's.
TEST_F(AnimationTest, ProgressOutsideTheUnitRangeIsClamped) {
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(spriteFrames(4), 0.25f);
    animation->setLoops(3);
    CCAnimate* animate = CCAnimate::create(animation);
    animate->startWithTarget(sprite);
    // With three loops, 1e9 scales to 3e9, beyond a 32-bit int, so the large values also exercise
    // the conversion to a loop number.
    for (float t : {-0.3f, -1e9f, 1.4f, 1e9f, 0.5f, -0.01f}) {
        animate->update(t);
        EXPECT_GE(shown(), 0) << "t = " << t;
    }
    animate->update(1.2f);
    EXPECT_EQ(shown(), 3);

    // Each easing gets its own CCAnimate, because an action keeps its own target and progress; the
    // animation itself can be shared. The casts give the list a single element type.
    for (CCActionInterval* eased :
         {static_cast<CCActionInterval*>(CCEaseBackIn::create(CCAnimate::create(animation))),
          static_cast<CCActionInterval*>(CCEaseBackOut::create(CCAnimate::create(animation)))}) {
        eased->startWithTarget(sprite);
        for (int i = 0; i <= 20; ++i) {
            eased->update(i / 20.f);
            EXPECT_GE(shown(), 0);
        }
        // The last pass runs with progress 1, where both curves end at 1, so the final frame must
        // show.
        EXPECT_EQ(shown(), 3);
    }
}

// Frames without length all start at once: the last one shows, not none.
TEST_F(AnimationTest, ZeroLengthAnimationShowsItsLastFrame) {
    // No units at all leaves a total of 0, so start times cannot come from dividing by it.
    CCAnimation* zeroUnits = CCAnimation::create(animationFrames({0, 0, 0}), 0.1f, 1);
    CCAnimate* animate = CCAnimate::create(zeroUnits);
    animate->startWithTarget(sprite);
    animate->step(0.f);
    EXPECT_EQ(shown(), 2);

    // Here the frames do have units, one each, but the delay of 0 makes the whole duration 0. The
    // start times still differ, so only reaching full progress brings up the last frame.
    CCAnimation* zeroDelay = CCAnimation::createWithSpriteFrames(spriteFrames(3), 0.f);
    CCAnimate* instant = CCAnimate::create(zeroDelay);
    instant->startWithTarget(sprite);
    instant->step(0.f);
    instant->step(0.016f);
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(instant->isDone());
}

// With the restore flag the sprite shows its previous frame again when the action stops;
// the reverse plays copies of the frames backwards.
TEST_F(AnimationTest, RestoreAndReverse) {
    // frames[4] is not part of the animation below, so seeing it after stop() can only mean it was
    // restored. It has to be set before the action starts.
    sprite->setDisplayFrame(frames[4]);
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(spriteFrames(3), 0.1f);
    animation->setRestoreOriginalFrame(true);
    CCAnimate* animate = CCAnimate::create(animation);
    animate->startWithTarget(sprite);
    // Three equal frames start at 0, 1/3 and 2/3, so 0.9 falls in the last one.
    animate->update(0.9f);
    EXPECT_EQ(shown(), 2);
    animate->stop();
    EXPECT_EQ(shown(), 4);

    CCAnimate* reversed = static_cast<CCAnimate*>(animate->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_TRUE(reversed->getAnimation()->getRestoreOriginalFrame());
    reversed->startWithTarget(sprite);
    reversed->update(0.f);
    EXPECT_EQ(shown(), 2);
    // In reverse the last third belongs to the original first frame, so the indices run 2, 1, 0.
    reversed->update(0.99f);
    EXPECT_EQ(shown(), 0);

    CCAnimate* copy = static_cast<CCAnimate*>(animate->copy());
    EXPECT_FLOAT_EQ(copy->getDuration(), animate->getDuration());
    // Copying the action copies its animation as well, so changes to one animation's settings do
    // not reach the other.
    EXPECT_NE(copy->getAnimation(), animate->getAnimation());
    copy->release();
}
