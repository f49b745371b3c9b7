/*
 * Gives actions their neutral defaults: a bare action counts as done at once, and stepping or
 * updating it changes nothing.
 */
#include "engine/actions/CCAction.h"

namespace engine {

CCAction* CCAction::create() {
    CCAction* action = new CCAction();
    action->autorelease();
    return action;
}

bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode* target) {
    m_pOriginalTarget = target;
    m_pTarget = target;
}

void CCAction::stop() { m_pTarget = nullptr; }

void CCAction::step(float dt) { (void)dt; }

void CCAction::update(float t) { (void)t; }

CCObject* CCAction::copyWithZone(CCZone* zone) {
    CCZone local;
    CCAction* copy = ccBeginCopy<CCAction>(zone, local);
    // The targets are left out, so a fresh copy drives no node until it is started.
    copy->m_nTag = m_nTag;
    return copy;
}

CCFiniteTimeAction* CCFiniteTimeAction::reverse() { return nullptr; }

}  // namespace engine
