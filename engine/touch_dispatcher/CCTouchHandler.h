#pragma once

#include "engine/cocoa/CCObject.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"

namespace engine {

class CCSet;

// One registration with the touch dispatcher. While the handler exists it keeps the
// delegate's object alive (when the delegate is an engine object).
class CCTouchHandler : public CCObject {
public:
    CCTouchHandler() = default;
    ~CCTouchHandler() override;

    static CCTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
    virtual bool initWithDelegate(CCTouchDelegate* delegate, int priority);

    CCTouchDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCTouchDelegate* delegate);
    int getPriority() const { return m_nPriority; }
    void setPriority(int priority) { m_nPriority = priority; }
    // Kept for the interface; dispatch never reads it.
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnabledSelectors(int value) { m_nEnabledSelectors = value; }

    virtual bool isTargeted() const { return false; }

protected:
    CCTouchDelegate* m_pDelegate = nullptr;
    int m_nPriority = 0;
    int m_nEnabledSelectors = 0;
};

// A delegate that receives every event's remaining set of touches.
class CCStandardTouchHandler : public CCTouchHandler {
public:
    static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
};

// A delegate that receives one touch at a time and only the touches it claimed.
class CCTargetedTouchHandler : public CCTouchHandler {
public:
    CCTargetedTouchHandler() = default;
    ~CCTargetedTouchHandler() override;

    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority, bool swallow);
    bool initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallow);
    // The plain form still makes the claimed-touch set dispatch relies on; it does not swallow.
    bool initWithDelegate(CCTouchDelegate* delegate, int priority) override;

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallow) { m_bSwallowsTouches = swallow; }
    // Touches this delegate claimed on their start and has not yet seen end.
    CCSet* getClaimedTouches() const { return m_pClaimedTouches; }

    bool isTargeted() const override { return true; }

protected:
    bool m_bSwallowsTouches = false;
    CCSet* m_pClaimedTouches = nullptr;
};

}  // namespace engine
