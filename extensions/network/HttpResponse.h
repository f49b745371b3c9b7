#pragma once

#include <string>
#include <vector>

#include "engine/cocoa/CCObject.h"
#include "network/HttpRequest.h"

namespace engine {

// The answer to one request: made and filled by the client's worker thread, handed to the
// request's target on the main thread.
class CCHttpResponse : public CCObject {
public:
    // Retains the request.
    explicit CCHttpResponse(CCHttpRequest* request);
    ~CCHttpResponse() override;

    CCHttpRequest* getHttpRequest() const { return _pHttpRequest; }

    // True only when the transfer completed with status 200.
    bool isSucceed() const { return _succeed; }

    std::vector<char>* getResponseData() { return &_responseData; }
    // The header lines exactly as received, concatenated.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }

    // The HTTP status, or -1 when none was received.
    int getResponseCode() const { return _responseCode; }

    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

    void setSucceed(bool value) { _succeed = value; }
    void setResponseCode(int value) { _responseCode = value; }
    void setErrorBuffer(const char* value) { _errorBuffer = value ? value : ""; }

protected:
    CCHttpRequest* _pHttpRequest;
    bool _succeed;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int _responseCode;
    std::string _errorBuffer;
};

}  // namespace engine
