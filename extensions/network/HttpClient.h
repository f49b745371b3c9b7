#pragma once

#include <cstddef>
#include <string>

#include "engine/cocoa/CCObject.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace engine {

// Performs HTTP requests side by side on one worker thread (libcurl's multi interface), so a
// slow or stuck server holds up only its own requests, and hands the responses to their
// targets on the main thread in the order their transfers ended, one per frame, from a
// scheduler callback that pauses itself while nothing is outstanding.
//
// Only http and https are spoken, redirects are limited, TLS peers are always verified
// and response sizes are capped: URLs may come from outside data. An https request is
// redirected only to its own server (https, the same host and port), never to plain http.
class CCHttpClient : public CCObject {
public:
    static constexpr int kDefaultTimeoutForConnect = 30;
    static constexpr int kDefaultTimeoutForRead = 60;
    static constexpr std::size_t kDefaultMaxResponseSize = 8 * 1024 * 1024;
    static constexpr long kMaxRedirects = 5;

    // The client, created on first use. Main thread only.
    static CCHttpClient* getInstance();

    // Stops the worker (transfers in progress are aborted), drops every request and response
    // still queued without calling back, and destroys the client. Main thread only. The
    // program's owner calls it as it ends; without it the worker stops with the statics.
    static void destroyInstance();

    // Queues the request; a null request is ignored.
    void send(CCHttpRequest* request);

    // Seconds allowed to connect, and for the whole transfer. Taken by each request when
    // the worker starts it.
    void setTimeoutForConnect(int value);
    int getTimeoutForConnect();
    void setTimeoutForRead(int value);
    int getTimeoutForRead();

    // Largest response body accepted, in bytes (the received header lines have the same
    // limit); a larger answer fails the transfer and is aborted.
    void setMaxResponseSize(std::size_t bytes);
    std::size_t getMaxResponseSize();

    // PEM file of the certificate authorities to trust; empty (the default) means the
    // system's store. Verification itself cannot be turned off.
    void setCACertificateFile(const char* path);
    std::string getCACertificateFile();

    // The per-frame callback: hands out at most one finished response.
    void dispatchResponseCallbacks(float delta);

    // Responses finished by the worker and not yet handed out.
    unsigned int getPendingResponseCount();

    // Requests sent and not yet handed out, finished or not. Main thread only.
    static unsigned int getOutstandingRequestCount();

private:
    CCHttpClient();
    ~CCHttpClient() override;

    // Creates the queues and starts the worker; false when the worker cannot be started.
    bool lazyInitThreadSemphore();

    // Guarded by a mutex of their own: the worker reads them as it starts a transfer.
    int _timeoutForConnect;
    int _timeoutForRead;
    std::size_t _maxResponseSize;
    std::string _caCertificateFile;
};

}  // namespace engine
