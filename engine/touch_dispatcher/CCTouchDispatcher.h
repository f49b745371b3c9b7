#pragma once

#include <vector>

#include "engine/cocoa/CCObject.h"
#include "engine/touch_dispatcher/EGLTouchDelegate.h"

namespace engine {

class CCArray;
class CCSet;
class CCTouchDelegate;
class CCTouchHandler;

enum {
    CCTOUCHBEGAN = 0,
    CCTOUCHMOVED = 1,
    CCTOUCHENDED = 2,
    CCTOUCHCANCELLED = 3,
    ccTouchMax = 4,
};

// Hands the GL view's touch events to registered delegates. Targeted handlers come first,
// one touch at a time, in ascending priority (the newest first among equals); a touch they
// claim and swallow goes no further. Standard handlers then get the remaining set.
// Registrations and removals made while an event is dispatched take effect when it ends.
class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    CCTouchDispatcher() = default;
    ~CCTouchDispatcher() override;

    bool init();

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    // Off drops every event (transitions turn it off while they run).
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

    void addStandardDelegate(CCTouchDelegate* delegate, int priority);
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    // Moves a registered delegate to a new priority (both arrays).
    void setPriority(int priority, CCTouchDelegate* delegate);

    void touches(CCSet* touches, CCEvent* event, unsigned int touchType);

    void touchesBegan(CCSet* touches, CCEvent* event) override;
    void touchesMoved(CCSet* touches, CCEvent* event) override;
    void touchesEnded(CCSet* touches, CCEvent* event) override;
    void touchesCancelled(CCSet* touches, CCEvent* event) override;

    // The first handler of the array (or of either array) with this delegate, or null.
    CCTouchHandler* findHandler(CCTouchDelegate* delegate);
    CCTouchHandler* findHandler(CCArray* array, CCTouchDelegate* delegate);

    CCArray* getTargetedHandlers() const { return m_pTargetedHandlers; }
    CCArray* getStandardHandlers() const { return m_pStandardHandlers; }
    bool isLocked() const { return m_bLocked; }

protected:
    void forceRemoveDelegate(CCTouchDelegate* delegate);
    void forceAddHandler(CCTouchHandler* handler, CCArray* array);
    void forceRemoveAllDelegates();
    void rearrangeHandlers(CCArray* array);
    void addHandler(CCTouchHandler* handler);

    CCArray* m_pTargetedHandlers = nullptr;
    CCArray* m_pStandardHandlers = nullptr;

    bool m_bLocked = false;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    CCArray* m_pHandlersToAdd = nullptr;
    std::vector<CCTouchDelegate*> m_handlersToRemove;
    bool m_bToQuit = false;
    bool m_bDispatchEvents = true;
};

}  // namespace engine
