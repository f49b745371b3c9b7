/*
 * Ties a handler to its delegate through a reference on the CCObject behind it, taken in
 * setDelegate and given back on replacement or destruction.
 */
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"

namespace engine {

namespace {
// Null for a null delegate or one that is not a CCObject; such a delegate is stored without a
// reference.
CCObject* objectOf(CCKeypadDelegate* delegate) { return dynamic_cast<CCObject*>(delegate); }
}  // namespace

CCKeypadHandler::~CCKeypadHandler() {
    if (CCObject* object = objectOf(m_pDelegate)) object->release();
}

CCKeypadHandler* CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate* delegate) {
    CCKeypadHandler* handler = new CCKeypadHandler();
    if (handler->initWithDelegate(delegate)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* delegate) {
    if (!delegate) return false;
    setDelegate(delegate);
    return true;
}

void CCKeypadHandler::setDelegate(CCKeypadDelegate* delegate) {
    // Retain comes first: setting the same delegate again must not drop its last reference.
    if (CCObject* object = objectOf(delegate)) object->retain();
    if (CCObject* object = objectOf(m_pDelegate)) object->release();
    m_pDelegate = delegate;
}

}  // namespace engine
