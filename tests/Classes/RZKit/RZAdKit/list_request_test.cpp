/*
 * Drives the featured-list request end to end: a manager asks a loopback HTTPS server for the
 * list, and a recording delegate collects what comes back. A test first sets the server's reply
 * for the iPhone path, then load() starts the request and runs scheduler frames until the delegate
 * holds one more outcome. The assertions read the recorded failures and ID lists, and sometimes
 * the server's hit count. Host setting, timeouts and trusted authority must be in place before a
 * request goes out, so the fixture sets them up first. The HTTP client is a shared singleton, so
 * the fixture destroys it after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "RZKit/RZAdKit/RZAdRequestManager.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "adkit_test_support.h"
#include "featured_server.h"
#include "network/HttpClient.h"

using engine::CCArray;
using engine::CCHttpClient;
using namespace razorbill;

namespace {

// Records what the manager reports.
class Outcomes : public RZAdRequestManagerDelegate {
public:
    void didLoadFeatureListFailed(const char* error) override {
        // A null text is recorded as "<null>" to keep it apart from an empty one, which
        // NoResponseReportsAnEmptyText expects.
        failures.push_back(error ? error : "<null>");
    }
    void didLoadFeatureList(CCArray* units) override {
        // IDs are copied out as strings, so no test touches a unit after the callback has
        // returned.
        std::vector<std::string> ids;
        for (unsigned i = 0; i < units->count(); ++i) {
            auto* unit = static_cast<RZAdUnit*>(units->objectAtIndex(i));
            // A unit without an ID still takes its place in the list, so both its presence and its
            // position can be checked.
            ids.push_back(unit->getAppID() ? unit->getAppID()->getString() : "<null>");
        }
        lists.push_back(ids);
    }
    // These tests request only the featured list, so a wall-list callback means a result went to
    // the wrong method.
    void didLoadWallListFailed(const char*) override { ADD_FAILURE() << "wall list"; }
    void didLoadWallList(CCArray*) override { ADD_FAILURE() << "wall list"; }

    // Each featured-list report adds one entry to one of the two vectors, so growth of this sum
    // tells load() that a request has ended.
    size_t count() const { return failures.size() + lists.size(); }
    std::vector<std::string> failures;
    std::vector<std::vector<std::string>> lists;
};

// The server looks replies up by exact path. A request for another device's list would find no
// reply and get a 404.
const char kPhonePath[] = "/FeaturedGames/Featured-iPhone.txt";

class ListRequestTest : public adkit_test::AdKitTest {
protected:
    void SetUp() override {
        AdKitTest::SetUp();
        CCHttpClient::getInstance()->setTimeoutForConnect(10);
        CCHttpClient::getInstance()->setTimeoutForRead(30);
        server.trust();
        // The server was started by its constructor, before SetUp runs, so its port is already
        // known here.
        RZSettings::setStringForKey(kRZSettingFeaturedGamesHost, server.host());
        // The running game's own ID: a list record carrying it is dropped.
        RZSettings::setStringForKey(kRZSettingAppID, "100000001");
        manager = new RZAdRequestManager();
        manager->setDelegate(&outcomes);
    }
    void TearDown() override {
        // Detaching comes first, so a manager still retained elsewhere can no longer report into
        // outcomes, which dies with the fixture.
        manager->setDelegate(nullptr);
        manager->release();
        // Tests change the read timeout and the response cap on this instance; destroying it keeps
        // those changes out of the next test.
        CCHttpClient::destroyInstance();
        AdKitTest::TearDown();
    }

    // Loads the list and runs frames until the manager has reported.
    void load() {
        // Comparing with the earlier count lets one test load several times: after one outcome,
        // the second call waits for two. A failed ASSERT here leaves only load(), so the calling
        // test still runs on.
        const size_t before = outcomes.count();
        manager->loadFeatureList();
        ASSERT_TRUE(adkit_test::runFramesUntil([&] { return outcomes.count() > before; }));
        EXPECT_FALSE(manager->isLoadingFeatureList());
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The check for
    // an empty vector is therefore needed, as execution goes on to front() after a failed
    // expectation.
    std::string onlyFailure() {
        EXPECT_EQ(outcomes.failures.size(), 1u);
        EXPECT_TRUE(outcomes.lists.empty());
        return outcomes.failures.empty() ? "" : outcomes.failures.front();
    }

    // The server's destructor releases stalled replies before it stops, so a test may end while
    // one is still held.
    adkit_test::FeaturedServer server;
    Outcomes outcomes;
    RZAdRequestManager* manager = nullptr;
};

TEST_F(ListRequestTest, AddressPerDeviceFamilyOverVerifiedHttps) {
    RZSettings::setStringForKey(kRZSettingFeaturedGamesHost, "games.example.org");
    EXPECT_EQ(RZAdRequestManager::getFeatureListUrl(1),
              "https://games.example.org/FeaturedGames/Featured-iPhone.txt");
    EXPECT_EQ(RZAdRequestManager::getFeatureListUrl(2),
              "https://games.example.org/FeaturedGames/Featured-iPad.txt");
    EXPECT_EQ(RZAdRequestManager::getFeatureListUrl(3),
              "https://games.example.org/FeaturedGames/Featured-Android.txt");
    // 0 and 9 lie on either side of the three known families, and both fall back to the WP list.
    EXPECT_EQ(RZAdRequestManager::getFeatureListUrl(0),
              "https://games.example.org/FeaturedGames/Featured-WP.txt");
    EXPECT_EQ(RZAdRequestManager::getFeatureListUrl(9),
              "https://games.example.org/FeaturedGames/Featured-WP.txt");
}

TEST_F(ListRequestTest, ListKeepsOtherGamesInOrderAndDropsThisGameAndNonObjects) {
    // Of the eight entries three remain: 300, the object without an ID and 200. The game's own
    // record and the four non-objects go.
    server.setBody(kPhonePath, R"({"FeaturedGames":[
        {"AppID":"300","Name":"C","Price":"1"},
        {"AppID":"100000001","Name":"Lanternfall"},
        7, "text", null, [],
        {"Name":"No id"},
        {"AppID":"200","Name":"B","UrlScheme":"bgame"}],"Other":1})");
    load();
    ASSERT_EQ(outcomes.lists.size(), 1u);
    EXPECT_EQ(outcomes.lists[0], (std::vector<std::string>{"300", "<null>", "200"}));
    EXPECT_TRUE(outcomes.failures.empty());
    EXPECT_EQ(server.hits(kPhonePath), 1);
}

TEST_F(ListRequestTest, EmptyListIsALoadedListNotAFailure) {
    server.setBody(kPhonePath, R"({"FeaturedGames":[]})");
    load();
    ASSERT_EQ(outcomes.lists.size(), 1u);
    EXPECT_TRUE(outcomes.lists[0].empty());
}

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters, digits and underscores.
struct BadBody {
    const char* name;
    std::string body;
};

class BadListTest : public ListRequestTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(BadListTest, ReportsParserFailed) {
    server.setBody(kPhonePath, GetParam().body);
    load();
    EXPECT_EQ(onlyFailure(), "Parser Failed");
}

// All bodies arrive with status 200, so the failure comes from reading the content. They cover
// bytes that are not JSON, valid JSON of the wrong shape, and JSON that breaks off; "Deep" opens
// 2000 arrays and closes none.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BadListTest,
    ::testing::Values(BadBody{"Garbage", "\x89PNG\r\n\x1a\n not json at all"}, BadBody{"Empty", ""},
                      BadBody{"TopLevelArray", R"([{"FeaturedGames":[]}])"},
                      BadBody{"GamesIsAnObject", R"({"FeaturedGames":{"AppID":"1"}})"},
                      BadBody{"GamesMissing", R"({"Games":[]})"},
                      BadBody{"CutJson", R"({"FeaturedGames":[{"AppID")"},
                      BadBody{"Deep", "{\"FeaturedGames\":" + std::string(2000, '[') + "}"}),
    [](const ::testing::TestParamInfo<BadBody>& testCase) { return std::string(testCase.param.name); });

TEST_F(ListRequestTest, ServerErrorReportsTheClientsText) {
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Status;
    reply.status = 500;
    // The body is a valid list, so the test also shows that the status decides and the body is not
    // used.
    reply.body = R"({"FeaturedGames":[]})";
    server.set(kPhonePath, reply);
    load();
    EXPECT_EQ(onlyFailure(), "HTTP status 500");
}

TEST_F(ListRequestTest, RefusedConnectionFailsWithTheClientsText) {
    RZSettings::setStringForKey(kRZSettingFeaturedGamesHost,
                                "127.0.0.1:" + std::to_string(lftest::closedLoopbackPort()));
    load();
    const std::string error = onlyFailure();
    // Leaving out the first letter accepts both "Connect" and "connect".
    EXPECT_NE(error.find("onnect"), std::string::npos) << error;
}

TEST_F(ListRequestTest, PlainHttpServerIsNotSpokenTo) {
    // A server without TLS at the list's address: the list is never read in the clear.
    lftest::LoopbackHttpServer plain;
    // Answers every path with a valid list, so a client falling back to plain HTTP would produce a
    // list and fail onlyFailure().
    plain.server().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"FeaturedGames":[{"AppID":"5"}]})", "application/json");
    });
    ASSERT_TRUE(plain.start());
    RZSettings::setStringForKey(kRZSettingFeaturedGamesHost, "127.0.0.1:" + std::to_string(plain.port()));
    load();
    EXPECT_FALSE(onlyFailure().empty());
}

TEST_F(ListRequestTest, TruncatedBodyFails) {
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Truncated;
    // Complete JSON of 33 bytes, announced as 66. Only the missing bytes can make this load fail,
    // not the parser.
    reply.body = R"({"FeaturedGames":[{"AppID":"1"}]})";
    server.set(kPhonePath, reply);
    load();
    EXPECT_FALSE(onlyFailure().empty());
}

TEST_F(ListRequestTest, BodyPastTheClientsCapFails) {
    CCHttpClient::getInstance()->setMaxResponseSize(4096);
    // The padding makes 65556 bytes of valid JSON: over the client's 4096 but well under the
    // manager's own limit, so the client's text is the one expected.
    server.setBody(kPhonePath, R"({"FeaturedGames":[)" + std::string(64 * 1024, ' ') + "]}");
    load();
    EXPECT_EQ(onlyFailure(), "Response larger than 4096 bytes");
}

// One list record of a game as a server writes it.
std::string record(int id) {
    // Record 7 gets AppID "100007" and name "Game 7". The offset keeps these IDs clear of the
    // fixture's own game ID.
    return R"({"AppID":")" + std::to_string(100000 + id) + R"(","Name":"Game )" + std::to_string(id) +
           R"(","IconVersion":"1","IconUrl":"https://127.0.0.1/i.png","Price":"0.99"})";
}

// Short records: what a server that wants to be long writes.
std::string shortRecord(int id) {
    return R"({"AppID":")" + std::to_string(100000 + id) + R"(","Name":"Game )" + std::to_string(id) +
           R"("})";
}

// A comma goes before every record but the first, so a count of 0 gives a valid empty list.
std::string listOf(int count, std::string (*recordOf)(int) = record) {
    std::string body = R"({"FeaturedGames":[)";
    for (int i = 0; i < count; ++i) body += (i ? "," : "") + recordOf(i);
    return body + "]}";
}

// A list past the byte cap is refused before it is parsed (the frame that would parse it does
// not wait on it); one at the cap is read.
TEST_F(ListRequestTest, ListPastTheByteCapIsRefusedUnparsed) {
    // Comes to about 3.9 million bytes. The text expected below is the manager's, so the response
    // has to pass the client's own cap first.
    const std::string huge = listOf(100000, shortRecord);
    ASSERT_GT(huge.size(), 3u * 1000 * 1000);
    server.setBody(kPhonePath, huge);
    load();
    EXPECT_EQ(onlyFailure(),
              "Featured list of " + std::to_string(huge.size()) + " bytes is over the 262144 read");

    outcomes.failures.clear();
    std::string atCap = listOf(1);
    // Spaces go in before the closing brace, where JSON allows them, and bring the body to exactly
    // 262144 bytes without changing its content.
    atCap.insert(atCap.size() - 1, RZAdRequestManager::kMaxFeatureListBytes - atCap.size(), ' ');
    ASSERT_EQ(atCap.size(), RZAdRequestManager::kMaxFeatureListBytes);
    server.setBody(kPhonePath, atCap);
    load();
    ASSERT_EQ(outcomes.lists.size(), 1u);
    EXPECT_EQ(outcomes.lists[0], std::vector<std::string>{"100000"});

    // One trailing space gives 262145 bytes, the smallest size that is refused.
    server.setBody(kPhonePath, atCap + " ");
    load();
    ASSERT_EQ(outcomes.failures.size(), 1u);
    EXPECT_EQ(outcomes.failures[0], "Featured list of 262145 bytes is over the 262144 read");
}

// Only the first games of a long list are kept, in order.
TEST_F(ListRequestTest, OnlyTheFirstGamesOfALongListAreKept) {
    const std::string body = listOf(1000);
    // At roughly 106000 bytes the list passes the byte cap, so it is the limit on units that
    // shortens it.
    ASSERT_LT(body.size(), RZAdRequestManager::kMaxFeatureListBytes);
    server.setBody(kPhonePath, body);
    load();
    ASSERT_EQ(outcomes.lists.size(), 1u);
    const std::vector<std::string>& ids = outcomes.lists[0];
    ASSERT_EQ(ids.size(), RZAdRequestManager::kMaxFeatureListUnits);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], std::to_string(100000 + i));
}

TEST_F(ListRequestTest, RedirectToAFileIsNotFollowed) {
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Redirect;
    reply.location = "file:///etc/hostname";
    server.set(kPhonePath, reply);
    load();
    EXPECT_FALSE(onlyFailure().empty());
}

TEST_F(ListRequestTest, RedirectToPlainHttpOrAnotherPortIsNotFollowed) {
    // Another server of the same host, in the clear, with a game to offer.
    lftest::LoopbackHttpServer plain;
    // Atomic because the handler runs on a server thread while the test thread reads the count.
    std::atomic<int> plainHits{0};
    plain.server().Get(R"(/.*)", [&](const httplib::Request&, httplib::Response& response) {
        ++plainHits;
        response.set_content(R"({"FeaturedGames":[{"AppID":"5","Name":"Planted"}]})", "application/json");
    });
    ASSERT_TRUE(plain.start());
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Redirect;
    reply.location = plain.url(kPhonePath);
    server.set(kPhonePath, reply);
    load();
    EXPECT_NE(onlyFailure().find("edirect"), std::string::npos) << onlyFailure();
    EXPECT_EQ(plainHits, 0);
}

TEST_F(ListRequestTest, StalledServerKeepsFramesRunningAndOneRequestInFlight) {
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Stall;
    reply.body = R"({"FeaturedGames":[{"AppID":"9"}]})";
    server.set(kPhonePath, reply);
    manager->loadFeatureList();
    // No frame runs during this wait, so the request has to leave without the main loop's help.
    ASSERT_TRUE(server.waitForStall());
    // Frames go on while the server holds the answer, and asking again sends nothing.
    for (int i = 0; i < 30; ++i) {
        adkit_test::runFrame();
        manager->loadFeatureList();
    }
    EXPECT_TRUE(manager->isLoadingFeatureList());
    EXPECT_EQ(outcomes.count(), 0u);
    // The release is permanent: the second load below gets the same Stall reply but is answered
    // without waiting.
    server.release();
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return outcomes.count() > 0; }));
    ASSERT_EQ(outcomes.lists.size(), 1u);
    EXPECT_EQ(outcomes.lists[0], std::vector<std::string>{"9"});
    EXPECT_EQ(server.hits(kPhonePath), 1);

    // Idle again: the next call asks the server anew.
    load();
    EXPECT_EQ(server.hits(kPhonePath), 2);
}

// An online-parameters server that never answers does not keep the list from arriving.
TEST_F(ListRequestTest, HungServerElsewhereDoesNotHoldUpTheList) {
    // Declared before the server, so they outlive its handler.
    std::mutex mutex;
    std::condition_variable condition;
    bool entered = false;
    bool released = false;
    lftest::LoopbackHttpServer hung;
    hung.server().Get("/online-config.plist", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        condition.notify_all();
        // The time limit also ends the handler when a failed assertion leaves the test before
        // released is set.
        condition.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
        response.set_content("<plist/>", "text/xml");
    });
    ASSERT_TRUE(hung.start());
    auto* parameters = new engine::CCHttpRequest();
    parameters->setRequestType(engine::CCHttpRequest::kHttpGet);
    parameters->setUrl(hung.url("/online-config.plist").c_str());
    CCHttpClient::getInstance()->send(parameters);
    parameters->release();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The list is requested only once the other request is being held; otherwise it could
        // arrive first and the test would show nothing.
        ASSERT_TRUE(condition.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
    }
    server.setBody(kPhonePath, R"({"FeaturedGames":[{"AppID":"12"}]})");
    load();
    ASSERT_EQ(outcomes.lists.size(), 1u);
    EXPECT_EQ(outcomes.lists[0], std::vector<std::string>{"12"});
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_FALSE(released);
        // Lets the handler return before the hung server is destroyed at the end of the test.
        released = true;
        condition.notify_all();
    }
}

TEST_F(ListRequestTest, StalledServerTimesOut) {
    // Must stay well below the 30 seconds for which the server holds a stalled reply, so that the
    // client gives up first.
    CCHttpClient::getInstance()->setTimeoutForRead(1);
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Stall;
    server.set(kPhonePath, reply);
    load();
    const std::string error = onlyFailure();
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
}

TEST_F(ListRequestTest, FailureLeavesTheManagerReadyToTryAgain) {
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Status;
    reply.status = 503;
    server.set(kPhonePath, reply);
    load();
    server.setBody(kPhonePath, R"({"FeaturedGames":[{"AppID":"11"}]})");
    load();
    // The 503 stays recorded in failures, so only the lists are checked here.
    ASSERT_EQ(outcomes.lists.size(), 1u);
    EXPECT_EQ(outcomes.lists[0], std::vector<std::string>{"11"});
}

TEST_F(ListRequestTest, NoResponseReportsAnEmptyText) {
    // Calls the completion method directly with no client and no response; nothing is sent and no
    // frame is needed.
    manager->didLoadFeatureList(nullptr, nullptr);
    EXPECT_EQ(onlyFailure(), "");
}

}  // namespace
