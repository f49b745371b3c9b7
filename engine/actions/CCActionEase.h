#pragma once

#include "engine/actions/CCActionInterval.h"

namespace engine {

// Runs an inner action over its own duration with a re-mapped progress. The easing action
// owns the time; the inner action is driven through update alone.
class CCActionEase : public CCActionInterval {
public:
    ~CCActionEase() override;

    static CCActionEase* create(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);

    virtual CCActionInterval* getInnerAction() { return m_pInner; }

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    // Fills copy (a fresh instance of the kind) with a copy of the inner action.
    CCObject* copyKind(CCActionEase* copy);

    CCActionInterval* m_pInner = nullptr;
};

#define CC_DECLARE_EASE(Kind)                          \
    class Kind : public CCActionEase {                 \
    public:                                            \
        static Kind* create(CCActionInterval* action); \
        void update(float t) override;                 \
        CCActionInterval* reverse() override;          \
        CCObject* copyWithZone(CCZone* zone) override; \
    }

// 0 at 0, 1 at 1, 2^(10(t-1)) - 0.001 between.
CC_DECLARE_EASE(CCEaseExponentialIn);
// 1 - 2^(-10t), exactly 1 at 1.
CC_DECLARE_EASE(CCEaseExponentialOut);
CC_DECLARE_EASE(CCEaseSineIn);
CC_DECLARE_EASE(CCEaseSineOut);
CC_DECLARE_EASE(CCEaseSineInOut);
// Dips to about -0.1 before rising to 1.
CC_DECLARE_EASE(CCEaseBackIn);
// Rises to about 1.1 before settling at 1.
CC_DECLARE_EASE(CCEaseBackOut);

#undef CC_DECLARE_EASE

}  // namespace engine
