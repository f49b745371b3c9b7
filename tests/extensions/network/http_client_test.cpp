#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "support/LoopbackHttpServer.h"

using engine::CCHttpClient;
using engine::CCHttpRequest;
using lftest::ReceivedResponse;

namespace {

// A loopback server with the handlers every test here uses.
class HttpClientTest : public lftest::HttpClientFixture {
protected:
    void SetUp() override {
        HttpClientFixture::SetUp();
        httplib::Server& s = server.server();
        // Noted before the answer goes out, so the log is complete once a response arrives.
        s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard<std::mutex> lock(logMutex);
            served.push_back(request.method + " " + request.path);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        s.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Test", "yes");
            response.set_content("Hello, world", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        auto echo = [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.method + "|" + request.get_header_value("X-Token") + "|" +
                                     request.get_header_value("Content-Type") + "|" + request.body,
                                 "application/octet-stream");
        };
        s.Get("/echo", echo);
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Delete("/echo", echo);
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(gateMutex);
            slowEntered = true;
            gateCondition.notify_all();
            gateCondition.wait_for(lock, std::chrono::seconds(30), [this] { return gateOpen; });
            slowFinished = true;
            response.set_content("late", "text/plain");
        });
        s.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1]);
            if (left == 0) {
                response.set_content("arrived", "text/plain");
            } else {
                response.set_redirect("/hop/" + std::to_string(left - 1));
            }
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/hostname");
        });
        s.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1:" + std::to_string(server.port()) + "/");
        });
        s.Get(R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
        });
        // Chunked: the length is not known before the body arrives.
        s.Get(R"(/stream/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const size_t total = std::stoul(request.matches[1]);
            response.set_chunked_content_provider(
                "text/plain", [total](size_t offset, httplib::DataSink& sink) {
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string chunk(std::min<size_t>(64 * 1024, total - offset), 'y');
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        s.Get(R"(/ordered/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.matches[1].str(), "text/plain");
        });
        ASSERT_TRUE(server.start());
    }

    void TearDown() override {
        openGate();
        HttpClientFixture::TearDown();
        server.stop();
    }

    void openGate() {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
        gateCondition.notify_all();
    }

    bool waitUntilSlowEntered() {
        std::unique_lock<std::mutex> lock(gateMutex);
        return gateCondition.wait_for(lock, std::chrono::seconds(30), [this] { return slowEntered; });
    }

    std::vector<std::string> servedRequests() {
        std::lock_guard<std::mutex> lock(logMutex);
        return served;
    }

    lftest::LoopbackHttpServer server;
    std::mutex logMutex;
    std::vector<std::string> served;

    std::mutex gateMutex;
    std::condition_variable gateCondition;
    bool gateOpen = false;
    bool slowEntered = false;
    bool slowFinished = false;
};

TEST_F(HttpClientTest, GetHandsBodyAndHeadersToTheTargetOnTheMainThread) {
    CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpGet, server.url("/hello"), "hello");
    client->send(request);
    ASSERT_TRUE(runUntilResponses(1));

    const ReceivedResponse& response = only();
    EXPECT_TRUE(response.succeed);
    EXPECT_EQ(response.code, 200);
    EXPECT_EQ(response.body, "Hello, world");
    EXPECT_EQ(response.header.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << response.header;
    EXPECT_NE(response.header.find("X-Test: yes\r\n"), std::string::npos) << response.header;
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.tag, "hello");
    EXPECT_EQ(recorder->lastClient, client);

    // The response was released after the callback, and with it its hold on the request.
    EXPECT_EQ(request->retainCount(), 1u);
    request->release();
}

TEST_F(HttpClientTest, DispatchRunsOnlyWhileResponsesAreOutstanding) {
    EXPECT_TRUE(scheduler()->isTargetPaused(client));
    send(CCHttpRequest::kHttpGet, server.url("/hello"));
    send(CCHttpRequest::kHttpGet, server.url("/missing"));
    EXPECT_FALSE(scheduler()->isTargetPaused(client));
    ASSERT_TRUE(runUntilResponses(1));
    // One response is still outstanding.
    EXPECT_FALSE(scheduler()->isTargetPaused(client));
    ASSERT_TRUE(runUntilResponses(2));
    EXPECT_TRUE(scheduler()->isTargetPaused(client));
}

TEST_F(HttpClientTest, NotFoundFailsWithItsStatusAndBody) {
    send(CCHttpRequest::kHttpGet, server.url("/missing"));
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, 404);
    EXPECT_EQ(response.body, "no such page");
    EXPECT_EQ(response.error, "HTTP status 404");
}

TEST_F(HttpClientTest, ClosedPortFailsWithoutStatusAndWithLibcurlText) {
    const int port = lftest::closedLoopbackPort();
    ASSERT_GT(port, 0);
    testing::internal::CaptureStdout();
    send(CCHttpRequest::kHttpGet,
         "http://user:secret@127.0.0.1:" + std::to_string(port) + "/path?key=secret");
    ASSERT_TRUE(runUntilResponses(1));
    const std::string log = testing::internal::GetCapturedStdout();
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, -1);
    EXPECT_NE(response.error.find("connect"), std::string::npos) << response.error;
    // One log line with the host and libcurl's words; never the path, query or credentials.
    EXPECT_EQ(log, "Engine: CCHttpClient::send(): http://127.0.0.1:" + std::to_string(port) + ": " +
                       response.error + "\n");
}

// A server that holds its answer holds up only its own request: others, to another server or
// to the same one, are answered meanwhile.
TEST_F(HttpClientTest, StuckTransferDoesNotHoldUpOtherRequests) {
    lftest::LoopbackHttpServer other;
    other.server().Get("/quick", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("quick", "text/plain");
    });
    ASSERT_TRUE(other.start());
    send(CCHttpRequest::kHttpGet, server.url("/slow"), "slow");
    ASSERT_TRUE(waitUntilSlowEntered());
    send(CCHttpRequest::kHttpGet, other.url("/quick"), "other server");
    send(CCHttpRequest::kHttpGet, server.url("/hello"), "same server");
    ASSERT_TRUE(runUntilResponses(2));
    EXPECT_EQ(byTag("other server").body, "quick");
    for (const ReceivedResponse& response : recorder->responses) {
        EXPECT_TRUE(response.succeed) << response.tag << ": " << response.error;
        EXPECT_NE(response.tag, "slow");
    }
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        EXPECT_FALSE(slowFinished);
    }
    openGate();
    ASSERT_TRUE(runUntilResponses(3));
    EXPECT_EQ(recorder->responses[2].tag, "slow");
    EXPECT_EQ(recorder->responses[2].body, "late");
}

TEST_F(HttpClientTest, SlowServerHitsTheReadTimeout) {
    client->setTimeoutForRead(1);
    EXPECT_EQ(client->getTimeoutForRead(), 1);
    send(CCHttpRequest::kHttpGet, server.url("/slow"));
    ASSERT_TRUE(runUntilResponses(1));
    openGate();
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, -1);
    EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, RequestsOwnTimeoutTakesThePlaceOfTheReadTimeout) {
    EXPECT_EQ(client->getTimeoutForRead(), 30);
    CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpGet, server.url("/slow"));
    EXPECT_EQ(request->getTimeout(), 0);
    request->setTimeout(1);
    client->send(request);
    request->release();
    ASSERT_TRUE(runUntilResponses(1));
    openGate();
    EXPECT_FALSE(only().succeed);
    EXPECT_NE(only().error.find("timed out"), std::string::npos) << only().error;
}

TEST_F(HttpClientTest, DefaultTimeoutsAndSizeLimit) {
    CCHttpClient::destroyInstance();
    client = CCHttpClient::getInstance();
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    EXPECT_EQ(client->getMaxResponseSize(), 8u * 1024 * 1024);
    EXPECT_EQ(client->getCACertificateFile(), "");
}

// Requests run side by side: each response is handed out in its own frame, in the order the
// transfers finished.
TEST_F(HttpClientTest, RequestsOfOneFrameAreHandedOutOnePerFrame) {
    std::vector<CCHttpRequest*> requests;
    for (const char* name : {"a", "b", "c"}) {
        requests.push_back(
            makeRequest(CCHttpRequest::kHttpGet, server.url(std::string("/ordered/") + name), name));
        client->send(requests.back());
    }
    // All three finished before the first frame that may hand them out.
    ASSERT_TRUE(waitForPendingResponses(3));
    for (int i = 0; i < 10 && recorder->responses.size() < 3; ++i) frame();

    ASSERT_EQ(recorder->responses.size(), 3u);
    const int first = recorder->responses[0].frame;
    std::set<std::string> tags;
    for (size_t i = 0; i < 3; ++i) {
        const ReceivedResponse& response = recorder->responses[i];
        tags.insert(response.tag);
        EXPECT_EQ(response.body, response.tag);
        EXPECT_EQ(response.frame, first + static_cast<int>(i));
    }
    EXPECT_EQ(tags, (std::set<std::string>{"a", "b", "c"}));
    const std::vector<std::string> log = servedRequests();
    EXPECT_EQ(std::set<std::string>(log.begin(), log.end()),
              (std::set<std::string>{"GET /ordered/a", "GET /ordered/b", "GET /ordered/c"}));
    EXPECT_EQ(client->getPendingResponseCount(), 0u);
    for (CCHttpRequest* request : requests) {
        EXPECT_EQ(request->retainCount(), 1u);
        request->release();
    }
}

TEST_F(HttpClientTest, ResponsesArrivingWhileFramesRunComeOnePerFrame) {
    for (int i = 0; i < 6; ++i) {
        const std::string name = "r" + std::to_string(i);
        engine::CCHttpRequest* request =
            makeRequest(CCHttpRequest::kHttpGet, server.url("/ordered/" + name), name.c_str());
        client->send(request);
        request->release();
        frame();
    }
    ASSERT_TRUE(runUntilResponses(6));
    std::set<std::string> tags;
    for (size_t i = 0; i < 6; ++i) {
        tags.insert(recorder->responses[i].tag);
        if (i > 0) {
            EXPECT_GT(recorder->responses[i].frame, recorder->responses[i - 1].frame);
        }
    }
    EXPECT_EQ(tags.size(), 6u);
}

TEST_F(HttpClientTest, MethodsSendTheirBodyAndHeaderLines) {
    struct Case {
        CCHttpRequest::HttpRequestType type;
        std::string body;
        std::string expected;
    };
    const std::string binary("name=lantern&x=\0\1\xff", 18);
    const std::vector<Case> cases{
        {CCHttpRequest::kHttpGet, "", "GET|42|application/octet-stream|"},
        {CCHttpRequest::kHttpPost, binary, "POST|42|application/octet-stream|" + binary},
        // An empty body must not make libcurl read one from elsewhere.
        {CCHttpRequest::kHttpPost, "", "POST|42|application/octet-stream|"},
        {CCHttpRequest::kHttpPut, "new contents", "PUT|42|application/octet-stream|new contents"},
        {CCHttpRequest::kHttpDelete, "", "DELETE|42|application/octet-stream|"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CCHttpRequest* request = makeRequest(c.type, server.url("/echo"), std::to_string(i).c_str());
        request->setRequestData(c.body.data(), static_cast<unsigned int>(c.body.size()));
        request->setHeaders({"X-Token: 42", "Content-Type: application/octet-stream"});
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(runUntilResponses(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const ReceivedResponse& response = byTag(std::to_string(i));
        EXPECT_TRUE(response.succeed) << i << ": " << response.error;
        EXPECT_EQ(response.body, cases[i].expected) << i;
    }
}

TEST_F(HttpClientTest, UnknownRequestTypeFailsWithoutTouchingTheNetwork) {
    // The type is left at its default.
    engine::CCHttpRequest* request = new engine::CCHttpRequest();
    request->setUrl(server.url("/hello").c_str());
    request->setResponseCallback(recorder, httpresponse_selector(lftest::ResponseRecorder::onResponse));
    client->send(request);
    request->release();
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, -1);
    EXPECT_EQ(response.error, "Unknown request type 4");
    EXPECT_TRUE(response.body.empty());
    EXPECT_TRUE(servedRequests().empty());
}

TEST_F(HttpClientTest, HeaderLinesHoldingLineBreaksOrNulAreRejected) {
    const std::vector<std::string> badLines{
        "X-A: 1\r\nX-Injected: 1",
        "X-A: 1\nX-Injected: 1",
        "X-A: 1\r",
        std::string("X-A: 1\0X-Injected: 1", 21),
    };
    for (const std::string& line : badLines) {
        CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpGet, server.url("/echo"));
        request->setHeaders({"X-Token: 42", line});
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(runUntilResponses(badLines.size()));
    for (const ReceivedResponse& response : recorder->responses) {
        EXPECT_FALSE(response.succeed);
        EXPECT_EQ(response.code, -1);
        EXPECT_EQ(response.error, "Header line holds CR, LF or NUL");
    }
    EXPECT_TRUE(servedRequests().empty());
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpokenAlsoOnRedirects) {
    const std::string port = std::to_string(server.port());
    const std::vector<std::string> urls{
        "file:///etc/hostname",
        "ftp://127.0.0.1:" + port + "/",
        "dict://127.0.0.1:" + port + "/",
        "gopher://127.0.0.1:" + port + "/",
        "telnet://127.0.0.1:" + port + "/",
        server.url("/hello\r\nX-Injected: 1"),
        server.url("/to-file"),
        server.url("/to-ftp"),
    };
    for (const std::string& url : urls) send(CCHttpRequest::kHttpGet, url, url.c_str());
    ASSERT_TRUE(runUntilResponses(urls.size()));
    for (const ReceivedResponse& response : recorder->responses) {
        EXPECT_FALSE(response.succeed) << response.tag;
        EXPECT_EQ(response.code, -1) << response.tag;
        EXPECT_FALSE(response.error.empty()) << response.tag;
        EXPECT_TRUE(response.body.empty()) << response.tag;
    }
    // Only the two redirecting pages were ever asked for.
    const std::vector<std::string> log = servedRequests();
    EXPECT_EQ(std::set<std::string>(log.begin(), log.end()),
              (std::set<std::string>{"GET /to-file", "GET /to-ftp"}));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(HttpClientTest, AtMostFiveRedirectsAreFollowed) {
    send(CCHttpRequest::kHttpGet, server.url("/hop/5"), "five");
    send(CCHttpRequest::kHttpGet, server.url("/hop/6"), "six");
    ASSERT_TRUE(runUntilResponses(2));
    const ReceivedResponse& five = byTag("five");
    EXPECT_TRUE(five.succeed) << five.error;
    EXPECT_EQ(five.code, 200);
    EXPECT_EQ(five.body, "arrived");
    const ReceivedResponse& six = byTag("six");
    EXPECT_FALSE(six.succeed);
    EXPECT_EQ(six.code, -1);
    EXPECT_NE(six.error.find("redirects"), std::string::npos) << six.error;
}

TEST_F(HttpClientTest, BodiesPastTheSizeLimitAreAborted) {
    client->setMaxResponseSize(1024);
    struct Case {
        const char* path;
        bool succeed;
    };
    const std::vector<Case> cases{
        {"/sized/1024", true},
        {"/sized/1025", false},  // announced length
        {"/stream/1024", true},
        {"/stream/300000", false},  // found out while reading
    };
    for (const Case& c : cases) send(CCHttpRequest::kHttpGet, server.url(c.path), c.path);
    ASSERT_TRUE(runUntilResponses(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const ReceivedResponse& response = byTag(cases[i].path);
        EXPECT_EQ(response.succeed, cases[i].succeed) << response.tag;
        if (cases[i].succeed) {
            EXPECT_EQ(response.body.size(), 1024u) << response.tag;
        } else {
            EXPECT_EQ(response.error, "Response larger than 1024 bytes") << response.tag;
            EXPECT_LE(response.body.size(), 1024u) << response.tag;
        }
    }
}

TEST_F(HttpClientTest, UnboundedSizeLimitStillTransfers) {
    client->setMaxResponseSize(std::numeric_limits<std::size_t>::max());
    send(CCHttpRequest::kHttpGet, server.url("/sized/10"));
    ASSERT_TRUE(runUntilResponses(1));
    EXPECT_TRUE(only().succeed) << only().error;
    EXPECT_EQ(only().body, "xxxxxxxxxx");
}

TEST_F(HttpClientTest, DefaultSizeLimitIsEightMebibytes) {
    const std::string limit = std::to_string(8 * 1024 * 1024);
    const std::string past = std::to_string(8 * 1024 * 1024 + 1);
    send(CCHttpRequest::kHttpGet, server.url("/stream/" + limit), "limit");
    send(CCHttpRequest::kHttpGet, server.url("/stream/" + past), "past");
    ASSERT_TRUE(runUntilResponses(2));
    EXPECT_TRUE(byTag("limit").succeed) << byTag("limit").error;
    EXPECT_EQ(byTag("limit").body.size(), 8u * 1024 * 1024);
    EXPECT_FALSE(byTag("past").succeed);
    EXPECT_EQ(byTag("past").error, "Response larger than " + limit + " bytes");
}

TEST_F(HttpClientTest, EachTransferStartsWithAnEmptyErrorText) {
    const int port = lftest::closedLoopbackPort();
    ASSERT_GT(port, 0);
    send(CCHttpRequest::kHttpGet, "http://127.0.0.1:" + std::to_string(port) + "/", "closed");
    send(CCHttpRequest::kHttpGet, server.url("/missing"), "missing");
    send(CCHttpRequest::kHttpGet, server.url("/hello"), "hello");
    ASSERT_TRUE(runUntilResponses(3));
    EXPECT_FALSE(byTag("closed").error.empty());
    EXPECT_EQ(byTag("missing").error, "HTTP status 404");
    EXPECT_EQ(byTag("hello").error, "");
}

TEST_F(HttpClientTest, RequestWithoutTargetIsPerformedAndItsResponseDropped) {
    CCHttpRequest* request = new CCHttpRequest();
    request->setRequestType(CCHttpRequest::kHttpGet);
    request->setUrl(server.url("/hello").c_str());
    client->send(request);
    client->send(nullptr);  // ignored
    ASSERT_TRUE(waitForPendingResponses(1));
    EXPECT_EQ(request->retainCount(), 2u);  // held by its response
    for (int i = 0; i < 10 && client->getPendingResponseCount() > 0; ++i) frame();
    EXPECT_EQ(client->getPendingResponseCount(), 0u);
    EXPECT_EQ(request->retainCount(), 1u);
    EXPECT_EQ(servedRequests(), (std::vector<std::string>{"GET /hello"}));
    request->release();
}

TEST_F(HttpClientTest, TargetThatRetainsTheResponseKeepsIt) {
    recorder->keepResponses = true;
    send(CCHttpRequest::kHttpGet, server.url("/hello"));
    ASSERT_TRUE(runUntilResponses(1));
    ASSERT_EQ(recorder->kept.size(), 1u);
    engine::CCHttpResponse* kept = recorder->kept[0];
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_EQ(std::string(kept->getResponseData()->begin(), kept->getResponseData()->end()), "Hello, world");
    // Through the request the response still holds the recorder as its target.
    EXPECT_EQ(recorder->retainCount(), 2u);
    kept->release();
    recorder->kept.clear();
    EXPECT_EQ(recorder->retainCount(), 1u);
}

// A target that shuts the client down from inside its callback.
class ClientDestroyer : public engine::CCObject {
public:
    void onResponse(CCHttpClient*, engine::CCHttpResponse*) {
        ++calls;
        CCHttpClient::destroyInstance();
    }
    int calls = 0;
};

TEST_F(HttpClientTest, CallbackMayDestroyTheClient) {
    ClientDestroyer* destroyer = new ClientDestroyer();
    for (int i = 0; i < 2; ++i) {
        CCHttpRequest* request = new CCHttpRequest();
        request->setRequestType(CCHttpRequest::kHttpGet);
        request->setUrl(server.url("/hello").c_str());
        request->setResponseCallback(destroyer, httpresponse_selector(ClientDestroyer::onResponse));
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(waitForPendingResponses(2));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(destroyer->calls, 1);
    // The second response went with the client, and with it the hold on the target.
    EXPECT_EQ(destroyer->retainCount(), 1u);
    destroyer->release();
}

TEST_F(HttpClientTest, DestroyAbortsTheTransferDropsTheQueueAndStartsAfresh) {
    CCHttpRequest* slow = makeRequest(CCHttpRequest::kHttpGet, server.url("/slow"), "slow");
    CCHttpRequest* queued = makeRequest(CCHttpRequest::kHttpGet, server.url("/hello"), "queued");
    client->send(slow);
    client->send(queued);
    ASSERT_TRUE(waitUntilSlowEntered());

    CCHttpClient::destroyInstance();
    {
        // Returned while the server still holds the answer: the transfer was aborted,
        // not waited out.
        std::lock_guard<std::mutex> lock(gateMutex);
        EXPECT_FALSE(slowFinished);
    }
    EXPECT_TRUE(recorder->responses.empty());
    EXPECT_EQ(slow->retainCount(), 1u);
    EXPECT_EQ(queued->retainCount(), 1u);
    EXPECT_EQ(recorder->retainCount(), 3u);  // the two requests' targets
    openGate();

    client = CCHttpClient::getInstance();
    client->send(queued);
    ASSERT_TRUE(runUntilResponses(1));
    EXPECT_EQ(only().tag, "queued");
    EXPECT_TRUE(only().succeed);
    slow->release();
    queued->release();
}

}  // namespace

namespace {

// A worker left running at exit is stopped, and a transfer in progress aborted, before the
// process ends: a joinable thread destroyed at exit would terminate the process instead.
TEST(HttpClientExit, WorkerIsStoppedAtExitEvenDuringATransfer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Never destroyed: stopping it would wait for the sleeping handler.
            static lftest::LoopbackHttpServer* server = new lftest::LoopbackHttpServer();
            static std::atomic<bool> entered{false};
            server->server().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
                entered = true;
                std::this_thread::sleep_for(std::chrono::seconds(300));
                response.set_content("late", "text/plain");
            });
            if (!server->start()) std::_Exit(2);
            CCHttpRequest* request = new CCHttpRequest();
            request->setRequestType(CCHttpRequest::kHttpGet);
            request->setUrl(server->url("/slow").c_str());
            CCHttpClient::getInstance()->send(request);
            request->release();
            alarm(60);  // a request that never reaches the server
            while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Waiting out the server (minutes) instead of aborting would end here.
            alarm(60);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
