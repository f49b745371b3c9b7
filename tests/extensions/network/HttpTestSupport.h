#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "network/HttpClient.h"

namespace lftest {

// What a response carried when it was handed out.
struct ReceivedResponse {
    std::string tag;
    bool succeed = false;
    int code = 0;
    std::string body;
    std::string header;
    std::string error;
    int frame = 0;
};

// A response target that records every response it is given.
class ResponseRecorder : public engine::CCObject {
public:
    void onResponse(engine::CCHttpClient* client, engine::CCHttpResponse* response) {
        lastClient = client;
        ReceivedResponse received;
        received.tag = response->getHttpRequest()->getTag();
        received.succeed = response->isSucceed();
        received.code = response->getResponseCode();
        received.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        received.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
        received.error = response->getErrorBuffer();
        received.frame = frame;
        responses.push_back(received);
        if (keepResponses) {
            response->retain();
            kept.push_back(response);
        }
    }

    ~ResponseRecorder() override {
        for (engine::CCHttpResponse* response : kept) response->release();
    }

    std::vector<ReceivedResponse> responses;
    std::vector<engine::CCHttpResponse*> kept;
    engine::CCHttpClient* lastClient = nullptr;
    bool keepResponses = false;
    int frame = 0;
};

// Drives the client frame by frame the way the main loop does.
class HttpClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = new ResponseRecorder();
        client = engine::CCHttpClient::getInstance();
        // Short enough that a broken test fails instead of hanging.
        client->setTimeoutForConnect(10);
        client->setTimeoutForRead(30);
    }

    void TearDown() override {
        engine::CCHttpClient::destroyInstance();
        recorder->release();
    }

    // A request answered to the recorder; the caller holds one reference.
    engine::CCHttpRequest* makeRequest(engine::CCHttpRequest::HttpRequestType type, const std::string& url,
                                       const char* tag = "") {
        engine::CCHttpRequest* request = new engine::CCHttpRequest();
        request->setRequestType(type);
        request->setUrl(url.c_str());
        request->setTag(tag);
        request->setResponseCallback(recorder, httpresponse_selector(ResponseRecorder::onResponse));
        return request;
    }

    // Sends a request to the recorder and drops the caller's reference.
    void send(engine::CCHttpRequest::HttpRequestType type, const std::string& url, const char* tag = "") {
        engine::CCHttpRequest* request = makeRequest(type, url, tag);
        client->send(request);
        request->release();
    }

    engine::CCScheduler* scheduler() { return engine::CCDirector::sharedDirector()->getScheduler(); }

    // One frame of the main loop: the scheduler runs the client's dispatch.
    void frame() {
        ++recorder->frame;
        scheduler()->update(1.0f / 60);
    }

    // Runs frames until the recorder holds count responses (or a generous deadline passes).
    bool runUntilResponses(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (recorder->responses.size() < count && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return recorder->responses.size() >= count;
    }

    // Waits, without running frames, until the worker has finished count responses.
    bool waitForPendingResponses(unsigned int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (client->getPendingResponseCount() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return client->getPendingResponseCount() >= count;
    }

    // The response to the request of the tag: requests run side by side, so responses come in
    // the order their transfers end.
    const ReceivedResponse& byTag(const std::string& tag) {
        static const ReceivedResponse none;
        for (const ReceivedResponse& response : recorder->responses) {
            if (response.tag == tag) return response;
        }
        ADD_FAILURE() << "no response tagged " << tag;
        return none;
    }

    // The one response the recorder holds.
    const ReceivedResponse& only() {
        static const ReceivedResponse none;
        EXPECT_EQ(recorder->responses.size(), 1u);
        return recorder->responses.empty() ? none : recorder->responses.front();
    }

    engine::CCHttpClient* client = nullptr;
    ResponseRecorder* recorder = nullptr;
};

}  // namespace lftest
