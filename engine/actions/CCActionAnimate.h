#pragma once

#include <vector>

#include "engine/actions/CCActionInterval.h"

namespace engine {

class CCAnimation;
class CCSpriteFrame;

// Plays an animation on a sprite: each frame is shown from its start within the loop on.
class CCAnimate : public CCActionInterval {
public:
    CCAnimate() = default;
    ~CCAnimate() override;

    static CCAnimate* create(CCAnimation* animation);
    bool initWithAnimation(CCAnimation* animation);

    virtual CCAnimation* getAnimation() { return m_pAnimation; }
    virtual void setAnimation(CCAnimation* animation);

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

    // Start of each frame within one loop, 0 to below 1.
    const std::vector<float>& getSplitTimes() const { return m_splitTimes; }

protected:
    CCAnimation* m_pAnimation = nullptr;
    std::vector<float> m_splitTimes;
    int m_nNextFrame = 0;
    CCSpriteFrame* m_pOrigFrame = nullptr;
    unsigned int m_uExecutedLoops = 0;
};

}  // namespace engine
