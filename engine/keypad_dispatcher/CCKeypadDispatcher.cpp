/*
 * Keeps an ordered array of handlers and walks it to deliver a key. While the walk runs, m_bLocked
 * sends additions and removals to two queues, because changing the array would upset the loop; at
 * other times they are applied at once. After the walk the lock is lifted and the queues are
 * applied, removals first.
 */
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"

#include <algorithm>

#include "engine/cocoa/CCArray.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"

namespace engine {

CCKeypadDispatcher::CCKeypadDispatcher() {
    m_pDelegates = new CCArray();
    m_pDelegates->init();
    m_handlersToAdd.reserve(8);
    m_handlersToRemove.reserve(8);
}

CCKeypadDispatcher::~CCKeypadDispatcher() { m_pDelegates->release(); }

unsigned int CCKeypadDispatcher::getDelegateCount() const { return m_pDelegates->count(); }

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_bLocked) {
        m_handlersToAdd.push_back(delegate);
        m_bToAdd = true;
    } else {
        forceAddDelegate(delegate);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_bLocked) {
        // Added and removed within one delivery (a layer that entered and left again):
        // the two cancel out, so no handler outlives the layer's time on the stage.
        auto waiting = std::find(m_handlersToAdd.begin(), m_handlersToAdd.end(), delegate);
        if (waiting != m_handlersToAdd.end()) {
            m_handlersToAdd.erase(waiting);
            m_bToAdd = !m_handlersToAdd.empty();
            return;
        }
        // The handler stays in the array until the delivery ends, so a delegate whose turn is
        // still to come gets the current key.
        m_handlersToRemove.push_back(delegate);
        m_bToRemove = true;
    } else {
        forceRemoveDelegate(delegate);
    }
}

void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* delegate) {
    if (CCKeypadHandler* handler = CCKeypadHandler::handlerWithDelegate(delegate)) {
        m_pDelegates->addObject(handler);
    }
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* delegate) {
    for (CCObject* object : *m_pDelegates) {
        CCKeypadHandler* handler = static_cast<CCKeypadHandler*>(object);
        if (handler->getDelegate() == delegate) {
            // The loop must end here, since the array it walks has just changed. If the delegate
            // has a second handler, that one stays.
            m_pDelegates->removeObject(handler);
            return;
        }
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType msgType) {
    if (m_bLocked) return false;  // a key delivered from inside a key handler is dropped
    m_bLocked = true;
    // Taken before the delivery: it tells whether there was a handler, not whether one acted on
    // the key.
    const bool any = m_pDelegates->count() > 0;
    for (CCObject* object : *m_pDelegates) {
        CCKeypadDelegate* delegate = static_cast<CCKeypadHandler*>(object)->getDelegate();
        switch (msgType) {
            case kTypeBackClicked:
                delegate->keyBackClicked();
                break;
            case kTypeMenuClicked:
                delegate->keyMenuClicked();
                break;
        }
    }
    m_bLocked = false;

    // A registered delegate that was removed and added again during the delivery loses its old
    // handler here and gets a new one below, at the end of the array.
    if (m_bToRemove) {
        m_bToRemove = false;
        std::vector<CCKeypadDelegate*> toRemove;
        // The swap empties the member queue for the next delivery while the loop walks a local
        // one.
        toRemove.swap(m_handlersToRemove);
        for (CCKeypadDelegate* delegate : toRemove) forceRemoveDelegate(delegate);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        std::vector<CCKeypadDelegate*> toAdd;
        toAdd.swap(m_handlersToAdd);
        for (CCKeypadDelegate* delegate : toAdd) forceAddDelegate(delegate);
    }
    return any;
}

}  // namespace engine
