/*
 * Copies the request body and holds a reference on the callback target, which the destructor gives
 * up.
 */
#include "network/HttpRequest.h"

#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCHttpRequest::CCHttpRequest()
    : _requestType(kHttpUnknown), _pTarget(nullptr), _pSelector(nullptr), _pUserData(nullptr) {}

CCHttpRequest::~CCHttpRequest() { CC_SAFE_RELEASE(_pTarget); }

void CCHttpRequest::setRequestData(const char* buffer, unsigned int len) {
    // A null buffer with a non-zero length would form an invalid range; with length zero the body
    // simply becomes empty.
    if (buffer == nullptr) len = 0;
    _requestData.assign(buffer, buffer + len);
}

void CCHttpRequest::setResponseCallback(CCObject* target, SEL_HttpResponse selector) {
    // Retain first: the new target may be the one already held.
    CC_SAFE_RETAIN(target);
    CC_SAFE_RELEASE(_pTarget);
    _pTarget = target;
    _pSelector = selector;
}

}  // namespace engine
