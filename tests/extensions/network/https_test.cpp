#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HttpTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificateAuthority.h"

using engine::CCHttpRequest;
using lftest::ReceivedResponse;

namespace {

// HTTPS servers on 127.0.0.1 whose certificates come from an authority made for the test.
class HttpsTest : public lftest::HttpClientFixture {
protected:
    void SetUp() override {
        HttpClientFixture::SetUp();
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(authority.create(folder.path(), "ca"));
    }

    void TearDown() override {
        HttpClientFixture::TearDown();
        if (server) server->stop();
    }

    // Starts a server whose certificate names the given subject alternative names.
    void startServer(const std::string& subjectAltNames) {
        std::string certificate;
        std::string key;
        ASSERT_TRUE(
            authority.issueServerCertificate(folder.path(), "server", subjectAltNames, &certificate, &key));
        server = std::make_unique<lftest::LoopbackHttpServer>(certificate, key);
        server->server().Get("/secret", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("over TLS", "text/plain");
        });
        ASSERT_TRUE(server->start());
    }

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
    client->setCACertificateFile(authority.certificateFile().c_str());
    send(CCHttpRequest::kHttpGet, server->url("/secret"));
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, -1);
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(response.error.find("127.0.0.1"), std::string::npos) << response.error;
}

TEST_F(HttpsTest, CertificateOfAnUnknownAuthorityFails) {
    startServer("IP:127.0.0.1,DNS:localhost");
    // Only the system's authorities are trusted by default.
    send(CCHttpRequest::kHttpGet, server->url("/secret"));
    ASSERT_TRUE(runUntilResponses(1));
    const ReceivedResponse& response = only();
    EXPECT_FALSE(response.succeed);
    EXPECT_EQ(response.code, -1);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
}

}  // namespace
