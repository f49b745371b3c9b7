/*
 * Implements actions that finish in a single step: showing, hiding or placing a node, or calling a
 * member function of an object. The base step calls update with 1, and each kind puts its effect
 * in update and ignores the progress value. The node kinds act on the target given at start and do
 * nothing without one. The callback instead uses an object of its own, separate from the node the
 * action runs on.
 */
#include "engine/actions/CCActionInstant.h"

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

// ---------------------------------------------------------------- CCActionInstant

bool CCActionInstant::isDone() { return true; }

void CCActionInstant::step(float dt) {
    (void)dt;
    // The call is virtual, so it reaches the update of the actual kind; the base version does
    // nothing.
    update(1);
}

void CCActionInstant::update(float t) { (void)t; }

CCFiniteTimeAction* CCActionInstant::reverse() {
    // A kind that does not override this repeats its effect when reversed: a reversed CCPlace sets
    // the same position again, and a reversed CCCallFunc makes the same call.
    return static_cast<CCFiniteTimeAction*>(copy()->autorelease());
}

CCObject* CCActionInstant::copyWithZone(CCZone* zone) {
    CCZone local;
    CCActionInstant* copy = ccBeginCopy<CCActionInstant>(zone, local);
    // ccBeginCopy has pointed zone at this copy, so the base fills in the same object instead of
    // making another.
    CCFiniteTimeAction::copyWithZone(zone);
    return copy;
}

// ---------------------------------------------------------------- CCShow, CCHide

CCShow* CCShow::create() {
    CCShow* action = new CCShow();
    action->autorelease();
    return action;
}

void CCShow::update(float t) {
    (void)t;
    if (m_pTarget) m_pTarget->setVisible(true);
}

// The opposite action, not an undo: it hides the node even if the node was already visible before
// the show.
CCFiniteTimeAction* CCShow::reverse() { return CCHide::create(); }

CCObject* CCShow::copyWithZone(CCZone* zone) {
    CCZone local;
    CCShow* copy = ccBeginCopy<CCShow>(zone, local);
    CCActionInstant::copyWithZone(zone);
    return copy;
}

CCHide* CCHide::create() {
    CCHide* action = new CCHide();
    action->autorelease();
    return action;
}

void CCHide::update(float t) {
    (void)t;
    if (m_pTarget) m_pTarget->setVisible(false);
}

CCFiniteTimeAction* CCHide::reverse() { return CCShow::create(); }

CCObject* CCHide::copyWithZone(CCZone* zone) {
    CCZone local;
    CCHide* copy = ccBeginCopy<CCHide>(zone, local);
    CCActionInstant::copyWithZone(zone);
    return copy;
}

// ---------------------------------------------------------------- CCPlace

CCPlace* CCPlace::create(const CCPoint& position) {
    CCPlace* action = new CCPlace();
    if (!action->initWithPosition(position)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CCPlace::initWithPosition(const CCPoint& position) {
    m_tPosition = position;
    return true;
}

void CCPlace::update(float t) {
    (void)t;
    if (m_pTarget) m_pTarget->setPosition(m_tPosition);
}

CCObject* CCPlace::copyWithZone(CCZone* zone) {
    CCZone local;
    CCPlace* copy = ccBeginCopy<CCPlace>(zone, local);
    CCActionInstant::copyWithZone(zone);
    copy->initWithPosition(m_tPosition);
    return copy;
}

// ---------------------------------------------------------------- CCCallFunc

CCCallFunc::~CCCallFunc() { CC_SAFE_RELEASE(m_pSelectorTarget); }

CCCallFunc* CCCallFunc::create(CCObject* selectorTarget, SEL_CallFunc selector) {
    CCCallFunc* action = new CCCallFunc();
    if (!action->initWithTarget(selectorTarget)) {
        action->release();
        return nullptr;
    }
    // Set apart from initWithTarget, which takes only the object; until then execute does nothing.
    action->m_pCallFunc = selector;
    action->autorelease();
    return action;
}

bool CCCallFunc::initWithTarget(CCObject* selectorTarget) {
    setTargetCallback(selectorTarget);
    return true;
}

void CCCallFunc::setTargetCallback(CCObject* selectorTarget) {
    if (selectorTarget == m_pSelectorTarget) return;
    // The new object is retained first, since releasing the old one could destroy it and whatever
    // only it was holding.
    CC_SAFE_RETAIN(selectorTarget);
    CC_SAFE_RELEASE(m_pSelectorTarget);
    m_pSelectorTarget = selectorTarget;
}

void CCCallFunc::update(float t) {
    (void)t;
    execute();
}

void CCCallFunc::execute() {
    // With no function or no object the action still completes, just without a call.
    if (m_pCallFunc && m_pSelectorTarget) (m_pSelectorTarget->*m_pCallFunc)();
}

CCObject* CCCallFunc::copyWithZone(CCZone* zone) {
    CCZone local;
    CCCallFunc* copy = ccBeginCopy<CCCallFunc>(zone, local);
    CCActionInstant::copyWithZone(zone);
    // The object itself is shared, not copied: the copy takes its own reference and calls the same
    // instance.
    copy->initWithTarget(m_pSelectorTarget);
    copy->m_pCallFunc = m_pCallFunc;
    return copy;
}

}  // namespace engine
