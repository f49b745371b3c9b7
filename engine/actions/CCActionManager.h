#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCAction;
class CCNode;
struct _hashElement;

// Owns the running actions and steps them once per frame, target by target in the order
// the targets got their first action. Actions may add or remove actions (their own, others',
// whole targets') from inside their step: nothing is destroyed while it is being stepped.
class CCActionManager : public CCObject {
public:
    CCActionManager() = default;
    ~CCActionManager() override;

    // Appends the action to the target's list (retaining both) and starts it. A target that
    // already has actions keeps its own paused state.
    void addAction(CCAction* action, CCNode* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(CCObject* target);
    void removeAction(CCAction* action);
    void removeActionByTag(int tag, CCObject* target);

    CCAction* getActionByTag(int tag, CCObject* target);
    unsigned int numberOfRunningActionsInTarget(CCObject* target);

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

    // One frame.
    void update(float dt) override;

private:
    void removeActionAtIndex(unsigned int index, _hashElement* element);
    _hashElement* newHashElement();
    void deleteHashElement(_hashElement* element);
    void actionAllocWithHashElement(_hashElement* element);

    _hashElement* m_pTargets = nullptr;
    _hashElement* m_pCurrentTarget = nullptr;
    bool m_bCurrentTargetSalvaged = false;
    _hashElement* m_pSpareElements = nullptr;
    unsigned int m_uSpareElementCount = 0;
};

}  // namespace engine
