/*
 * Keeps the request alive as long as its response, so a callback can still read it.
 */
#include "network/HttpResponse.h"

#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCHttpResponse::CCHttpResponse(CCHttpRequest* request)
    : _pHttpRequest(request), _succeed(false), _responseCode(-1) {
    CC_SAFE_RETAIN(_pHttpRequest);
}

CCHttpResponse::~CCHttpResponse() { CC_SAFE_RELEASE(_pHttpRequest); }

}  // namespace engine
