/*
 * Builds the handlers that tie a delegate to its priority and, for targeted ones, to its swallow
 * flag and the set of touches it has claimed. The factories create a handler, initialise it and
 * return it autoreleased, so whoever stores it must hold a reference. A handler in turn holds a
 * reference to its delegate if that is a CCObject, from setDelegate until it is replaced or the
 * handler is destroyed.
 */
#include "engine/touch_dispatcher/CCTouchHandler.h"

#include "engine/cocoa/CCSet.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {
// CCTouchDelegate does not derive from CCObject, so the cast is resolved at run time. It gives
// null for a null pointer or a delegate that is no CCObject; such a delegate is not retained and
// must outlive its handler.
CCObject* objectOf(CCTouchDelegate* delegate) { return dynamic_cast<CCObject*>(delegate); }
}  // namespace

CCTouchHandler::~CCTouchHandler() {
    if (CCObject* object = objectOf(m_pDelegate)) object->release();
}

CCTouchHandler* CCTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    CCTouchHandler* handler = new CCTouchHandler();
    if (handler->initWithDelegate(delegate, priority)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
    CCAssert(delegate != nullptr, "touch delegate should not be null");
    if (!delegate) return false;
    setDelegate(delegate);
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

void CCTouchHandler::setDelegate(CCTouchDelegate* delegate) {
    // The new delegate is retained before the old one is released, so setting the same delegate
    // again cannot free it in between.
    if (CCObject* object = objectOf(delegate)) object->retain();
    if (CCObject* object = objectOf(m_pDelegate)) object->release();
    m_pDelegate = delegate;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    CCStandardTouchHandler* handler = new CCStandardTouchHandler();
    if (handler->initWithDelegate(delegate, priority)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

CCTargetedTouchHandler::~CCTargetedTouchHandler() { CC_SAFE_RELEASE(m_pClaimedTouches); }

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority,
                                                                    bool swallow) {
    CCTargetedTouchHandler* handler = new CCTargetedTouchHandler();
    if (handler->initWithDelegate(delegate, priority, swallow)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallow) {
    // The base class must be named: an unqualified call would pick this class's two-argument
    // version, which calls back here without end.
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
    CC_SAFE_RELEASE(m_pClaimedTouches);
    m_pClaimedTouches = new CCSet();
    m_bSwallowsTouches = swallow;
    return true;
}

// A targeted handler set up without a swallow flag lets its claimed touches pass on.
bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
    return initWithDelegate(delegate, priority, false);
}

}  // namespace engine
