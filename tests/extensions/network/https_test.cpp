/*
 * Sends requests to loopback HTTPS servers and checks which certificates and redirects the client
 * accepts. The fixture makes an authority in a temporary folder, and startServer issues a
 * certificate from it and serves /secret. Tests that need that authority trusted give its
 * certificate file to the client before sending. Results may be read with only() or byTag() once
 * runUntilResponses has succeeded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificateAuthority.h"

using engine::CCHttpRequest;
using lftest::ReceivedResponse;

namespace {

// HTTPS servers on 127.0.0.1 whose certificates come from an authority made for the test.
class HttpsTest : public lftest::HttpClientFixture {
protected:
    // A failed assertion here makes googletest skip the test body but still run TearDown.
    void SetUp() override {
        HttpClientFixture::SetUp();
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(authority.create(folder.path(), "ca"));
    }

    void TearDown() override {
        HttpClientFixture::TearDown();
        // Null when the test ended before startServer had made a server.
        if (server) server->stop();
    }

    // Starts a server whose certificate names the given subject alternative names.
    void startServer(const std::string& subjectAltNames) {
        std::string certificate;
        std::string key;
        ASSERT_TRUE(
            authority.issueServerCertificate(folder.path(), "server", subjectAltNames, &certificate, &key));
        server = std::make_unique<lftest::LoopbackHttpServer>(certificate, key);
        // The route is added before the start, so it is in place for the first request.
        server->server().Get("/secret", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("over TLS", "text/plain");
        });
        ASSERT_TRUE(server->start());
    }

    // Members are destroyed in reverse order, so the folder outlives the authority and server that
    // were given its path.
    lftest::TemporaryFolder folder;
    lftest::TestCertificateAuthority authority;
    std::unique_ptr<lftest::LoopbackHttpServer> server;
};

TEST_F(HttpsTest, CertificateOfTheTrustedAuthorityForTheHostVerifies) {
    startServer("IP:127.0.0.1,DNS:localhost");
    client->setCACertificateFile(authority.certificateFile().c_str());
    send(CCHttpRequest::kHttpGet, server->url("/secret"));
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_TRUE(response.succeed) << response.error;
    EXPECT_EQ(response.code, 200);
    EXPECT_EQ(response.body, "over TLS");
}

TEST_F(HttpsTest, HostNameMismatchFails) {
    startServer("DNS:elsewhere.example");
    // The authority is trusted here too, which leaves the host name as the only reason to fail.
    client->setCACertificateFile(authority.certificateFile().c_str());
    send(CCHttpRequest::kHttpGet, server->url("/secret"));
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    // The connection is refused before any HTTP answer, so there is no status and no body.
    EXPECT_EQ(response.code, -1);
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(response.error.find("127.0.0.1"), std::string::npos) << response.error;
}

TEST_F(HttpsTest, CertificateOfAnUnknownAuthorityFails) {
    // The certificate names the right host, so only its unknown issuer can make the request fail.
    startServer("IP:127.0.0.1,DNS:localhost");
    // Only the system's authorities are trusted by default.
    send(CCHttpRequest::kHttpGet, server->url("/secret"));
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, -1);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
}

// An https request is followed only to its own server: never down to plain http, nor to
// another port or name of the host, even one whose certificate verifies.
TEST_F(HttpsTest, RedirectsOfAnHttpsRequestStayWithItsServer) {
    lftest::LoopbackHttpServer plain;
    // Atomic because httplib runs handlers on its own threads while the test reads the count from
    // another.
    std::atomic<int> plainHits{0};
    // The pattern matches every path, so a GET that strays here is counted whatever it asks for.
    plain.server().Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& response) {
        ++plainHits;
        response.set_content("in the clear", "text/plain");
    });
    ASSERT_TRUE(plain.start());
    std::string certificate;
    std::string key;
    // Same authority and same names as the main server, so a refusal of this server cannot be put
    // down to its certificate.
    ASSERT_TRUE(authority.issueServerCertificate(folder.path(), "other", "IP:127.0.0.1,DNS:localhost",
                                                 &certificate, &key));
    lftest::LoopbackHttpServer otherPort(certificate, key);
    std::atomic<int> otherHits{0};
    otherPort.server().Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& response) {
        ++otherHits;
        response.set_content("another service", "text/plain");
    });
    ASSERT_TRUE(otherPort.start());

    startServer("IP:127.0.0.1,DNS:localhost");
    // Read only after startServer, which makes the server. The cases below need the port in their
    // addresses.
    const std::string self = "127.0.0.1:" + std::to_string(server->port());
    // The name serves both as the path under /go/ and as the request's tag, so it must be unique
    // among the cases.
    struct Case {
        const char* name;
        std::string location;
        bool followed;
    };
    const std::vector<Case> cases{
        {"relative", "/secret", true},
        {"same-origin", "https://" + self + "/secret", true},
        {"plain-http-other-port", plain.url("/secret"), false},
        {"plain-http-same-port", "http://" + self + "/secret", false},
        {"https-other-port", otherPort.url("/secret"), false},
        {"https-other-name", "https://localhost:" + std::to_string(server->port()) + "/secret", false},
    };
    for (const Case& c : cases) {
        // The handler keeps its own copy, since it runs long after this loop has ended.
        const std::string location = c.location;
        server->server().Get(std::string("/go/") + c.name,
                             [location](const httplib::Request&, httplib::Response& response) {
                                 response.set_redirect(location);
                             });
    }
    client->setCACertificateFile(authority.certificateFile().c_str());
    for (const Case& c : cases)
        send(CCHttpRequest::kHttpGet, server->url(std::string("/go/") + c.name), c.name);
    ASSERT_TRUE(runUntilResponses(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        // The requests are all sent before the wait, so answers are looked up by tag and their
        // order does not matter.
        const ReceivedResponse& response = byTag(cases[i].name);
        EXPECT_EQ(response.succeed, cases[i].followed) << response.tag << ": " << response.error;
        if (cases[i].followed) {
            EXPECT_EQ(response.body, "over TLS") << response.tag;
        } else {
            // A refused redirect is reported as a failure without a status, not as the 3xx answer
            // that carried it.
            EXPECT_EQ(response.code, -1) << response.tag;
            // Leaving out the first letter lets both "Redirect" and "redirect" match.
            EXPECT_NE(response.error.find("edirect"), std::string::npos)
                << response.tag << ": " << response.error;
            EXPECT_TRUE(response.body.empty()) << response.tag;
        }
    }
    // A failed response alone could also mean that the request was sent on and its answer dropped;
    // zero hits show that neither server was asked.
    EXPECT_EQ(plainHits, 0);
    EXPECT_EQ(otherHits, 0);
}

// A plain http request may still be sent on to https (or another http server).
TEST_F(HttpsTest, PlainHttpRequestsMayBeRedirectedToHttps) {
    startServer("IP:127.0.0.1,DNS:localhost");
    lftest::LoopbackHttpServer plain;
    const std::string target = server->url("/secret");
    plain.server().Get("/up", [target](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(target);
    });
    ASSERT_TRUE(plain.start());
    // The first hop is plain http, but the second needs the authority to verify the server's
    // certificate.
    client->setCACertificateFile(authority.certificateFile().c_str());
    send(CCHttpRequest::kHttpGet, plain.url("/up"));
    ASSERT_TRUE(runUntilResponses(1));
    EXPECT_TRUE(only().succeed) << only().error;
    EXPECT_EQ(only().body, "over TLS");
}

}  // namespace
