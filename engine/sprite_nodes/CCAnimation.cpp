/*
 * Describes frame animations as reference-counted data: which sprite frames to show, for how many
 * delay units, and how many loops. The create methods run an initialiser and hand back an
 * autoreleased object, so a caller that keeps it must retain it. The initialisers build the frame
 * array and sum the delay units; the duration is that sum times the seconds per unit. Frames can
 * be appended once an initialiser has made the array.
 */
#include "engine/sprite_nodes/CCAnimation.h"

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"

namespace engine {

// CCAnimationFrame ------------------------------------------------------------------------

CCAnimationFrame::~CCAnimationFrame() {
    CC_SAFE_RELEASE(m_pSpriteFrame);
    CC_SAFE_RELEASE(m_pUserInfo);
}

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits,
                                           CCDictionary* userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* spriteFrame) {
    // The new frame is retained before the old one is released: with the same object passed in
    // again, releasing first could destroy it.
    CC_SAFE_RETAIN(spriteFrame);
    CC_SAFE_RELEASE(m_pSpriteFrame);
    m_pSpriteFrame = spriteFrame;
}

void CCAnimationFrame::setUserInfo(CCDictionary* userInfo) {
    CC_SAFE_RETAIN(userInfo);
    CC_SAFE_RELEASE(m_pUserInfo);
    m_pUserInfo = userInfo;
}

CCObject* CCAnimationFrame::copyWithZone(CCZone*) {
    CCAnimationFrame* copy = new CCAnimationFrame();
    // The sprite frame and the user info are copied too, not shared with the original. The
    // initialiser takes its own references, so the two that came from copy() are released below.
    CCSpriteFrame* frame = m_pSpriteFrame ? static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy()) : nullptr;
    CCDictionary* info = m_pUserInfo ? static_cast<CCDictionary*>(m_pUserInfo->copy()) : nullptr;
    copy->initWithSpriteFrame(frame, m_fDelayUnits, info);
    CC_SAFE_RELEASE(frame);
    CC_SAFE_RELEASE(info);
    return copy;
}

// CCAnimation -----------------------------------------------------------------------------

CCAnimation::~CCAnimation() { CC_SAFE_RELEASE(m_pFrames); }

CCAnimation* CCAnimation::create() {
    CCAnimation* animation = new CCAnimation();
    if (!animation->init()) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* spriteFrames, float delay) {
    CCAnimation* animation = new CCAnimation();
    if (!animation->initWithSpriteFrames(spriteFrames, delay)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::create(CCArray* animationFrames, float delayPerUnit, unsigned int loops) {
    CCAnimation* animation = new CCAnimation();
    if (!animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

// A null list still yields an empty frame array, which addSpriteFrame needs to append to.
bool CCAnimation::init() { return initWithSpriteFrames(nullptr, 0.f); }

bool CCAnimation::initWithSpriteFrames(CCArray* spriteFrames, float delay) {
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    m_fTotalDelayUnits = 0.f;
    CCArray* frames = CCArray::create();
    setFrames(frames);
    if (spriteFrames) {
        for (CCObject* object : *spriteFrames) {
            CCSpriteFrame* spriteFrame = dynamic_cast<CCSpriteFrame*>(object);
            // Entries of another type are skipped and add no delay unit. Three sprite frames with
            // a delay of 0.2 make 3 units, so a duration of 0.6 seconds.
            if (!spriteFrame) continue;
            CCAnimationFrame* frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(spriteFrame, 1.f, nullptr);
            m_pFrames->addObject(frame);
            frame->release();
            m_fTotalDelayUnits += 1.f;
        }
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned int loops) {
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;
    // A new array holding the same frame objects (an array copy would copy the frames).
    CCArray* frames = CCArray::createWithCapacity(animationFrames ? animationFrames->count() : 0);
    if (animationFrames) frames->addObjectsFromArray(animationFrames);
    setFrames(frames);
    m_fTotalDelayUnits = 0.f;
    // The entries are cast unchecked, so the array must hold CCAnimationFrame objects. Frames of
    // 1, 2 and 1 units at 0.1 seconds per unit add up to 4 units and 0.4 seconds.
    for (CCObject* object : *m_pFrames) {
        m_fTotalDelayUnits += static_cast<CCAnimationFrame*>(object)->getDelayUnits();
    }
    return true;
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* spriteFrame) {
    if (!spriteFrame) return;
    CCAnimationFrame* frame = new CCAnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, 1.f, nullptr);
    m_pFrames->addObject(frame);
    frame->release();
    m_fTotalDelayUnits += 1.f;
}

void CCAnimation::setFrames(CCArray* frames) {
    CC_SAFE_RETAIN(frames);
    CC_SAFE_RELEASE(m_pFrames);
    m_pFrames = frames;
}

CCObject* CCAnimation::copyWithZone(CCZone*) {
    CCAnimation* copy = new CCAnimation();
    // The copy gets its own array but shares the frame objects: a frame appended to one animation
    // is absent from the other, while a changed sprite frame in a shared entry shows in both.
    copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

}  // namespace engine
