#pragma once

#include <string>
#include <vector>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCHttpClient;
class CCHttpResponse;

// Response callback: a member function of the target taking the client and the response.
typedef void (CCObject::*SEL_HttpResponse)(CCHttpClient* client, CCHttpResponse* response);
#define httpresponse_selector(_SELECTOR) (engine::SEL_HttpResponse)(&_SELECTOR)

// One HTTP request: what to fetch and whom to tell. Built on the main thread, read by the
// client's worker thread while it is queued or being performed.
class CCHttpRequest : public CCObject {
public:
    typedef enum {
        kHttpGet,
        kHttpPost,
        kHttpPut,
        kHttpDelete,
        kHttpUnknown,
    } HttpRequestType;

    CCHttpRequest();
    ~CCHttpRequest() override;

    void setRequestType(HttpRequestType type) { _requestType = type; }
    HttpRequestType getRequestType() const { return _requestType; }

    // A null URL is taken as empty.
    void setUrl(const char* url) { _url = url ? url : ""; }
    const char* getUrl() const { return _url.c_str(); }

    // The body of POST and PUT.
    void setRequestData(const char* buffer, unsigned int len);
    char* getRequestData() { return _requestData.data(); }
    int getRequestDataSize() const { return static_cast<int>(_requestData.size()); }

    void setTag(const char* tag) { _tag = tag ? tag : ""; }
    const char* getTag() const { return _tag.c_str(); }

    void setUserData(void* userData) { _pUserData = userData; }
    void* getUserData() const { return _pUserData; }

    // Each entry is one complete header line such as "Accept: text/plain".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    std::vector<std::string> getHeaders() const { return _headers; }

    // Seconds the whole transfer may take; 0 (the default) takes the client's read timeout.
    void setTimeout(int seconds) { _timeout = seconds > 0 ? seconds : 0; }
    int getTimeout() const { return _timeout; }

    // The target is retained until the request dies or another target replaces it.
    void setResponseCallback(CCObject* target, SEL_HttpResponse selector);
    CCObject* getTarget() const { return _pTarget; }
    SEL_HttpResponse getSelector() const { return _pSelector; }

protected:
    HttpRequestType _requestType;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    CCObject* _pTarget;
    SEL_HttpResponse _pSelector;
    void* _pUserData;
    std::vector<std::string> _headers;
    int _timeout = 0;
};

}  // namespace engine
