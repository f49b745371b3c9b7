/*
 * Turns elapsed time into progress and progress into changes on a node. The base step adds up
 * time, scales it to 0..1 and calls the virtual update, where the movers, scalers, rotators and
 * fades set a property from values they read in startWithTarget; so a start must come before the
 * first update. Sequence and spawn drive their two inner actions through start, update and stop,
 * while the endless repeat steps its inner action instead. The create functions return
 * autoreleased objects, composites retain what they hold, and copies get inner actions of their
 * own.
 */
#include "engine/actions/CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

// Opacity for a progress that easing may push outside 0..1.
GLubyte clampOpacity(float value) {
    // Written as a negated comparison so that NaN also gives 0; casting NaN or a value outside the
    // byte's range would be undefined. In range, the fraction is cut off: 127.5 becomes 127.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<GLubyte>(value);
}

// The cast is checked at run time, so a node without the protocol gives null and the fades simply
// skip it.
CCRGBAProtocol* rgbaOf(CCNode* node) { return node ? dynamic_cast<CCRGBAProtocol*>(node) : nullptr; }

// Copies an inner action for a composed copy: the copy takes its own reference.
template <class T>
T* copyOf(T* action) {
    // The caller owns the returned copy and has to release it once a composite has retained it.
    return static_cast<T*>(action->copy());
}

// Folds a null-ended list into nested pairs, left to right; a lone action is paired with a
// zero-length filler so the result is always a pair.
template <class Pair>
Pair* pairUp(CCFiniteTimeAction* first, va_list args) {
    if (!first) return nullptr;
    CCFiniteTimeAction* prev = first;
    bool single = true;
    // The list must end with a null pointer, or va_arg reads past the arguments. A, B, C becomes
    // ((A, B), C): with 1, 2 and 3 seconds the outer pair splits at 3/6 and the inner one at 1/3.
    while (CCFiniteTimeAction* next = va_arg(args, CCFiniteTimeAction*)) {
        prev = Pair::createWithTwoActions(prev, next);
        single = false;
    }
    if (single) prev = Pair::createWithTwoActions(prev, ExtraAction::create());
    // The cast holds because prev is by now always a pair made above, even for a lone first
    // action.
    return static_cast<Pair*>(prev);
}

// Gives a pair's copy copies of its two inner actions.
template <class Pair>
void initWithCopies(Pair* copy, CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CCFiniteTimeAction* oneCopy = copyOf(one);
    CCFiniteTimeAction* twoCopy = copyOf(two);
    // The pair retains both copies here, so the releases below leave it as their only owner.
    copy->initWithTwoActions(oneCopy, twoCopy);
    oneCopy->release();
    twoCopy->release();
}

}  // namespace

// ---------------------------------------------------------------- CCActionInterval

CCActionInterval* CCActionInterval::create(float duration) {
    CCActionInterval* action = new CCActionInterval();
    if (!action->initWithDuration(duration)) {
        action->release();
        return nullptr;
    }
    // The reference from new passes to the autorelease pool; a caller that wants to keep the
    // action must retain it.
    action->autorelease();
    return action;
}

bool CCActionInterval::initWithDuration(float duration) {
    // Only an exact 0 is replaced. A negative duration stays as it is and makes isDone true from
    // the start.
    m_fDuration = duration == 0.0f ? FLT_EPSILON : duration;
    m_fElapsed = 0;
    m_bFirstTick = true;
    return true;
}

// The first step leaves the elapsed time at 0, so an action of zero length needs two steps: one
// with progress 0 and one with progress 1.
bool CCActionInterval::isDone() { return m_fElapsed >= m_fDuration; }

// Resetting the clock here lets the same object run again, which the endless repeat relies on for
// every cycle.
void CCActionInterval::startWithTarget(CCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    m_fElapsed = 0.0f;
    m_bFirstTick = true;
}

void CCActionInterval::step(float dt) {
    if (m_bFirstTick) {
        // The frame of the start is not counted.
        m_bFirstTick = false;
        m_fElapsed = 0;
    } else {
        m_fElapsed += dt;
    }
    // With a duration of 2, steps of 0.5 give 0, 0.25, 0.5 and so on, the first being the
    // uncounted frame. The lower bound keeps the divisor positive for a negative duration.
    float t = m_fElapsed / std::max(m_fDuration, FLT_EPSILON);
    if (!(t < 1.0f)) {
        t = 1.0f;  // also catches NaN
    } else if (t <= 0.0f) {
        t = 0.0f;
    }
    // Because of the clamp, the step that completes the action passes exactly 1, so the property
    // lands on its end value however long the last frame was.
    update(t);
}

// Classes that inherit this, such as CCScaleTo and CCFadeTo, have no reverse. Reversing a
// sequence, spawn or repeat that holds one passes this null on to an init that refuses it.
CCActionInterval* CCActionInterval::reverse() { return nullptr; }

CCObject* CCActionInterval::copyWithZone(CCZone* zone) {
    CCZone local;
    CCActionInterval* copy = ccBeginCopy<CCActionInterval>(zone, local);
    // The base call's result is ignored because the zone hands it the same copy to fill in.
    // Subclasses below follow the same pattern: begin the copy, let the base fill its part, then
    // set their own fields.
    CCFiniteTimeAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration);
    return copy;
}

// ---------------------------------------------------------------- CCSequence

CCSequence::~CCSequence() {
    // Either slot may still be null when the init refused its arguments.
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
}

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* first, CCFiniteTimeAction* second) {
    CCSequence* sequence = new CCSequence();
    if (!sequence->initWithTwoActions(first, second)) {
        sequence->release();
        return nullptr;
    }
    sequence->autorelease();
    return sequence;
}

// Later arguments are not type-checked: pass action pointers and finish with a null.
CCSequence* CCSequence::create(CCFiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    CCSequence* sequence = createWithVariableList(first, args);
    va_end(args);
    return sequence;
}

CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* first, va_list args) {
    return pairUp<CCSequence>(first, args);
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* first, CCFiniteTimeAction* second) {
    CC_REFUSE_UNLESS(first != nullptr, "CCSequence::initWithTwoActions", "first action must be non-null",
                     false);
    CC_REFUSE_UNLESS(second != nullptr, "CCSequence::initWithTwoActions", "second action must be non-null",
                     false);
    // The length is the sum of both parts; two instant actions give 0, which the base init raises
    // to its tiny minimum, so the division in startWithTarget stays valid.
    CCActionInterval::initWithDuration(first->getDuration() + second->getDuration());
    // Retain the new pair before releasing the old one, so that an action already held here
    // survives being set again.
    first->retain();
    second->retain();
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
    m_pActions[0] = first;
    m_pActions[1] = second;
    return true;
}

void CCSequence::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // The share of progress that belongs to the first action: 1 second followed by 3 gives 0.25.
    // It is 0 when the first has no length and 1 when the second has none.
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    // Neither inner action is started yet. update starts each when its turn comes, so the second
    // reads the node as the first left it.
    m_last = -1;
}

void CCSequence::stop() {
    // Only the inner action that was updated last can still be running; after a normal finish that
    // is the second, which update itself does not stop on the way forward.
    if (m_last != -1) m_pActions[m_last]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t) {
    int found = 0;
    float newT = 0.0f;

    if (t < m_split) {
        found = 0;
        // Rescales to the first action's own 0..1: with a split of 0.25, t = 0.1 becomes 0.4. A
        // split of 0 is reached here only by a negative t, and the guard avoids dividing by it.
        newT = m_split != 0 ? t / m_split : 1;
    } else {
        found = 1;
        // With a split of 0.25, t = 0.5 becomes 0.25 / 0.75, about 0.33. When the second action
        // has no length the divisor would be 0, so it goes straight to its end.
        newT = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
    }

    if (found == 1) {
        // Happens when one long frame passes the split, and also when the first action has no
        // length: the split is then 0 and even t = 0 belongs to the second.
        if (m_last == -1) {
            // The first action was jumped over: run it to its end once.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            // The last update before the split usually fell short of 1, say 0.96, so the first
            // action is brought to its end before the second starts from the node's state.
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (m_last == 1) {
        // Time ran backwards.
        m_pActions[1]->update(0);
        m_pActions[1]->stop();
    }

    // An instant action inside reports done without stepping: run it only once.
    if (found == m_last && m_pActions[found]->isDone()) return;

    // Starting only on a change of action keeps the start values that the inner action read; a
    // start on each frame would reset them.
    if (found != m_last) m_pActions[found]->startWithTarget(m_pTarget);

    // Inner actions receive update and not step, so an inner interval's own elapsed time stays 0
    // and the isDone check above does not cut it short.
    m_pActions[found]->update(newT);
    m_last = found;
}

CCActionInterval* CCSequence::reverse() {
    // Both the order and the parts are reversed: A then B becomes B reversed, then A reversed.
    return createWithTwoActions(m_pActions[1]->reverse(), m_pActions[0]->reverse());
}

CCObject* CCSequence::copyWithZone(CCZone* zone) {
    CCZone local;
    CCSequence* copy = ccBeginCopy<CCSequence>(zone, local);
    CCActionInterval::copyWithZone(zone);
    // Sets the duration again from the two copies, replacing the value the base call stored.
    initWithCopies(copy, m_pActions[0], m_pActions[1]);
    return copy;
}

// ---------------------------------------------------------------- CCSpawn

CCSpawn::~CCSpawn() {
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CCSpawn* spawn = new CCSpawn();
    if (!spawn->initWithTwoActions(one, two)) {
        spawn->release();
        return nullptr;
    }
    spawn->autorelease();
    return spawn;
}

CCSpawn* CCSpawn::create(CCFiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    CCSpawn* spawn = createWithVariableList(first, args);
    va_end(args);
    return spawn;
}

CCSpawn* CCSpawn::createWithVariableList(CCFiniteTimeAction* first, va_list args) {
    return pairUp<CCSpawn>(first, args);
}

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    CC_REFUSE_UNLESS(one != nullptr, "CCSpawn::initWithTwoActions", "first action must be non-null", false);
    CC_REFUSE_UNLESS(two != nullptr, "CCSpawn::initWithTwoActions", "second action must be non-null", false);

    // Both lengths are read before either pointer is replaced by a padded sequence.
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    CCActionInterval::initWithDuration(std::max(d1, d2));

    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
    m_pOne = one;
    m_pTwo = two;
    if (d1 > d2) {
        // Both sides must last equally long because they get the same t. With 3 and 1 seconds the
        // shorter becomes a sequence of itself and a 2 second delay, and so ends at t = 1/3
        // instead of being stretched to 3 seconds.
        m_pTwo = CCSequence::createWithTwoActions(two, CCDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        m_pOne = CCSequence::createWithTwoActions(one, CCDelayTime::create(d2 - d1));
    }
    // Retained after the padding, since a padded side is a new autoreleased sequence, which in
    // turn holds the original action.
    m_pOne->retain();
    m_pTwo->retain();
    return true;
}

void CCSpawn::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Unlike in a sequence, both start at once and read the node in the same state.
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void CCSpawn::stop() {
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float t) {
    if (m_pOne) m_pOne->update(t);
    // The second runs after the first, so when both scale the node, the second's value is the one
    // that stays.
    if (m_pTwo) m_pTwo->update(t);
}

// A padded side reverses to delay first, action last. A 1 second action beside a 3 second one thus
// runs in the last second of the reversed spawn, a true mirror of the original.
CCActionInterval* CCSpawn::reverse() { return createWithTwoActions(m_pOne->reverse(), m_pTwo->reverse()); }

CCObject* CCSpawn::copyWithZone(CCZone* zone) {
    CCZone local;
    CCSpawn* copy = ccBeginCopy<CCSpawn>(zone, local);
    CCActionInterval::copyWithZone(zone);
    // The halves already contain their padding, so the copies carry it too.
    initWithCopies(copy, m_pOne, m_pTwo);
    return copy;
}

// ---------------------------------------------------------------- CCRepeatForever

CCRepeatForever::~CCRepeatForever() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeatForever* CCRepeatForever::create(CCActionInterval* action) {
    CCRepeatForever* repeat = new CCRepeatForever();
    if (!repeat->initWithAction(action)) {
        repeat->release();
        return nullptr;
    }
    repeat->autorelease();
    return repeat;
}

bool CCRepeatForever::initWithAction(CCActionInterval* action) {
    CC_REFUSE_UNLESS(action != nullptr, "CCRepeatForever::initWithAction", "inner action must be non-null",
                     false);
    setInnerAction(action);
    return true;
}

void CCRepeatForever::setInnerAction(CCActionInterval* action) {
    if (action == m_pInnerAction) return;
    // Taking the new reference first keeps the action alive if the old one held the last other
    // reference to it. A null is accepted here, but start, step and reverse need an inner action.
    CC_SAFE_RETAIN(action);
    CC_SAFE_RELEASE(m_pInnerAction);
    m_pInnerAction = action;
}

void CCRepeatForever::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::step(float dt) {
    // The base step is not called, so this object's own elapsed time stands still and the inner
    // action alone keeps the time.
    m_pInnerAction->step(dt);
    if (m_pInnerAction->isDone()) {
        // Start the next cycle and carry the overshoot into it.
        const float diff = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(m_pTarget);
        // A fresh start ignores the time of its first step, so an empty step uses that up. With a
        // duration of 1 and 1.02 elapsed, the next step then puts the new cycle at 0.02; without
        // this the overshoot would be lost and the loop would drift.
        m_pInnerAction->step(0.0f);
        m_pInnerAction->step(diff);
    }
}

// The action manager therefore never retires this action by itself; it runs until somebody removes
// it.
bool CCRepeatForever::isDone() { return false; }

// All the work is in step. Sequence and spawn drive their parts through update, so they do not
// advance an inner action through this one.
void CCRepeatForever::update(float t) { (void)t; }

CCActionInterval* CCRepeatForever::reverse() { return create(m_pInnerAction->reverse()); }

CCObject* CCRepeatForever::copyWithZone(CCZone* zone) {
    CCZone local;
    CCRepeatForever* copy = ccBeginCopy<CCRepeatForever>(zone, local);
    CCActionInterval::copyWithZone(zone);
    copy->m_fDuration = m_fDuration;  // stays 0: it never ends
    CCActionInterval* inner = copyOf(m_pInnerAction);
    // The copy retains the inner copy here, which is why the local reference is released right
    // after.
    copy->initWithAction(inner);
    inner->release();
    return copy;
}

// ---------------------------------------------------------------- CCDelayTime

CCDelayTime* CCDelayTime::create(float duration) {
    CCDelayTime* delay = new CCDelayTime();
    if (!delay->initWithDuration(duration)) {
        delay->release();
        return nullptr;
    }
    delay->autorelease();
    return delay;
}

// Nothing to change on the node: the waiting is done by the clock in the base step, or by the
// share of progress a sequence gives it.
void CCDelayTime::update(float t) { (void)t; }

// Waiting backwards takes just as long, which keeps the timing of a reversed sequence.
CCActionInterval* CCDelayTime::reverse() { return create(m_fDuration); }

CCObject* CCDelayTime::copyWithZone(CCZone* zone) {
    CCZone local;
    CCDelayTime* copy = ccBeginCopy<CCDelayTime>(zone, local);
    CCActionInterval::copyWithZone(zone);
    return copy;
}

// ---------------------------------------------------------------- ExtraAction

ExtraAction* ExtraAction::create() {
    ExtraAction* action = new ExtraAction();
    action->autorelease();
    return action;
}

// Does nothing, so a pair made from a lone action behaves like that action: the filler adds no
// length, and the split is 1.
void ExtraAction::update(float t) { (void)t; }

void ExtraAction::step(float dt) { (void)dt; }

ExtraAction* ExtraAction::reverse() { return create(); }

CCObject* ExtraAction::copyWithZone(CCZone* zone) {
    CCZone local;
    ExtraAction* copy = ccBeginCopy<ExtraAction>(zone, local);
    CCFiniteTimeAction::copyWithZone(zone);
    return copy;
}

// ---------------------------------------------------------------- CCRotateBy

CCRotateBy* CCRotateBy::create(float duration, float deltaAngle) {
    CCRotateBy* rotate = new CCRotateBy();
    if (!rotate->initWithDuration(duration, deltaAngle)) {
        rotate->release();
        return nullptr;
    }
    rotate->autorelease();
    return rotate;
}

CCRotateBy* CCRotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    CCRotateBy* rotate = new CCRotateBy();
    if (!rotate->initWithDuration(duration, deltaAngleX, deltaAngleY)) {
        rotate->release();
        return nullptr;
    }
    rotate->autorelease();
    return rotate;
}

bool CCRotateBy::initWithDuration(float duration, float deltaAngle) {
    // Equal angles on both axes turn the node as a whole; different ones skew it.
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool CCRotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY) {
    CCActionInterval::initWithDuration(duration);
    m_fAngleX = deltaAngleX;
    m_fAngleY = deltaAngleY;
    return true;
}

void CCRotateBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Read at each start, so repeated runs add up: a turn by 90 goes from 0 to 90, then from 90 to
    // 180.
    m_fStartAngleX = target->getRotationX();
    m_fStartAngleY = target->getRotationY();
}

void CCRotateBy::update(float t) {
    if (!m_pTarget) return;
    // Computed from the start angle and not from the current one, so rounding does not pile up.
    // Rotation set by others during the run is overwritten.
    m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * t);
    m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * t);
}

CCActionInterval* CCRotateBy::reverse() { return create(m_fDuration, -m_fAngleX, -m_fAngleY); }

CCObject* CCRotateBy::copyWithZone(CCZone* zone) {
    CCZone local;
    CCRotateBy* copy = ccBeginCopy<CCRotateBy>(zone, local);
    CCActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    return copy;
}

// ---------------------------------------------------------------- CCMoveBy

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition) {
    CCMoveBy* move = new CCMoveBy();
    if (!move->initWithDuration(duration, deltaPosition)) {
        move->release();
        return nullptr;
    }
    move->autorelease();
    return move;
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition) {
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

void CCMoveBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Both begin equal, so the first update sees no outside movement.
    m_previousPosition = m_startPosition = target->getPosition();
}

void CCMoveBy::update(float t) {
    if (!m_pTarget) return;
    // Keep what others moved since the last update.
    const CCPoint current = m_pTarget->getPosition();
    // Outside movement shifts the start point. From 0 by 100, t = 0.5 gives 50; if others then
    // push the node to 60, the start becomes 10 and t = 0.6 gives 70. Two such moves on one node
    // therefore add up.
    m_startPosition.x += current.x - m_previousPosition.x;
    m_startPosition.y += current.y - m_previousPosition.y;
    const CCPoint next(m_startPosition.x + m_positionDelta.x * t, m_startPosition.y + m_positionDelta.y * t);
    m_pTarget->setPosition(next);
    // Must match what was just set, or the next update would take this action's own movement for
    // somebody else's.
    m_previousPosition = next;
}

CCActionInterval* CCMoveBy::reverse() {
    return CCMoveBy::create(m_fDuration, CCPoint(-m_positionDelta.x, -m_positionDelta.y));
}

CCObject* CCMoveBy::copyWithZone(CCZone* zone) {
    CCZone local;
    CCMoveBy* copy = ccBeginCopy<CCMoveBy>(zone, local);
    CCActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_positionDelta);
    return copy;
}

// ---------------------------------------------------------------- CCMoveTo

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position) {
    CCMoveTo* move = new CCMoveTo();
    if (!move->initWithDuration(duration, position)) {
        move->release();
        return nullptr;
    }
    move->autorelease();
    return move;
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position) {
    CCActionInterval::initWithDuration(duration);
    // Only the goal is stored; the delta is unknown until the node's position is read at the
    // start.
    m_endPosition = position;
    return true;
}

void CCMoveTo::startWithTarget(CCNode* target) {
    CCMoveBy::startWithTarget(target);
    const CCPoint& from = target->getPosition();
    // From x = 30 to x = 100 the delta is 70, and the inherited update does the moving. The
    // inherited reverse gives a move by the negated delta of the latest start.
    m_positionDelta = CCPoint(m_endPosition.x - from.x, m_endPosition.y - from.y);
}

CCObject* CCMoveTo::copyWithZone(CCZone* zone) {
    CCZone local;
    CCMoveTo* copy = ccBeginCopy<CCMoveTo>(zone, local);
    CCMoveBy::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_endPosition);
    return copy;
}

// ---------------------------------------------------------------- CCScaleTo

CCScaleTo* CCScaleTo::create(float duration, float scale) {
    CCScaleTo* action = new CCScaleTo();
    if (!action->initWithDuration(duration, scale)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

CCScaleTo* CCScaleTo::create(float duration, float scaleX, float scaleY) {
    CCScaleTo* action = new CCScaleTo();
    if (!action->initWithDuration(duration, scaleX, scaleY)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CCScaleTo::initWithDuration(float duration, float scale) {
    return initWithDuration(duration, scale, scale);
}

bool CCScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = scaleX;
    m_fEndScaleY = scaleY;
    return true;
}

void CCScaleTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
    // Taken at the start, so scaling from 1 to 3 has a delta of 2 and reaches 2 halfway. A second
    // run from the goal has a delta of 0.
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float t) {
    if (!m_pTarget) return;
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * t);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * t);
}

CCObject* CCScaleTo::copyWithZone(CCZone* zone) {
    CCZone local;
    CCScaleTo* copy = ccBeginCopy<CCScaleTo>(zone, local);
    CCActionInterval::copyWithZone(zone);
    // Only the goal is copied; start scales and deltas are read again when the copy starts.
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return copy;
}

// ---------------------------------------------------------------- fades

CCFadeIn* CCFadeIn::create(float duration) {
    CCFadeIn* action = new CCFadeIn();
    if (!action->initWithDuration(duration)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

void CCFadeIn::update(float t) {
    // Ignores the node's opacity at the start: progress 0 makes it transparent and 0.5 gives 127.
    // An eased progress of 1.1 would give 280.5 and is held at 255.
    if (CCRGBAProtocol* rgba = rgbaOf(m_pTarget)) rgba->setOpacity(clampOpacity(255 * t));
}

CCActionInterval* CCFadeIn::reverse() { return CCFadeOut::create(m_fDuration); }

CCObject* CCFadeIn::copyWithZone(CCZone* zone) {
    CCZone local;
    CCFadeIn* copy = ccBeginCopy<CCFadeIn>(zone, local);
    CCActionInterval::copyWithZone(zone);
    return copy;
}

CCFadeOut* CCFadeOut::create(float duration) {
    CCFadeOut* action = new CCFadeOut();
    if (!action->initWithDuration(duration)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

void CCFadeOut::update(float t) {
    // The mirror of the fade in: it begins fully opaque whatever the node had before, and a
    // quarter of the way gives 191.
    if (CCRGBAProtocol* rgba = rgbaOf(m_pTarget)) rgba->setOpacity(clampOpacity(255 * (1 - t)));
}

CCActionInterval* CCFadeOut::reverse() { return CCFadeIn::create(m_fDuration); }

CCObject* CCFadeOut::copyWithZone(CCZone* zone) {
    CCZone local;
    CCFadeOut* copy = ccBeginCopy<CCFadeOut>(zone, local);
    CCActionInterval::copyWithZone(zone);
    return copy;
}

CCFadeTo* CCFadeTo::create(float duration, unsigned char opacity) {
    CCFadeTo* action = new CCFadeTo();
    if (!action->initWithDuration(duration, opacity)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CCFadeTo::initWithDuration(float duration, unsigned char opacity) {
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

void CCFadeTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Without the protocol the old value stays, which does no harm because update skips such a
    // node as well.
    if (CCRGBAProtocol* rgba = rgbaOf(target)) m_fromOpacity = rgba->getOpacity();
}

void CCFadeTo::update(float t) {
    if (CCRGBAProtocol* rgba = rgbaOf(m_pTarget)) {
        // The bytes are widened to int before subtracting, so fading down works: from 200 to 50
        // the difference is -150, and halfway gives 125.
        rgba->setOpacity(clampOpacity(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t));
    }
}

CCObject* CCFadeTo::copyWithZone(CCZone* zone) {
    CCZone local;
    CCFadeTo* copy = ccBeginCopy<CCFadeTo>(zone, local);
    CCActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_toOpacity);
    return copy;
}

}  // namespace engine
