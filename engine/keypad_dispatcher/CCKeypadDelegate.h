#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

// Receiver of the device keys: the back key (Escape on this platform) and the menu key.
class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

// One registered keypad delegate; keeps the delegate's object alive while it exists.
class CCKeypadHandler : public CCObject {
public:
    CCKeypadHandler() = default;
    ~CCKeypadHandler() override;

    static CCKeypadHandler* handlerWithDelegate(CCKeypadDelegate* delegate);
    virtual bool initWithDelegate(CCKeypadDelegate* delegate);

    CCKeypadDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCKeypadDelegate* delegate);

protected:
    CCKeypadDelegate* m_pDelegate = nullptr;
};

}  // namespace engine
