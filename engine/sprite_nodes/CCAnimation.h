#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCSpriteFrame;

// One frame of an animation: a sprite frame shown for a number of delay units, with
// optional user info handed on when the frame is shown.
class CCAnimationFrame : public CCObject {
public:
    CCAnimationFrame() = default;
    ~CCAnimationFrame() override;

    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);
    CCObject* copyWithZone(CCZone* zone) override;

    virtual CCSpriteFrame* getSpriteFrame() { return m_pSpriteFrame; }
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual float getDelayUnits() { return m_fDelayUnits; }
    virtual void setDelayUnits(float delayUnits) { m_fDelayUnits = delayUnits; }
    virtual CCDictionary* getUserInfo() { return m_pUserInfo; }
    virtual void setUserInfo(CCDictionary* userInfo);

private:
    CCSpriteFrame* m_pSpriteFrame = nullptr;
    float m_fDelayUnits = 0.f;
    CCDictionary* m_pUserInfo = nullptr;
};

// A sequence of animation frames, the length of one delay unit in seconds, a loop count
// and whether the sprite shows its previous frame again at the end.
class CCAnimation : public CCObject {
public:
    CCAnimation() = default;
    ~CCAnimation() override;

    static CCAnimation* create();
    // Every frame lasts one unit of the given delay; one loop.
    static CCAnimation* createWithSpriteFrames(CCArray* spriteFrames, float delay = 0.f);
    static CCAnimation* create(CCArray* animationFrames, float delayPerUnit, unsigned int loops = 1);

    bool init();
    bool initWithSpriteFrames(CCArray* spriteFrames, float delay = 0.f);
    bool initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned int loops);

    // Appends a frame of one delay unit.
    void addSpriteFrame(CCSpriteFrame* frame);

    CCObject* copyWithZone(CCZone* zone) override;

    virtual float getTotalDelayUnits() { return m_fTotalDelayUnits; }
    virtual float getDelayPerUnit() { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float delayPerUnit) { m_fDelayPerUnit = delayPerUnit; }
    // Total delay units times seconds per unit.
    virtual float getDuration() { return m_fTotalDelayUnits * m_fDelayPerUnit; }
    virtual CCArray* getFrames() { return m_pFrames; }
    virtual void setFrames(CCArray* frames);
    virtual bool getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }
    virtual unsigned int getLoops() { return m_uLoops; }
    virtual void setLoops(unsigned int loops) { m_uLoops = loops; }

private:
    float m_fTotalDelayUnits = 0.f;
    float m_fDelayPerUnit = 0.f;
    CCArray* m_pFrames = nullptr;
    bool m_bRestoreOriginalFrame = false;
    unsigned int m_uLoops = 0;
};

}  // namespace engine
