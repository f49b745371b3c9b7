/*
 * Bends the progress that an inner action receives: the base class passes t through unchanged, and
 * each kind's update feeds a curve of t to the inner action. The inner action is retained and
 * lends its duration to the easing. Start and stop are passed on to it, so it holds the same
 * target while the easing runs. Reversing reverses the inner action and wraps it in the mirrored
 * curve, so an in becomes an out and the reverse, while the in-out and plain kinds stay as they
 * are.
 */
#include "engine/actions/CCActionEase.h"

#include <cmath>

#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kBackOvershoot = 1.70158f;

template <class Kind>
Kind* createEase(CCActionInterval* action) {
    Kind* ease = new Kind();
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

}  // namespace

CCActionEase::~CCActionEase() { CC_SAFE_RELEASE(m_pInner); }

CCActionEase* CCActionEase::create(CCActionInterval* action) { return createEase<CCActionEase>(action); }

bool CCActionEase::initWithAction(CCActionInterval* action) {
    CC_REFUSE_UNLESS(action != nullptr, "CCActionEase::initWithAction", "inner action must be non-null",
                     false);
    if (!initWithDuration(action->getDuration())) return false;
    // The new action is retained before the old one is released, so passing the current inner
    // action again does not destroy it.
    action->retain();
    CC_SAFE_RELEASE(m_pInner);
    m_pInner = action;
    return true;
}

void CCActionEase::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // The base call comes first because it sets the m_pTarget handed on here.
    m_pInner->startWithTarget(m_pTarget);
}

void CCActionEase::stop() {
    m_pInner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float t) { m_pInner->update(t); }

// If the inner action has no reverse, initWithAction refuses the null and the result is null as
// well.
CCActionInterval* CCActionEase::reverse() { return create(m_pInner->reverse()); }

CCObject* CCActionEase::copyWithZone(CCZone* zone) {
    CCZone local;
    CCActionEase* copy = ccBeginCopy<CCActionEase>(zone, local);
    CCActionInterval::copyWithZone(zone);
    return copyKind(copy);
}

CCObject* CCActionEase::copyKind(CCActionEase* copy) {
    CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInner->copy());
    // Sets the copy's duration from the inner action and retains that action, so a kind needs no
    // base copy for either.
    copy->initWithAction(inner);
    inner->release();
    return copy;
}

// The kinds copy without their bases, so a copy's tag stays unset.
#define CC_EASE_COMMON(Kind)                                                                             \
    Kind* Kind::create(CCActionInterval* action) { return createEase<Kind>(action); }                    \
    CCObject* Kind::copyWithZone(CCZone* zone) {                                                         \
        Kind* copy = zone && zone->m_pCopyObject ? static_cast<Kind*>(zone->m_pCopyObject) : new Kind(); \
        return copyKind(copy);                                                                           \
    }

CC_EASE_COMMON(CCEaseExponentialIn)
CC_EASE_COMMON(CCEaseExponentialOut)
CC_EASE_COMMON(CCEaseSineIn)
CC_EASE_COMMON(CCEaseSineOut)
CC_EASE_COMMON(CCEaseSineInOut)
CC_EASE_COMMON(CCEaseBackIn)
CC_EASE_COMMON(CCEaseBackOut)

#undef CC_EASE_COMMON

void CCEaseExponentialIn::update(float t) {
    // The curve itself stops 0.001 short of 1; the end must land exactly.
    float f;
    // At 0 the formula would give 2^-10 - 0.001, slightly below 0, so both ends are set by hand.
    // Halfway it gives 2^-5 - 0.001, about 0.03.
    if (t == 0.0f) {
        f = 0.0f;
    } else if (t == 1.0f) {
        f = 1.0f;
    } else {
        f = std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
    }
    m_pInner->update(f);
}

CCActionInterval* CCEaseExponentialIn::reverse() { return CCEaseExponentialOut::create(m_pInner->reverse()); }

void CCEaseExponentialOut::update(float t) {
    // Only the end needs a special case: the formula gives exactly 0 at 0, but about 0.999 at 1.
    // Halfway it is already at 0.96875.
    m_pInner->update(t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t));
}

CCActionInterval* CCEaseExponentialOut::reverse() { return CCEaseExponentialIn::create(m_pInner->reverse()); }

// A slow start: t = 0.5 gives about 0.29, where the out curve gives about 0.71.
void CCEaseSineIn::update(float t) { m_pInner->update(1.0f - std::cos(t * kHalfPi)); }

CCActionInterval* CCEaseSineIn::reverse() { return CCEaseSineOut::create(m_pInner->reverse()); }

void CCEaseSineOut::update(float t) { m_pInner->update(std::sin(t * kHalfPi)); }

CCActionInterval* CCEaseSineOut::reverse() { return CCEaseSineIn::create(m_pInner->reverse()); }

// Slow at both ends: 0.25 gives about 0.15, 0.5 gives 0.5 and 0.75 gives about 0.85. The curve is
// its own mirror, which is why reverse keeps the kind.
void CCEaseSineInOut::update(float t) { m_pInner->update(-0.5f * (std::cos(kPi * t) - 1.0f)); }

CCActionInterval* CCEaseSineInOut::reverse() { return CCEaseSineInOut::create(m_pInner->reverse()); }

void CCEaseBackIn::update(float t) {
    // Negative until t reaches about 0.63 (1.70158 / 2.70158); t = 0.5 gives about -0.088. The
    // inner action must therefore accept progress outside 0 to 1.
    m_pInner->update(t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot));
}

CCActionInterval* CCEaseBackIn::reverse() { return CCEaseBackOut::create(m_pInner->reverse()); }

void CCEaseBackOut::update(float t) {
    const float u = t - 1.0f;
    // The back in curve turned about its middle: t = 0.5 makes u = -0.5 and gives about 1.088, as
    // far above 1 as the other is below 0.
    m_pInner->update(u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f);
}

CCActionInterval* CCEaseBackOut::reverse() { return CCEaseBackIn::create(m_pInner->reverse()); }

}  // namespace engine
