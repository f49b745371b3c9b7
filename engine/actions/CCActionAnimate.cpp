/*
 * Turns the progress of an interval action into frame changes on a sprite. Initialising sets the
 * duration to one loop's length times the loop count and works out where in a loop each frame
 * begins. Updates then walk those starts with a cursor that moves forward within a loop and
 * returns to 0 when a new loop begins. Starting resets the cursor and the loop count and, if the
 * animation asks for it, keeps the sprite's current frame for stop to put back.
 */
#include "engine/actions/CCActionAnimate.h"

#include <cmath>

#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"

namespace engine {

CCAnimate::~CCAnimate() {
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate* CCAnimate::create(CCAnimation* animation) {
    CCAnimate* animate = new CCAnimate();
    if (!animate->initWithAnimation(animation)) {
        delete animate;
        return nullptr;
    }
    animate->autorelease();
    return animate;
}

bool CCAnimate::initWithAnimation(CCAnimation* animation) {
    if (!animation) return false;
    const float singleDuration = animation->getDuration();
    if (!CCActionInterval::initWithDuration(singleDuration * animation->getLoops())) return false;

    m_nNextFrame = 0;
    setAnimation(animation);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    m_uExecutedLoops = 0;

    CCArray* frames = animation->getFrames();
    const unsigned int count = frames ? frames->count() : 0;
    m_splitTimes.assign(count, 0.f);

    const float totalUnits = animation->getTotalDelayUnits();
    // Frames of no length (all delays 0) all start at once, so the last one shows.
    if (totalUnits > 0.f && singleDuration > 0.f) {
        const float unit = singleDuration / totalUnits;
        float accumulated = 0.f;
        for (unsigned int i = 0; i < count; ++i) {
            CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            // A frame starts where the delays before it end, as a fraction of one loop. With
            // delays of 1, 2 and 1 units and a loop of 2 seconds, a unit is 0.5 seconds and the
            // starts are 0, 0.25 and 0.75.
            m_splitTimes[i] = accumulated * unit / singleDuration;
            accumulated += frame->getDelayUnits();
        }
    }
    return true;
}

void CCAnimate::setAnimation(CCAnimation* animation) {
    // Retaining first keeps the animation alive when the same one is set again.
    CC_SAFE_RETAIN(animation);
    CC_SAFE_RELEASE(m_pAnimation);
    m_pAnimation = animation;
}

void CCAnimate::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // A restart drops the frame kept from an earlier run, so stop restores what the sprite showed
    // at the latest start.
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    CCSprite* sprite = dynamic_cast<CCSprite*>(target);
    if (sprite && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        m_pOrigFrame->retain();
    }
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

void CCAnimate::stop() {
    // The frame has to go back before the base stop, because CCAction::stop sets the target to
    // null.
    if (m_pAnimation->getRestoreOriginalFrame() && m_pTarget && m_pOrigFrame) {
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget)) sprite->setDisplayFrame(m_pOrigFrame);
    }
    CCActionInterval::stop();
}

void CCAnimate::update(float t) {
    // The cast also gives null for a null target, so after stop, or on a node that is not a
    // sprite, nothing is shown.
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    if (!sprite) return;

    // Easings such as back in and back out run progress past 0 and 1; the animation only
    // has frames between.
    if (!(t > 0.f)) t = 0.f;
    if (t > 1.f) t = 1.f;

    const unsigned int loops = m_pAnimation->getLoops();
    // Scales progress to loops and keeps the fraction: with 3 loops, 0.5 becomes 1.5, which is
    // loop 1 at 0.5. Exactly 1 skips this, since fmod would wrap it to 0 and the frames left in
    // the last loop would not be reached.
    if (t < 1.f) {
        t *= static_cast<float>(loops);
        unsigned int loopNumber = static_cast<unsigned int>(t);
        if (loops > 0 && loopNumber >= loops) loopNumber = loops - 1;
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            m_uExecutedLoops++;
        }
        t = std::fmod(t, 1.f);
    }

    CCArray* frames = m_pAnimation->getFrames();
    const int count = frames ? static_cast<int>(frames->count()) : 0;
    const int splits = static_cast<int>(m_splitTimes.size());
    // The starts date from initWithAnimation while the frames are read afresh from the animation,
    // so the walk is bounded by both counts. A long step can pass several starts; their frames are
    // set in turn and the last one stays.
    for (int i = m_nNextFrame; i < count && i < splits; ++i) {
        if (m_splitTimes[i] <= t) {
            CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            sprite->setDisplayFrame(frame->getSpriteFrame());
            m_nNextFrame = i + 1;
        } else {
            break;
        }
    }
}

CCActionInterval* CCAnimate::reverse() {
    CCArray* frames = m_pAnimation->getFrames();
    CCArray* reversed = CCArray::createWithCapacity(frames ? frames->count() : 0);
    if (frames) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH_REVERSE(frames, object) {
            CCObject* copy = object->copy();
            // The array holds its own reference, so the one that came with the copy is given up.
            reversed->addObject(copy);
            copy->release();
        }
    }
    CCAnimation* animation =
        CCAnimation::create(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    animation->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return CCAnimate::create(animation);
}

CCObject* CCAnimate::copyWithZone(CCZone* zone) {
    CCZone local;
    CCAnimate* copy = ccBeginCopy<CCAnimate>(zone, local);
    CCActionInterval::copyWithZone(zone);
    CCAnimation* animation = static_cast<CCAnimation*>(m_pAnimation->copy());
    // Works out the copy's duration and frame starts again and retains the animation, which is why
    // the local reference can be released next.
    copy->initWithAnimation(animation);
    animation->release();
    return copy;
}

}  // namespace engine
