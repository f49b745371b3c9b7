#pragma once

#include "engine/actions/CCAction.h"
#include "engine/cocoa/CCGeometry.h"

namespace engine {

// An action that does all its work in one update and is done at once.
class CCActionInstant : public CCFiniteTimeAction {
public:
    bool isDone() override;
    // Whatever dt is, the whole work happens now.
    void step(float dt) override;
    void update(float t) override;
    // An autoreleased copy of the action itself.
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

class CCShow : public CCActionInstant {
public:
    static CCShow* create();
    void update(float t) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

class CCHide : public CCActionInstant {
public:
    static CCHide* create();
    void update(float t) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;
};

class CCPlace : public CCActionInstant {
public:
    static CCPlace* create(const CCPoint& position);
    bool initWithPosition(const CCPoint& position);
    void update(float t) override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    CCPoint m_tPosition;
};

// Calls a member function of an object. The object is retained for the action's life, so a
// screen waiting for the end of an animation outlives it.
class CCCallFunc : public CCActionInstant {
public:
    CCCallFunc() = default;
    ~CCCallFunc() override;

    static CCCallFunc* create(CCObject* selectorTarget, SEL_CallFunc selector);
    virtual bool initWithTarget(CCObject* selectorTarget);
    virtual void execute();

    void update(float t) override;
    CCObject* copyWithZone(CCZone* zone) override;

    CCObject* getTargetCallback() const { return m_pSelectorTarget; }
    void setTargetCallback(CCObject* selectorTarget);
    int getScriptHandler() const { return m_nScriptHandler; }

protected:
    CCObject* m_pSelectorTarget = nullptr;
    int m_nScriptHandler = 0;  // script callbacks are not used by this system
    SEL_CallFunc m_pCallFunc = nullptr;
};

}  // namespace engine
