/*
 * Checks defaults, copying and reference counting of requests and responses on the objects alone,
 * with no request sent. Objects made with new start with one reference, held by the test, and the
 * retainCount checks show when a request holds its target or a response holds its request. The
 * tests end by releasing their own references, which destroys whatever nothing else still holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

using engine::CCHttpRequest;
using engine::CCHttpResponse;
using engine::CCObject;

namespace {

// Two handlers with the same signature give two different selectors to compare; their bodies are
// empty because no test calls them.
class Target : public CCObject {
public:
    void onResponse(engine::CCHttpClient*, CCHttpResponse*) {}
    void onOther(engine::CCHttpClient*, CCHttpResponse*) {}
};

TEST(HttpRequest, StartsEmptyWithUnknownType) {
    CCHttpRequest* request = new CCHttpRequest();
    EXPECT_EQ(request->getRequestType(), CCHttpRequest::kHttpUnknown);
    // The number is checked as well as the name, so an enumerator inserted before this one shows
    // up here.
    EXPECT_EQ(static_cast<int>(request->getRequestType()), 4);
    EXPECT_STREQ(request->getUrl(), "");
    EXPECT_STREQ(request->getTag(), "");
    EXPECT_EQ(request->getRequestDataSize(), 0);
    EXPECT_TRUE(request->getHeaders().empty());
    EXPECT_EQ(request->getTarget(), nullptr);
    EXPECT_EQ(request->getSelector(), nullptr);
    EXPECT_EQ(request->getUserData(), nullptr);
    request->release();
}

TEST(HttpRequest, KeepsItsOwnCopyOfBodyAndHeaders) {
    CCHttpRequest* request = new CCHttpRequest();
    // The zero in the middle catches a copy that stops at a terminator: it would keep 1 byte
    // instead of 4.
    char body[] = {'a', '\0', 'b', '\xff'};
    request->setRequestData(body, sizeof body);
    // Changed after the call, so a request that merely pointed at this buffer would show 'z'
    // below.
    body[0] = 'z';
    ASSERT_EQ(request->getRequestDataSize(), 4);
    EXPECT_EQ(std::memcmp(request->getRequestData(), "a\0b\xff", 4), 0);

    std::vector<std::string> headers{"Accept: text/plain", "X-Token: 42"};
    request->setHeaders(headers);
    headers.clear();
    EXPECT_EQ(request->getHeaders(), (std::vector<std::string>{"Accept: text/plain", "X-Token: 42"}));

    request->setUrl(nullptr);
    EXPECT_STREQ(request->getUrl(), "");
    request->release();
}

TEST(HttpRequest, RetainsItsTargetUntilReplacedOrDestroyed) {
    Target* first = new Target();
    Target* second = new Target();
    CCHttpRequest* request = new CCHttpRequest();

    request->setResponseCallback(first, httpresponse_selector(Target::onResponse));
    // One reference comes from new and one from the request.
    EXPECT_EQ(first->retainCount(), 2u);
    EXPECT_EQ(request->getTarget(), first);
    EXPECT_EQ(request->getSelector(), httpresponse_selector(Target::onResponse));

    // Setting the same target again must not drop its last reference on the way.
    request->setResponseCallback(first, httpresponse_selector(Target::onOther));
    EXPECT_EQ(first->retainCount(), 2u);
    EXPECT_EQ(request->getSelector(), httpresponse_selector(Target::onOther));

    request->setResponseCallback(second, httpresponse_selector(Target::onResponse));
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(second->retainCount(), 2u);

    // This was the only reference to the request, so it is destroyed here and gives up its target:
    // second goes from 2 back to 1.
    request->release();
    EXPECT_EQ(second->retainCount(), 1u);
    first->release();
    second->release();
}

TEST(HttpResponse, StartsFailedWithoutStatusAndHoldsItsRequest) {
    CCHttpRequest* request = new CCHttpRequest();
    CCHttpResponse* response = new CCHttpResponse(request);
    EXPECT_EQ(request->retainCount(), 2u);
    EXPECT_EQ(response->getHttpRequest(), request);
    EXPECT_FALSE(response->isSucceed());
    // No HTTP status is negative, so -1 cannot be mistaken for one.
    EXPECT_EQ(response->getResponseCode(), -1);
    EXPECT_STREQ(response->getErrorBuffer(), "");
    EXPECT_TRUE(response->getResponseData()->empty());
    EXPECT_TRUE(response->getResponseHeader()->empty());

    response->setErrorBuffer(nullptr);
    EXPECT_STREQ(response->getErrorBuffer(), "");
    response->release();
    EXPECT_EQ(request->retainCount(), 1u);
    request->release();
}

}  // namespace
