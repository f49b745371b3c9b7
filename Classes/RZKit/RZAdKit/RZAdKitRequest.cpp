/*
 * Ties the lifetime of one attached object to the request: retained when set, released when
 * replaced or when the request is destroyed.
 */
#include "RZKit/RZAdKit/RZAdKitRequest.h"

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"

namespace razorbill {

RZAdKitRequest::~RZAdKitRequest() {
    CC_SAFE_RELEASE(m_userObject);
    engine::CCLog("~RZAdKitRequest");
}

void RZAdKitRequest::setUserObject(engine::CCObject* object) {
    if (object == m_userObject) return;
    // Retained first, in case releasing the old object would take the new one with it.
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(m_userObject);
    m_userObject = object;
}

}  // namespace razorbill
