#pragma once
// An HTTPS server on 127.0.0.1 with a certificate of a throw-away authority that the HTTP
// client trusts, serving the featured-games list and icons. Each path is told what to do:
// answer, fail, send garbage or a cut-off body, stall, or redirect.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "network/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificateAuthority.h"

namespace adkit_test {

struct Reply {
    enum Kind { Body, Status, Truncated, Stall, Redirect };
    Kind kind = Body;
    int status = 200;
    std::string body;
    std::string type = "application/json";
    std::string location;  // Redirect
};

class FeaturedServer {
public:
    FeaturedServer() {
        EXPECT_TRUE(authority.create(folder.path(), "ca"));
        std::string certificate;
        std::string key;
        EXPECT_TRUE(authority.issueServerCertificate(folder.path(), "server", "IP:127.0.0.1,DNS:localhost",
                                                     &certificate, &key));
        server = std::make_unique<lftest::LoopbackHttpServer>(certificate, key);
        server->server().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        });
        EXPECT_TRUE(server->start());
    }

    ~FeaturedServer() {
        release();
        server->stop();
    }

    // Makes the HTTP client trust the server's authority.
    void trust() {
        engine::CCHttpClient::getInstance()->setCACertificateFile(authority.certificateFile().c_str());
    }

    // "127.0.0.1:<port>", the form of the host setting.
    std::string host() const { return "127.0.0.1:" + std::to_string(server->port()); }
    std::string url(const std::string& path) const { return server->url(path); }

    void set(const std::string& path, const Reply& reply) {
        std::lock_guard<std::mutex> lock(mutex);
        replies[path] = reply;
    }
    void setBody(const std::string& path, const std::string& body,
                 const std::string& type = "application/json") {
        Reply reply;
        reply.body = body;
        reply.type = type;
        set(path, reply);
    }

    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return counts[path];
    }

    // Lets stalled answers finish.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        condition.notify_all();
    }

    // Waits until a stalled answer has been entered.
    bool waitForStall() {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(30), [this] { return stalls > 0; });
    }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++counts[request.path];
            auto it = replies.find(request.path);
            if (it == replies.end()) {
                response.status = 404;
                return;
            }
            reply = it->second;
            if (reply.kind == Reply::Stall) {
                ++stalls;
                condition.notify_all();
                condition.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
            }
        }
        switch (reply.kind) {
            case Reply::Body:
            case Reply::Stall:
                response.set_content(reply.body, reply.type.c_str());
                break;
            case Reply::Status:
                response.status = reply.status;
                response.set_content(reply.body, "text/plain");
                break;
            case Reply::Redirect:
                response.set_redirect(reply.location);
                break;
            case Reply::Truncated: {
                // Announces twice the bytes it sends, then closes the connection.
                const std::string half = reply.body;
                response.set_content_provider(half.size() * 2, reply.type.c_str(),
                                              [half](size_t offset, size_t, httplib::DataSink& sink) {
                                                  if (offset == 0) sink.write(half.data(), half.size());
                                                  return offset == 0;
                                              });
                break;
            }
        }
    }

    lftest::TemporaryFolder folder;
    lftest::TestCertificateAuthority authority;
    std::unique_ptr<lftest::LoopbackHttpServer> server;
    std::mutex mutex;
    std::condition_variable condition;
    std::map<std::string, Reply> replies;
    std::map<std::string, int> counts;
    bool released = false;
    int stalls = 0;
};

// One frame of the main loop as far as the HTTP client is concerned.
inline void runFrame() { engine::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60); }

// Runs frames until the condition holds or a generous deadline passes.
template <typename Condition>
bool runFramesUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace adkit_test
