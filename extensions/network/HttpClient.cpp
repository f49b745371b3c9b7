#include "network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCCountedWork.h"

namespace engine {

namespace {

CCHttpClient* s_pHttpClient = nullptr;

// Set by the main thread to stop the worker; transfers in progress are dropped.
std::atomic<bool> need_quit{false};

// The request queue and the worker's sleep share one mutex, so a request appended between
// the worker's check and its wait cannot be missed. While transfers run the worker sleeps in
// libcurl instead and is woken through its multi handle (published under the same mutex: it
// is the worker's and goes when the worker ends).
CCArray* s_requestQueue = nullptr;
std::mutex s_requestQueueMutex;
std::condition_variable s_SleepCondition;
CURLM* s_multi = nullptr;

CCArray* s_responseQueue = nullptr;
std::mutex s_responseQueueMutex;

std::mutex s_settingsMutex;

void stopNetworkThread();

// The worker thread. A program that never calls destroyInstance still ends cleanly: the
// worker is stopped as this object goes with the other statics (a joinable std::thread
// would end the process). Declared after the mutex and condition it uses, so it goes first.
struct NetworkWorker {
    std::thread thread;
    ~NetworkWorker() { stopNetworkThread(); }
};
NetworkWorker s_networkWorker;
std::thread& s_networkThread = s_networkWorker.thread;

// Requests sent and not yet dispatched. Main thread only.
int s_asyncRequestCount = 0;

// What a transfer needs from the client, read once as it starts.
struct TransferSettings {
    long timeoutForConnect;
    long timeoutForRead;
    std::size_t maxResponseSize;
    std::string caCertificateFile;
};

// Collects received bytes up to a limit; past it the transfer is refused.
struct ByteSink {
    std::vector<char>* bytes;
    std::size_t limit;
    bool overflowed;
};

size_t appendBytes(char* ptr, size_t size, size_t nmemb, void* userdata) {
    ByteSink* sink = static_cast<ByteSink*>(userdata);
    const size_t length = size * nmemb;
    if (length > sink->limit - sink->bytes->size()) {
        sink->overflowed = true;
        return 0;  // anything but length makes libcurl abort the transfer
    }
    sink->bytes->insert(sink->bytes->end(), ptr, ptr + length);
    return length;
}

size_t writeData(char* ptr, size_t size, size_t nmemb, void* userdata) {
    return appendBytes(ptr, size, nmemb, userdata);
}

size_t writeHeaderData(char* ptr, size_t size, size_t nmemb, void* userdata) {
    return appendBytes(ptr, size, nmemb, userdata);
}

// A header line must stay one line: CR or LF would smuggle in further headers, and NUL
// would silently cut the line short.
bool isSafeHeaderLine(const std::string& line) {
    return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Scheme, host and port of an address as libcurl reads it, the port always given; the host
// in lower case, as names are compared without regard to case.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

bool originOf(const char* url, Origin* origin) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool ok = curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK;
    const std::pair<CURLUPart, std::string*> parts[] = {{CURLUPART_SCHEME, &origin->scheme},
                                                        {CURLUPART_HOST, &origin->host},
                                                        {CURLUPART_PORT, &origin->port}};
    for (const auto& part : parts) {
        char* text = nullptr;
        ok = ok && curl_url_get(parsed, part.first, &text, CURLU_DEFAULT_PORT) == CURLUE_OK;
        if (text) {
            *part.second = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(parsed);
    for (char& c : origin->host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ok;
}

// What may be followed from a request's address. An https request was asked for over verified
// TLS from one server: it is followed only to that server (https, the same host and port), so no
// redirect hands its answer to plain http or to another service of the host.
struct RedirectPolicy {
    CURL* handle = nullptr;
    bool httpsOnly = false;
    Origin origin;
    std::string refusal;  // why a hop was refused, for the response's error text
};

std::string refusalOf(const Origin& hop, const Origin& origin) {
    const std::string target = hop.host.empty() ? hop.scheme : hop.scheme + "://" + hop.host + ":" + hop.port;
    return "Redirect to " + target + " refused: an https request stays with " + origin.host + ":" +
           origin.port;
}

// Called before each request of a transfer goes out, the redirected ones included.
int checkRedirectHop(void* data, char*, char*, int, int) {
    auto* policy = static_cast<RedirectPolicy*>(data);
    if (!policy->httpsOnly) return CURL_PREREQFUNC_OK;
    char* url = nullptr;
    Origin hop;
    if (curl_easy_getinfo(policy->handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url &&
        originOf(url, &hop) && hop == policy->origin) {
        return CURL_PREREQFUNC_OK;
    }
    policy->refusal = refusalOf(hop, policy->origin);
    return CURL_PREREQFUNC_ABORT;
}

curl_off_t announcedSizeLimit(const TransferSettings& settings) {
    const std::size_t largest = static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());
    return static_cast<curl_off_t>(std::min(settings.maxResponseSize, largest));
}

// One easy handle with its header list, both released when the transfer ends.
class CURLRaii {
public:
    CURLRaii() : _curl(curl_easy_init()), _headers(nullptr) {}
    ~CURLRaii() {
        if (_curl) curl_easy_cleanup(_curl);
        if (_headers) curl_slist_free_all(_headers);
    }
    CURLRaii(const CURLRaii&) = delete;
    CURL* handle() const { return _curl; }
    CURLRaii& operator=(const CURLRaii&) = delete;

    template <typename T>
    bool setOption(CURLoption option, T data) {
        return curl_easy_setopt(_curl, option, data) == CURLE_OK;
    }

    // Prepares the handle; on failure *error names the reason.
    bool init(CCHttpRequest* request, const TransferSettings& settings, ByteSink* body, ByteSink* header,
              RedirectPolicy* redirects, char* errorBuffer, std::string* error) {
        if (!_curl) {
            *error = "Could not create a transfer handle";
            return false;
        }
        redirects->handle = _curl;
        redirects->httpsOnly =
            originOf(request->getUrl(), &redirects->origin) && redirects->origin.scheme == "https";
        if (!configureCURL(settings, *redirects, errorBuffer)) {
            *error = "Could not configure the transfer";
            return false;
        }
        const std::vector<std::string> headers = request->getHeaders();
        for (const std::string& line : headers) {
            if (!isSafeHeaderLine(line)) {
                *error = "Header line holds CR, LF or NUL";
                return false;
            }
            curl_slist* list = curl_slist_append(_headers, line.c_str());
            if (!list) {
                *error = "Could not build the header list";
                return false;
            }
            _headers = list;
        }
        if (_headers && !setOption(CURLOPT_HTTPHEADER, _headers)) {
            *error = "Could not set the header lines";
            return false;
        }
        if (!setOption(CURLOPT_URL, request->getUrl()) || !setOption(CURLOPT_WRITEFUNCTION, writeData) ||
            !setOption(CURLOPT_WRITEDATA, body) || !setOption(CURLOPT_HEADERFUNCTION, writeHeaderData) ||
            !setOption(CURLOPT_HEADERDATA, header)) {
            *error = "Could not set up the transfer";
            return false;
        }
        return true;
    }

    // After the transfer ended with *result: true only when it completed with status 200.
    bool completed(int* responseCode, CURLcode* result) {
        if (*result != CURLE_OK) return false;
        long code = 0;
        *result = curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &code);
        if (*result != CURLE_OK) return false;
        *responseCode = static_cast<int>(code);
        return code == 200;
    }

private:
    bool configureCURL(const TransferSettings& settings, RedirectPolicy& redirects, char* errorBuffer) {
        // Every transfer starts with an empty error text.
        errorBuffer[0] = '\0';
        bool ok = setOption(CURLOPT_ERRORBUFFER, errorBuffer) &&
                  setOption(CURLOPT_TIMEOUT, settings.timeoutForRead) &&
                  setOption(CURLOPT_CONNECTTIMEOUT, settings.timeoutForConnect) &&
                  setOption(CURLOPT_SSL_VERIFYPEER, 1L) && setOption(CURLOPT_SSL_VERIFYHOST, 2L) &&
                  setOption(CURLOPT_NOSIGNAL, 1L) &&
                  // URLs may come from outside data: nothing but the web, also on redirects.
                  setOption(CURLOPT_PROTOCOLS_STR, "http,https") &&
                  setOption(CURLOPT_REDIR_PROTOCOLS_STR, redirects.httpsOnly ? "https" : "http,https") &&
                  setOption(CURLOPT_PREREQFUNCTION, checkRedirectHop) &&
                  setOption(CURLOPT_PREREQDATA, &redirects) &&
                  setOption(CURLOPT_MAXREDIRS, CCHttpClient::kMaxRedirects) &&
                  // Refuses an announced oversized body before it is read.
                  setOption(CURLOPT_MAXFILESIZE_LARGE, announcedSizeLimit(settings));
        if (ok && !settings.caCertificateFile.empty()) {
            ok = setOption(CURLOPT_CAINFO, settings.caCertificateFile.c_str());
        }
        return ok;
    }

    CURL* _curl;
    curl_slist* _headers;
};

// libcurl reads a null POSTFIELDS as "read the body from the read callback" (stdin by
// default), so an empty body is given as an empty string.
const char* bodyOf(CCHttpRequest* request) {
    return request->getRequestDataSize() > 0 ? request->getRequestData() : "";
}

bool applyTypeOptions(CURLRaii& curl, CCHttpRequest* request) {
    switch (request->getRequestType()) {
        case CCHttpRequest::kHttpGet:
            return curl.setOption(CURLOPT_FOLLOWLOCATION, 1L);
        case CCHttpRequest::kHttpPost:
            return curl.setOption(CURLOPT_POST, 1L) && curl.setOption(CURLOPT_POSTFIELDS, bodyOf(request)) &&
                   curl.setOption(CURLOPT_POSTFIELDSIZE, static_cast<long>(request->getRequestDataSize()));
        case CCHttpRequest::kHttpPut:
            return curl.setOption(CURLOPT_CUSTOMREQUEST, "PUT") &&
                   curl.setOption(CURLOPT_POSTFIELDS, bodyOf(request)) &&
                   curl.setOption(CURLOPT_POSTFIELDSIZE, static_cast<long>(request->getRequestDataSize()));
        case CCHttpRequest::kHttpDelete:
            return curl.setOption(CURLOPT_CUSTOMREQUEST, "DELETE") &&
                   curl.setOption(CURLOPT_FOLLOWLOCATION, 1L);
        default:
            return false;
    }
}

bool isKnownType(CCHttpRequest::HttpRequestType type) {
    return type == CCHttpRequest::kHttpGet || type == CCHttpRequest::kHttpPost ||
           type == CCHttpRequest::kHttpPut || type == CCHttpRequest::kHttpDelete;
}

// Scheme, host and port of an address: what a log line may show of it (paths and queries
// can carry keys).
std::string hostOf(const char* url) {
    const std::string text = url ? url : "";
    const size_t scheme = text.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = text.find_first_of("/?#", hostStart);
    std::string host = text.substr(0, hostEnd);
    // Credentials before the host are never shown.
    const size_t at = host.rfind('@');
    if (at != std::string::npos && at >= hostStart) host.erase(hostStart, at + 1 - hostStart);
    return host;
}

// libcurl's global set-up, once per process before any transfer; its result decides whether
// any transfer can run.
CURLcode curlGlobalInit() {
    static const CURLcode result = [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            CCLog("CCHttpClient::getInstance(): curl_global_init: %s", curl_easy_strerror(code));
        return code;
    }();
    return result;
}

// One request in flight: its response (the worker's reference), its handle and what the
// handle's callbacks write to. Worker only; never moved once started.
struct Transfer {
    Transfer(CCHttpResponse* transferResponse, const TransferSettings& transferSettings)
        : response(transferResponse),
          settings(transferSettings),
          body{transferResponse->getResponseData(), transferSettings.maxResponseSize, false},
          header{transferResponse->getResponseHeader(), transferSettings.maxResponseSize, false} {
        errorBuffer[0] = '\0';
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CCHttpResponse* response;
    TransferSettings settings;
    ByteSink body;
    ByteSink header;
    RedirectPolicy redirects;
    CURLRaii curl;
    char errorBuffer[CURL_ERROR_SIZE];
};

// Sets up the transfer's handle; false, with the reason in the response, when it cannot run.
bool prepareTransfer(Transfer& transfer) {
    CCHttpResponse* response = transfer.response;
    CCHttpRequest* request = response->getHttpRequest();
    response->setResponseCode(-1);
    response->setSucceed(false);

    if (curlGlobalInit() != CURLE_OK) {
        response->setErrorBuffer(
            (std::string("libcurl is not set up: ") + curl_easy_strerror(curlGlobalInit())).c_str());
        return false;
    }
    const CCHttpRequest::HttpRequestType type = request->getRequestType();
    if (!isKnownType(type)) {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown request type %d", static_cast<int>(type));
        response->setErrorBuffer(text);
        return false;
    }
    std::string error;
    if (!transfer.curl.init(request, transfer.settings, &transfer.body, &transfer.header, &transfer.redirects,
                            transfer.errorBuffer, &error)) {
        response->setErrorBuffer(error.c_str());
        return false;
    }
    if (!applyTypeOptions(transfer.curl, request)) {
        response->setErrorBuffer("Could not set up the request method");
        return false;
    }
    return true;
}

// Records the outcome of a transfer that ended with result in its response.
void finishTransfer(Transfer& transfer, CURLcode result) {
    CCHttpResponse* response = transfer.response;
    int responseCode = -1;
    const bool succeeded = transfer.curl.completed(&responseCode, &result);
    response->setResponseCode(responseCode);
    response->setSucceed(succeeded);
    if (succeeded) return;

    const RedirectPolicy& redirects = transfer.redirects;
    if (transfer.body.overflowed || transfer.header.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        char text[96];
        std::snprintf(text, sizeof text, "Response larger than %zu bytes", transfer.settings.maxResponseSize);
        response->setErrorBuffer(text);
    } else if (result == CURLE_UNSUPPORTED_PROTOCOL && redirects.httpsOnly) {
        // The address itself was https: what libcurl refused was a redirect's.
        char* target = nullptr;
        Origin hop;
        if (curl_easy_getinfo(transfer.curl.handle(), CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
            !target || !originOf(target, &hop)) {
            hop.scheme = "another protocol";
        }
        response->setErrorBuffer(refusalOf(hop, redirects.origin).c_str());
    } else if (!redirects.refusal.empty()) {
        response->setErrorBuffer(redirects.refusal.c_str());
    } else if (result != CURLE_OK) {
        // Not every failure leaves a message in the error buffer.
        response->setErrorBuffer(transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer
                                                                 : curl_easy_strerror(result));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "HTTP status %d", responseCode);
        response->setErrorBuffer(text);
    }
}

// Hands a response to the main thread, giving up the worker's reference.
void queueResponse(CCHttpResponse* response) {
    {
        std::lock_guard<std::mutex> lock(s_responseQueueMutex);
        s_responseQueue->addObject(response);
        // Let go before the main thread can take it from the queue: the last release frees the
        // request and releases its target, which must happen on the main thread.
        response->release();
    }
    // The request's work (counted from send) is done once its answer is queued.
    CCCountedWork::end();
}

// Logs a failed response and hands it to the main thread.
void deliverResponse(CCHttpResponse* response) {
    if (!response->isSucceed()) {
        CCLog("CCHttpClient::send(): %s: %s", hostOf(response->getHttpRequest()->getUrl()).c_str(),
              response->getErrorBuffer());
    }
    queueResponse(response);
}

TransferSettings currentSettings(CCHttpClient* client, CCHttpRequest* request) {
    TransferSettings settings;
    settings.timeoutForConnect = client->getTimeoutForConnect();
    settings.timeoutForRead = request->getTimeout() > 0 ? request->getTimeout() : client->getTimeoutForRead();
    settings.maxResponseSize = client->getMaxResponseSize();
    settings.caCertificateFile = client->getCACertificateFile();
    return settings;
}

// Takes the requests queued so far, in order, each with the queue's reference; waits for one
// first when idle. None when the worker is to quit.
std::vector<CCHttpRequest*> takeRequests(bool idle) {
    std::vector<CCHttpRequest*> requests;
    std::unique_lock<std::mutex> lock(s_requestQueueMutex);
    if (idle) s_SleepCondition.wait(lock, [] { return need_quit.load() || s_requestQueue->count() > 0; });
    if (need_quit.load()) return requests;
    while (s_requestQueue->count() > 0) {
        requests.push_back(static_cast<CCHttpRequest*>(s_requestQueue->objectAtIndex(0)));
        s_requestQueue->removeObjectAtIndex(0, false);
    }
    return requests;
}

// The worker: runs every request sent side by side through one libcurl multi handle, so a
// slow or stuck server holds up only its own transfers, and queues each response as its
// transfer ends.
void networkThread(CCHttpClient* client) {
    CURLM* multi = curlGlobalInit() == CURLE_OK ? curl_multi_init() : nullptr;
    {
        std::lock_guard<std::mutex> lock(s_requestQueueMutex);
        s_multi = multi;
    }
    std::vector<std::unique_ptr<Transfer>> transfers;
    while (!need_quit.load()) {
        for (CCHttpRequest* request : takeRequests(transfers.empty())) {
            auto* response = new CCHttpResponse(request);
            request->release();
            auto transfer = std::make_unique<Transfer>(response, currentSettings(client, request));
            if (!prepareTransfer(*transfer)) {
                deliverResponse(response);
            } else if (!multi || curl_multi_add_handle(multi, transfer->curl.handle()) != CURLM_OK) {
                response->setErrorBuffer("Could not start the transfer");
                deliverResponse(response);
            } else {
                transfers.push_back(std::move(transfer));
            }
        }
        if (transfers.empty() || need_quit.load()) continue;

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* handle = message->easy_handle;
            const CURLcode result = message->data.result;
            auto done = std::find_if(
                transfers.begin(), transfers.end(),
                [handle](const std::unique_ptr<Transfer>& t) { return t->curl.handle() == handle; });
            if (done == transfers.end()) continue;
            curl_multi_remove_handle(multi, handle);
            finishTransfer(**done, result);
            deliverResponse((*done)->response);
            transfers.erase(done);
        }
        // Sleeps until a socket is ready, one of libcurl's timers is due or send() wakes it.
        if (!transfers.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Quitting: transfers in progress are dropped unanswered; their responses go to the main
    // thread with the rest of the queue.
    for (const std::unique_ptr<Transfer>& transfer : transfers) {
        curl_multi_remove_handle(multi, transfer->curl.handle());
        transfer->response->setErrorBuffer("Aborted: the client was stopped");
        queueResponse(transfer->response);
    }
    transfers.clear();
    {
        std::lock_guard<std::mutex> lock(s_requestQueueMutex);
        s_multi = nullptr;
    }
    if (multi) curl_multi_cleanup(multi);
}

// Wakes the worker wherever it sleeps. The request queue's mutex is held.
void wakeWorker() {
    s_SleepCondition.notify_all();
    if (s_multi) curl_multi_wakeup(s_multi);
}

// Stops and joins the worker; what it left queued stays for the caller to drop.
void stopNetworkThread() {
    if (!s_networkThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(s_requestQueueMutex);
        need_quit.store(true);
        wakeWorker();
    }
    s_networkThread.join();
}

CCScheduler* scheduler() { return CCDirector::sharedDirector()->getScheduler(); }

void releaseQueue(CCArray*& queue) {
    if (!queue) return;
    queue->removeAllObjects();
    queue->release();
    queue = nullptr;
}

}  // namespace

CCHttpClient* CCHttpClient::getInstance() {
    if (s_pHttpClient == nullptr) {
        // Once per process, before any transfer and before the worker exists.
        curlGlobalInit();
        s_pHttpClient = new CCHttpClient();
        // Every frame, but only while responses are outstanding.
        scheduler()->scheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks),
                                      s_pHttpClient, 0, false);
        scheduler()->pauseTarget(s_pHttpClient);
    }
    return s_pHttpClient;
}

void CCHttpClient::destroyInstance() {
    if (s_pHttpClient == nullptr) return;
    stopNetworkThread();
    {
        std::lock_guard<std::mutex> lock(s_requestQueueMutex);
        // Requests the worker never took end unanswered.
        if (s_requestQueue)
            for (unsigned int i = 0; i < s_requestQueue->count(); ++i) CCCountedWork::end();
        releaseQueue(s_requestQueue);
    }
    {
        std::lock_guard<std::mutex> lock(s_responseQueueMutex);
        releaseQueue(s_responseQueue);
    }
    s_asyncRequestCount = 0;
    CCHttpClient* client = s_pHttpClient;
    s_pHttpClient = nullptr;
    scheduler()->unscheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks), client);
    client->release();
}

CCHttpClient::CCHttpClient()
    : _timeoutForConnect(kDefaultTimeoutForConnect),
      _timeoutForRead(kDefaultTimeoutForRead),
      _maxResponseSize(kDefaultMaxResponseSize) {}

CCHttpClient::~CCHttpClient() {}

bool CCHttpClient::lazyInitThreadSemphore() {
    if (s_requestQueue == nullptr) {
        s_requestQueue = new CCArray();
        s_responseQueue = new CCArray();
    }
    if (s_networkThread.joinable()) return true;

    need_quit.store(false);
    try {
        s_networkThread = std::thread(networkThread, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CCHttpClient::send(CCHttpRequest* request) {
    const bool workerRunning = lazyInitThreadSemphore();
    if (request == nullptr) return;

    ++s_asyncRequestCount;
    // Under way until its response is queued: the virtual clock waits for the answer.
    CCCountedWork::begin();
    if (workerRunning) {
        std::lock_guard<std::mutex> lock(s_requestQueueMutex);
        s_requestQueue->addObject(request);
        wakeWorker();
    } else {
        // Without a worker the request fails at once and is answered like any other.
        CCHttpResponse* response = new CCHttpResponse(request);
        response->setErrorBuffer("Could not start the network thread");
        response->retain();
        queueResponse(response);
        response->release();
    }
    scheduler()->resumeTarget(this);
}

void CCHttpClient::setTimeoutForConnect(int value) {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    _timeoutForConnect = value;
}

int CCHttpClient::getTimeoutForConnect() {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return _timeoutForConnect;
}

void CCHttpClient::setTimeoutForRead(int value) {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    _timeoutForRead = value;
}

int CCHttpClient::getTimeoutForRead() {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return _timeoutForRead;
}

void CCHttpClient::setMaxResponseSize(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    _maxResponseSize = bytes;
}

std::size_t CCHttpClient::getMaxResponseSize() {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return _maxResponseSize;
}

void CCHttpClient::setCACertificateFile(const char* path) {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    _caCertificateFile = path ? path : "";
}

std::string CCHttpClient::getCACertificateFile() {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return _caCertificateFile;
}

unsigned int CCHttpClient::getPendingResponseCount() {
    std::lock_guard<std::mutex> lock(s_responseQueueMutex);
    return s_responseQueue ? s_responseQueue->count() : 0;
}

unsigned int CCHttpClient::getOutstandingRequestCount() {
    return s_asyncRequestCount > 0 ? static_cast<unsigned int>(s_asyncRequestCount) : 0;
}

void CCHttpClient::dispatchResponseCallbacks(float) {
    CCHttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_responseQueueMutex);
        if (s_responseQueue && s_responseQueue->count() > 0) {
            // The queue's reference becomes ours.
            response = static_cast<CCHttpResponse*>(s_responseQueue->objectAtIndex(0));
            s_responseQueue->removeObjectAtIndex(0, false);
        }
    }

    if (response) {
        --s_asyncRequestCount;
        CCHttpRequest* request = response->getHttpRequest();
        CCObject* target = request->getTarget();
        SEL_HttpResponse selector = request->getSelector();
        if (target && selector) {
            (target->*selector)(this, response);
        }
        response->release();
        // The callback may have destroyed the client.
        if (s_pHttpClient != this) return;
    }
    if (s_asyncRequestCount == 0) {
        scheduler()->pauseTarget(this);
    }
}

}  // namespace engine
