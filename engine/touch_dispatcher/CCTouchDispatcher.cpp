/*
 * Routes sets of touches to delegates through two handler arrays ordered by ascending priority.
 * The four touch event methods funnel into touches, which walks the targeted handlers touch by
 * touch and then gives what was not swallowed to the standard ones. While it runs, m_bLocked makes
 * additions and removals wait in m_pHandlersToAdd and m_handlersToRemove; the outermost call
 * applies them at its end, removals before additions. init must run before delegates are
 * registered or events arrive, since it creates the arrays.
 */
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

#include <algorithm>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCSet.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"

namespace engine {

CCTouchDispatcher::~CCTouchDispatcher() {
    CC_SAFE_RELEASE(m_pTargetedHandlers);
    CC_SAFE_RELEASE(m_pStandardHandlers);
    CC_SAFE_RELEASE(m_pHandlersToAdd);
}

// Can run again on a used dispatcher: the old arrays are released and the waiting changes are
// dropped. It must not run during a dispatch, whose loops walk these arrays.
bool CCTouchDispatcher::init() {
    m_bDispatchEvents = true;
    CC_SAFE_RELEASE(m_pTargetedHandlers);
    CC_SAFE_RELEASE(m_pStandardHandlers);
    CC_SAFE_RELEASE(m_pHandlersToAdd);
    m_pTargetedHandlers = new CCArray();
    m_pTargetedHandlers->initWithCapacity(8);
    m_pStandardHandlers = new CCArray();
    m_pStandardHandlers->initWithCapacity(4);
    m_pHandlersToAdd = new CCArray();
    m_pHandlersToAdd->initWithCapacity(8);
    m_handlersToRemove.clear();
    m_handlersToRemove.reserve(8);
    m_bToRemove = m_bToAdd = m_bToQuit = m_bLocked = false;
    return true;
}

// Registration ------------------------------------------------------------------------

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, CCArray* array) {
    // index counts the handlers with a lower priority, which gives the insertion place because the
    // array is sorted. With priorities -1, 0, 0, 5 a new handler of priority 0 gets index 1, ahead
    // of the older zeros.
    unsigned int index = 0;
    for (CCObject* object : *array) {
        CCTouchHandler* existing = static_cast<CCTouchHandler*>(object);
        // The handler already there wins: a second registration changes neither its priority nor
        // its swallowing.
        if (existing->getDelegate() == handler->getDelegate()) return;  // once per array
        if (existing->getPriority() < handler->getPriority()) ++index;
    }
    array->insertObject(handler, index);
}

// The handler is null when its factory was given a null delegate. Outside a dispatch it goes
// straight into its array; during one it waits, after being weighed against a removal that waits
// for the same delegate.
void CCTouchDispatcher::addHandler(CCTouchHandler* handler) {
    if (!handler) return;
    if (!m_bLocked) {
        forceAddHandler(handler, handler->isTargeted() ? m_pTargetedHandlers : m_pStandardHandlers);
        return;
    }
    // A registration made while the delegate's removal waits replaces the old handler when
    // the dispatch ends, so a re-registration at a new priority is not lost. A delegate that
    // only comes back under the same registration keeps its old handler, claims included.
    auto pending = std::find(m_handlersToRemove.begin(), m_handlersToRemove.end(), handler->getDelegate());
    if (pending != m_handlersToRemove.end()) {
        // The current registration may be of the other kind (a layer changing its touch mode).
        CCTouchHandler* current = findHandler(handler->getDelegate());
        // The kinds are compared first, so the casts to the targeted type run only when both
        // handlers are targeted. A delegate removed and added back at priority 0 with the same
        // swallowing counts as the same; added back at -5 it does not, and its new handler is
        // queued.
        const bool same = current && current->isTargeted() == handler->isTargeted() &&
                          current->getPriority() == handler->getPriority() &&
                          (!handler->isTargeted() ||
                           static_cast<CCTargetedTouchHandler*>(current)->isSwallowsTouches() ==
                               static_cast<CCTargetedTouchHandler*>(handler)->isSwallowsTouches());
        // With the same registration the removal is cancelled and nothing is queued. With no
        // current handler the removal has nothing to act on, so it is dropped and the new handler
        // is still queued.
        if (same || !current) {
            m_handlersToRemove.erase(pending);
            if (same) return;
        }
        // Otherwise the old registration goes when the dispatch ends; the new one takes its place.
    }
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority) {
    addHandler(CCStandardTouchHandler::handlerWithDelegate(delegate, priority));
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches));
}

// Looks in both arrays, because duplicates are only refused within one array. The first removal
// may free the delegate, but the second search merely compares its pointer.
void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* delegate) {
    if (CCTouchHandler* handler = findHandler(m_pStandardHandlers, delegate)) {
        m_pStandardHandlers->removeObject(handler);
    }
    if (CCTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) {
        m_pTargetedHandlers->removeObject(handler);
    }
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
    if (!delegate) return;
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // Withdraws a registration that has not reached an array yet. If the delegate was removed,
    // added at another priority and removed again in one dispatch, the first removal is still in
    // m_handlersToRemove, so the old handler goes too.
    if (CCTouchHandler* waiting = findHandler(m_pHandlersToAdd, delegate)) {
        m_pHandlersToAdd->removeObject(waiting);
        return;
    }
    // The handler stays in its array until the dispatch ends, so the delegate can still get
    // callbacks for the current event.
    m_handlersToRemove.push_back(delegate);
    m_bToRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

// During a dispatch only the flag is set, so the handlers further along the walk still get the
// event.
void CCTouchDispatcher::removeAllDelegates() {
    if (m_bLocked) {
        m_bToQuit = true;
    } else {
        forceRemoveAllDelegates();
    }
}

// Searches the targeted array first, so that handler is returned for a delegate present in both.
// Handlers still waiting to be added are not searched.
CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* delegate) {
    if (CCTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) return handler;
    return findHandler(m_pStandardHandlers, delegate);
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCArray* array, CCTouchDelegate* delegate) {
    if (!array) return nullptr;
    for (CCObject* object : *array) {
        CCTouchHandler* handler = static_cast<CCTouchHandler*>(object);
        if (handler->getDelegate() == delegate) return handler;
    }
    return nullptr;
}

// Sorts the array's storage in place. Only pointers move, so no reference counts change.
void CCTouchDispatcher::rearrangeHandlers(CCArray* array) {
    // Stable: equal priorities keep their order, the newest first.
    std::stable_sort(array->data->arr, array->data->arr + array->data->num, [](CCObject* a, CCObject* b) {
        return static_cast<CCTouchHandler*>(a)->getPriority() <
               static_cast<CCTouchHandler*>(b)->getPriority();
    });
}

// The handler may sit in either array, so both are sorted; the one without the change keeps its
// order. An unknown delegate or an unchanged priority does nothing.
void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate* delegate) {
    CCTouchHandler* handler = findHandler(delegate);
    if (!handler || handler->getPriority() == priority) return;
    handler->setPriority(priority);
    rearrangeHandlers(m_pTargetedHandlers);
    rearrangeHandlers(m_pStandardHandlers);
}

// Dispatch ------------------------------------------------------------------------------

void CCTouchDispatcher::touches(CCSet* touches, CCEvent* event, unsigned int touchType) {
    CCAssert(touchType < ccTouchMax, "invalid touch type");
    if (!touches || touchType >= ccTouchMax) return;

    // A delegate may feed another event in from its callback: only the outermost dispatch
    // applies the waiting changes, so no array changes under a loop that walks it.
    const bool outermost = !m_bLocked;
    m_bLocked = true;

    const unsigned int targetedCount = m_pTargetedHandlers->count();
    const unsigned int standardCount = m_pStandardHandlers->count();
    // A copy is needed only when both kinds are present: without standard handlers nobody reads
    // the remaining set, and without targeted ones nothing can be swallowed.
    const bool needsMutableSet = targetedCount > 0 && standardCount > 0;
    // Swallowed touches leave the copy, never the caller's set.
    CCSet* mutableTouches = needsMutableSet ? touches->mutableCopy() : touches;

    if (targetedCount > 0) {
        for (CCObject* touchObject : *touches) {
            CCTouch* touch = static_cast<CCTouch*>(touchObject);
            for (CCObject* handlerObject : *m_pTargetedHandlers) {
                CCTargetedTouchHandler* handler = static_cast<CCTargetedTouchHandler*>(handlerObject);
                CCTouchDelegate* delegate = handler->getDelegate();
                CCSet* claimed = handler->getClaimedTouches();

                bool claimedTouch = false;
                // The answer given here decides whether this handler hears of the touch again: the
                // later phases reach only handlers whose claimed set holds it.
                if (touchType == CCTOUCHBEGAN) {
                    claimedTouch = delegate->ccTouchBegan(touch, event);
                    if (claimedTouch) claimed->addObject(touch);
                } else if (claimed->containsObject(touch)) {
                    // The claim lasts until the touch ends or is cancelled, and is dropped after
                    // that callback has run.
                    claimedTouch = true;
                    switch (touchType) {
                        case CCTOUCHMOVED:
                            delegate->ccTouchMoved(touch, event);
                            break;
                        case CCTOUCHENDED:
                            delegate->ccTouchEnded(touch, event);
                            claimed->removeObject(touch);
                            break;
                        // The type was checked on entry, so only CCTOUCHCANCELLED is left.
                        default:
                            delegate->ccTouchCancelled(touch, event);
                            claimed->removeObject(touch);
                            break;
                    }
                }

                // Leaving the handler loop hides the touch from the targeted handlers after this
                // one, and removing it from the copy hides it from the standard ones. A claim
                // without swallowing does neither, so several handlers can claim one touch.
                if (claimedTouch && handler->isSwallowsTouches()) {
                    if (needsMutableSet) mutableTouches->removeObject(touch);
                    break;
                }
            }
        }
    }

    // If two touches came in and one was swallowed, the standard handlers get a set of one; if
    // both were, they are not called.
    if (standardCount > 0 && mutableTouches->count() > 0) {
        for (CCObject* handlerObject : *m_pStandardHandlers) {
            CCTouchDelegate* delegate = static_cast<CCTouchHandler*>(handlerObject)->getDelegate();
            switch (touchType) {
                case CCTOUCHBEGAN:
                    delegate->ccTouchesBegan(mutableTouches, event);
                    break;
                case CCTOUCHMOVED:
                    delegate->ccTouchesMoved(mutableTouches, event);
                    break;
                case CCTOUCHENDED:
                    delegate->ccTouchesEnded(mutableTouches, event);
                    break;
                default:
                    delegate->ccTouchesCancelled(mutableTouches, event);
                    break;
            }
        }
    }

    if (needsMutableSet) mutableTouches->release();
    // A nested dispatch returns with the lock still set, leaving the waiting changes to the outer
    // call, whose loops are still walking the arrays.
    if (!outermost) return;
    // Unlocked before the changes are applied, so a delegate destroyed by them that registers or
    // removes something acts on the arrays directly.
    m_bLocked = false;

    if (m_bToRemove) {
        m_bToRemove = false;
        // Taken first: removals below may end a delegate that registers something again.
        std::vector<CCTouchDelegate*> toRemove;
        toRemove.swap(m_handlersToRemove);
        for (CCTouchDelegate* delegate : toRemove) {
            // A handler replacing this one keeps the touches the old one claimed.
            CCTouchHandler* replacement = findHandler(m_pHandlersToAdd, delegate);
            CCTouchHandler* old = findHandler(m_pTargetedHandlers, delegate);
            // Copied before the removal, which may destroy the old handler and its set. A delegate
            // that changes priority while handling a move thus still gets the end of that touch.
            if (replacement && replacement->isTargeted() && old) {
                CCSet* from = static_cast<CCTargetedTouchHandler*>(old)->getClaimedTouches();
                CCSet* to = static_cast<CCTargetedTouchHandler*>(replacement)->getClaimedTouches();
                for (CCObject* touch : *from) to->addObject(touch);
            }
            forceRemoveDelegate(delegate);
        }
    }

    if (m_bToAdd) {
        m_bToAdd = false;
        // Kept alive while they move over: the waiting list is emptied first.
        CCArray* toAdd = m_pHandlersToAdd;
        m_pHandlersToAdd = new CCArray();
        m_pHandlersToAdd->initWithCapacity(8);
        // Each handler goes through the sorted insertion, so waiting handlers of equal priority
        // end up with the latest registered first.
        for (CCObject* object : *toAdd) {
            CCTouchHandler* handler = static_cast<CCTouchHandler*>(object);
            forceAddHandler(handler, handler->isTargeted() ? m_pTargetedHandlers : m_pStandardHandlers);
        }
        toAdd->release();
    }

    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

// Here and in the three methods below, this-> is required: the parameter named touches hides the
// method of that name.
void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHBEGAN);
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHMOVED);
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHENDED);
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHCANCELLED);
}

}  // namespace engine
