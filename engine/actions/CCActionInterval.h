#pragma once

#include <cstdarg>

#include "engine/actions/CCAction.h"
#include "engine/cocoa/CCGeometry.h"

namespace engine {

// An action that runs for a duration and turns its elapsed time into progress 0..1.
class CCActionInterval : public CCFiniteTimeAction {
public:
    static CCActionInterval* create(float duration);
    // A duration of 0 becomes FLT_EPSILON so progress never divides by zero.
    bool initWithDuration(float duration);

    float getElapsed() const { return m_fElapsed; }

    bool isDone() override;
    void startWithTarget(CCNode* target) override;
    void step(float dt) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    float m_fElapsed = 0.0f;
    bool m_bFirstTick = true;
};

// Runs one action, then the other.
class CCSequence : public CCActionInterval {
public:
    ~CCSequence() override;

    static CCSequence* createWithTwoActions(CCFiniteTimeAction* first, CCFiniteTimeAction* second);
    // The list ends at the first null; null when the first action is null.
    static CCSequence* create(CCFiniteTimeAction* first, ...);
    static CCSequence* createWithVariableList(CCFiniteTimeAction* first, va_list args);
    bool initWithTwoActions(CCFiniteTimeAction* first, CCFiniteTimeAction* second);

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    CCFiniteTimeAction* m_pActions[2] = {nullptr, nullptr};
    float m_split = 0.0f;
    int m_last = -1;  // -1 none yet, 0 first, 1 second
};

// Runs two actions side by side; the shorter one is padded with a delay.
class CCSpawn : public CCActionInterval {
public:
    ~CCSpawn() override;

    static CCSpawn* createWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static CCSpawn* create(CCFiniteTimeAction* first, ...);
    static CCSpawn* createWithVariableList(CCFiniteTimeAction* first, va_list args);
    bool initWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    CCFiniteTimeAction* m_pOne = nullptr;
    CCFiniteTimeAction* m_pTwo = nullptr;
};

// Restarts its inner action whenever it ends, carrying the overshoot; never finishes.
class CCRepeatForever : public CCActionInterval {
public:
    ~CCRepeatForever() override;

    static CCRepeatForever* create(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);

    CCActionInterval* getInnerAction() const { return m_pInnerAction; }
    void setInnerAction(CCActionInterval* action);

    void startWithTarget(CCNode* target) override;
    void step(float dt) override;
    bool isDone() override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    CCActionInterval* m_pInnerAction = nullptr;
};

// Waits.
class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* create(float duration);

    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

// Zero-length filler that pairs a lone action in a sequence or spawn.
class ExtraAction : public CCFiniteTimeAction {
public:
    static ExtraAction* create();

    void update(float t) override;
    void step(float dt) override;
    ExtraAction* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

// Turns the node by an angle (degrees, clockwise).
class CCRotateBy : public CCActionInterval {
public:
    static CCRotateBy* create(float duration, float deltaAngle);
    static CCRotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);

    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    float m_fAngleX = 0.0f;
    float m_fStartAngleX = 0.0f;
    float m_fAngleY = 0.0f;
    float m_fStartAngleY = 0.0f;
};

// Moves the node by a delta; moves made by others meanwhile add up.
class CCMoveBy : public CCActionInterval {
public:
    static CCMoveBy* create(float duration, const CCPoint& deltaPosition);
    bool initWithDuration(float duration, const CCPoint& deltaPosition);

    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    CCPoint m_positionDelta;
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

// Moves the node to a position; the delta is taken at each start.
class CCMoveTo : public CCMoveBy {
public:
    static CCMoveTo* create(float duration, const CCPoint& position);
    bool initWithDuration(float duration, const CCPoint& position);

    void startWithTarget(CCNode* target) override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    CCPoint m_endPosition;
};

// Scales the node to a scale; no reverse.
class CCScaleTo : public CCActionInterval {
public:
    static CCScaleTo* create(float duration, float scale);
    static CCScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    float m_fStartScaleX = 1.0f;
    float m_fStartScaleY = 1.0f;
    float m_fEndScaleX = 1.0f;
    float m_fEndScaleY = 1.0f;
    float m_fDeltaX = 0.0f;
    float m_fDeltaY = 0.0f;
};

// Fades act on nodes with colour and opacity only. Progress outside 0..1 (from back easing)
// saturates at fully transparent or fully opaque instead of wrapping.
class CCFadeIn : public CCActionInterval {
public:
    static CCFadeIn* create(float duration);

    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

class CCFadeOut : public CCActionInterval {
public:
    static CCFadeOut* create(float duration);

    void update(float t) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

class CCFadeTo : public CCActionInterval {
public:
    static CCFadeTo* create(float duration, unsigned char opacity);
    bool initWithDuration(float duration, unsigned char opacity);

    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    unsigned char m_toOpacity = 0;
    unsigned char m_fromOpacity = 0;
};

}  // namespace engine
