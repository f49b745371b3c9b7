#pragma once

#include <vector>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCArray;
class CCKeypadDelegate;

enum ccKeypadMSGType {
    kTypeBackClicked = 1,  // Escape
    kTypeMenuClicked,
};

// The list of keypad delegates, and the delivery of keys to them in order of registration.
// Additions and removals made while a key is delivered take effect afterwards.
class CCKeypadDispatcher : public CCObject {
public:
    CCKeypadDispatcher();
    ~CCKeypadDispatcher() override;

    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate);
    // A delegate added twice gets two handlers.
    void forceAddDelegate(CCKeypadDelegate* delegate);
    // Removes the first handler of the delegate.
    void forceRemoveDelegate(CCKeypadDelegate* delegate);

    // Delivers one key to every delegate; false when there was none.
    bool dispatchKeypadMSG(ccKeypadMSGType msgType);

    unsigned int getDelegateCount() const;

protected:
    CCArray* m_pDelegates;
    bool m_bLocked = false;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    std::vector<CCKeypadDelegate*> m_handlersToAdd;
    std::vector<CCKeypadDelegate*> m_handlersToRemove;
};

}  // namespace engine
