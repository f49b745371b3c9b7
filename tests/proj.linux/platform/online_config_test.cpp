/*
 * Runs the online parameter service against an HTTPS server on the loopback address and follows
 * the values from a fetch into the cache file and on to a reader. updateOnlineConfig() starts a
 * fetch, and its outcome arrives through the engine's scheduler and a job queue the fixture owns,
 * so a test has to run frames to see it. Values fetched before startUpFinished() are held back
 * until after that call. A new service on the same folder acts as the next launch, with the cache
 * file carrying the values over. The last test writes and reads such files directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "network/HttpClient.h"
#include "platform/OnlineParameters.h"
#include "platform/PlatformNotifications.h"
#include "platform/StandInAnalytics.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificateAuthority.h"
#include "support/temp_files.h"

using namespace std::string_literals;

using razorbill::StandInAnalytics;

namespace {

// An online parameter list as Python's plistlib writes it.
std::string pythonPlist(const std::string& pythonDict) {
    lftest::TempFolder folder("lf_plist");
    const std::string path = folder / "p.plist";
    // The dictionary is pasted between single quotes of a shell command, so it must not contain a
    // single quote; callers use double quotes for its texts.
    const std::string command =
        "/usr/bin/python3 -c 'import plistlib,sys; open(sys.argv[1],\"wb\").write(plistlib.dumps(" +
        pythonDict + "))' " + path;
    // The empty text reports the failure to SetUp(), which stops the test there.
    if (std::system(command.c_str()) != 0) return std::string();
    const std::vector<unsigned char> bytes = lftest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A parameter list whose text holds a zero byte: the XML parser libplist used to read it
// with aborted the program when the text was read.
std::string zeroInAText() { return "<plist><dict><key>A</key><string>a\0b</string></dict></plist>"s; }

// Counts the finished notifications and the threads they came on.
class NotificationCounter {
public:
    void onFinished() {
        ++count;
        // Once one call comes on another thread the flag stays false, so a single check at the end
        // covers all the calls before it.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    int count = 0;
    bool onMainThread = true;
    // Taken when the counter is built, which is on the thread that runs the test and its frames.
    std::thread::id mainThread = std::this_thread::get_id();
};

class OnlineConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Collects the autoreleased engine objects of the test; TearDown() pops it last, after the
        // service and the HTTP client are gone.
        engine::CCPoolManager::sharedPoolManager()->push();
        ASSERT_TRUE(authority.create(certificates.path(), "ca"));
        std::string certificate, key;
        ASSERT_TRUE(authority.issueServerCertificate(certificates.path(), "server", "IP:127.0.0.1",
                                                     &certificate, &key));
        server = std::make_unique<lftest::LoopbackHttpServer>(certificate, key);
        engine::CCHttpClient* client = engine::CCHttpClient::getInstance();
        // Makes the client accept the server's certificate, which this authority issued for the
        // address 127.0.0.1.
        client->setCACertificateFile(authority.certificateFile().c_str());
        client->setTimeoutForConnect(10);
        client->setTimeoutForRead(30);
        counter = std::make_unique<NotificationCounter>();
        // The counter's address identifies the registration, so TearDown() can remove it before
        // the fixture that the callback captures is destroyed.
        razorbill::PlatformNotifications::addObserver(counter.get(), kOnlineConfigDidFinishedNotification,
                                                      [this] { counter->onFinished(); });
        // "Ignored" is a number on purpose: only texts are taken as parameters, so it must stay
        // unreadable after a good fetch.
        good = pythonPlist("{\"InterstitialAdPriority\": \"2\", \"NewVersion\": \"{}\", \"Ignored\": 5}");
        ASSERT_FALSE(good.empty());
    }

    void TearDown() override {
        // The service goes first, while the server and the HTTP client it was using still exist.
        service.reset();
        server->stop();
        engine::CCHttpClient::destroyInstance();
        razorbill::PlatformNotifications::removeObserver(counter.get());
        engine::CCPoolManager::sharedPoolManager()->pop();
    }

    // A service past the launch's start-up step unless `startingUp`.
    void makeService(const std::string& url, const std::string& localFile = std::string(),
                     bool startingUp = false) {
        // The cache path is the same for each service of a test; that is how a second
        // makeService() stands for a later launch.
        StandInAnalytics::Options options;
        options.cacheFilePath = folder / "Caches/online-config-cache.plist";
        options.localConfigFile = localFile;
        options.remoteUrl = url;
        // Jobs are only stored here. They run when a test calls frame(), which lets the tests tell
        // "inside the call" from "one frame later".
        options.postToMainThread = [this](std::function<void()> job) { posted.push_back(std::move(job)); };
        // The new service is built before the assignment destroys the old one, so for a moment
        // both exist.
        service = std::make_unique<StandInAnalytics>(options);
        // Without this call fetched values would stay held back and param() would not see them.
        if (!startingUp) service->startUpFinished();
    }

    // One frame: the scheduler (the HTTP client's hand-out), then the main queue.
    void frame() {
        // The scheduler comes first, so a job posted during its update still runs in this same
        // frame.
        engine::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
        std::vector<std::function<void()>> jobs;
        // The queue is emptied before its jobs run. A job that posts another one adds to the fresh
        // queue for the next frame and does not change the vector being walked.
        jobs.swap(posted);
        for (auto& job : jobs) job();
        ++frames;
    }

    // Runs frames until the fetch has been answered; false at the deadline.
    bool fetch() {
        service->updateOnlineConfig();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // At least one frame runs even if no fetch is open any more. The queue is checked besides
        // the count, because an outcome may still wait there as a job after its fetch has ended.
        do {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while ((service->fetchesInFlight() > 0 || !posted.empty()) &&
                 std::chrono::steady_clock::now() < deadline);
        // True means answered, not successful: a status of 500 or a refused connection gives true
        // as well. Only a fetch still open at the deadline gives false.
        return service->fetchesInFlight() == 0;
    }

    // The marker keeps a missing parameter apart from one whose text is empty.
    std::string param(const std::string& name) {
        std::string value;
        return service->getConfigParam(name, &value) ? value : std::string("<none>");
    }

    lftest::TempFolder folder;
    lftest::TemporaryFolder certificates;
    lftest::TestCertificateAuthority authority;
    std::unique_ptr<lftest::LoopbackHttpServer> server;
    std::unique_ptr<StandInAnalytics> service;
    std::vector<std::function<void()>> posted;
    std::unique_ptr<NotificationCounter> counter;
    std::string good;
    int frames = 0;
};

TEST_F(OnlineConfigTest, FetchedParametersAreCachedAcrossRunsAndAnnouncedOnTheMainThread) {
    server->server().Get("/config", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(good, "application/xml");
    });
    ASSERT_TRUE(server->start());
    makeService(server->url("/config"));
    EXPECT_EQ(param("InterstitialAdPriority"), "<none>");  // the first run knows nothing yet
    // The folder has to be missing at first. writeFile() refuses a missing folder, as the last
    // test shows, so the service must create it before it can cache.
    EXPECT_NE(access((folder / "Caches").c_str(), F_OK), 0) << "made, the service wrote";
    ASSERT_TRUE(fetch());
    EXPECT_EQ(param("InterstitialAdPriority"), "2");
    EXPECT_EQ(param("NewVersion"), "{}");
    EXPECT_EQ(param("Ignored"), "<none>");  // not a text
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(counter->onMainThread);

    // With neither an address nor a local file, the value can only come from the cache the first
    // service wrote.
    makeService("");  // a later run without network
    EXPECT_EQ(param("InterstitialAdPriority"), "2");
}

TEST_F(OnlineConfigTest, FailedFetchesKeepTheCacheAndNeverAnnounce) {
    std::mutex gate;
    std::condition_variable opened;
    bool released = false;
    server->server().Get("/config", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(good, "application/xml");
    });
    server->server().Get("/error", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        // The body is a well-formed list, so the status alone marks this answer as failed.
        response.set_content("<plist><dict></dict></plist>", "application/xml");
    });
    server->server().Get("/garbage", [](const httplib::Request&, httplib::Response& response) {
        // The length is passed because the text begins with a zero byte.
        response.set_content(std::string("\x00\xff garbage <<<", 14), "application/octet-stream");
    });
    server->server().Get("/truncated", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(good.size(), "application/xml",
                                      [this](size_t, size_t, httplib::DataSink& sink) {
                                          // The response promises the full size but delivers half
                                          // of it, so the client can tell that the body is
                                          // incomplete.
                                          sink.write(good.data(), good.size() / 2);
                                          return false;  // the connection drops mid-body
                                      });
    });
    server->server().Get("/zero", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(zeroInAText(), "application/xml");
    });
    server->server().Get("/oversized", [](const httplib::Request&, httplib::Response& response) {
        std::string big = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key><string>";
        // The text alone is kMaxBytes long, so the tags around it push the whole body over that
        // size.
        big += std::string(OnlineParameters::kMaxBytes, 'a') + "</string></dict></plist>";
        response.set_content(big, "application/xml");
    });
    server->server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(gate);
        // Holds the server's answer until the test sets the flag. The condition is checked again
        // on each wake-up, so a spurious one does not let the answer go early.
        opened.wait(lock, [&] { return released; });
        response.status = 503;
    });
    ASSERT_TRUE(server->start());
    makeService(server->url("/config"));
    // This good fetch fills the cache and makes the one announcement; the count has to stay at 1
    // through all the failures below.
    ASSERT_TRUE(fetch());
    ASSERT_EQ(counter->count, 1);

    // Nothing listens on this port, so the connection itself fails before any HTTP is spoken.
    const std::string refused =
        "https://127.0.0.1:" + std::to_string(lftest::closedLoopbackPort()) + "/config";
    for (const std::string& url :
         {refused, server->url("/error"), server->url("/garbage"), server->url("/truncated"),
          server->url("/oversized"), server->url("/zero")}) {
        makeService(url);
        ASSERT_TRUE(fetch()) << url;
        EXPECT_EQ(param("InterstitialAdPriority"), "2") << url;
        // "A" is the name used in the oversized list and in the one with the zero byte; finding it
        // would mean that part of a refused list got in.
        EXPECT_EQ(param("A"), "<none>") << url;
    }
    EXPECT_EQ(counter->count, 1);

    // A server that holds its answer does not hold the frames.
    makeService(server->url("/slow"));
    service->updateOnlineConfig();
    // The handler is still waiting at the gate during these 30 frames. They must finish all the
    // same, and the fetch must still count as open.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(service->fetchesInFlight(), 1);
    {
        std::lock_guard<std::mutex> lock(gate);
        // Set under the mutex, because otherwise the handler could find the flag false, miss the
        // notification and then sleep on.
        released = true;
    }
    opened.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (service->fetchesInFlight() > 0 && std::chrono::steady_clock::now() < deadline) frame();
    EXPECT_EQ(param("InterstitialAdPriority"), "2");
}

TEST_F(OnlineConfigTest, AParameterFileInTheConfigFolderWinsOverTheAddress) {
    ASSERT_TRUE(server->start());  // nothing served: the address must not be asked
    const std::string file = folder / "online-config.plist";
    lftest::writeText(file, pythonPlist("{\"InHouseAd\": \"x\"}"));
    makeService(server->url("/config"), file);
    ASSERT_TRUE(fetch());
    EXPECT_EQ(param("InHouseAd"), "x");
    EXPECT_EQ(counter->count, 1);

    // A broken file keeps the cache.
    for (const std::string& broken : {std::string("not a list"), zeroInAText()}) {
        lftest::writeText(file, broken);
        makeService(server->url("/config"), file);
        ASSERT_TRUE(fetch());
        // The value now comes from the cache, and a file that could not be read is not announced.
        EXPECT_EQ(param("InHouseAd"), "x");
        EXPECT_EQ(counter->count, 1);
    }
}

// A first launch's start-up step reads nothing, however fast the parameters come: what a run
// fetches before the step has run waits for it, then arrives through the main queue; the next
// launch reads it from the cache at once.
TEST_F(OnlineConfigTest, ParametersFetchedDuringStartUpWaitForItsEnd) {
    server->server().Get("/config", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(good, "application/xml");
    });
    ASSERT_TRUE(server->start());
    const std::string file = folder / "online-config.plist";
    lftest::writeText(file, pythonPlist("{\"InHouseAd\": \"x\"}"));
    // The two sources carry different parameter names, so each round shows that the values came
    // from its own source.
    for (const std::string& source : {std::string("file"), std::string("address")}) {
        SCOPED_TRACE(source);
        // Destroyed before the cache file is removed, so that the old service is not around to
        // write it again.
        service.reset();
        std::remove((folder / "Caches/online-config-cache.plist").c_str());  // a fresh data folder
        // The counter runs on through both rounds, so each one compares with the count at its own
        // start.
        const int announced = counter->count;
        makeService(server->url("/config"), source == "file" ? file : std::string(), true);
        const std::string name = source == "file" ? "InHouseAd" : "InterstitialAdPriority";
        const std::string value = source == "file" ? "x" : "2";
        ASSERT_TRUE(fetch());
        // These extra frames give a held value the chance to slip out early, which the next checks
        // would notice.
        for (int i = 0; i < 5; ++i) frame();
        EXPECT_EQ(param(name), "<none>") << "read during start-up";
        EXPECT_EQ(counter->count, announced);

        service->startUpFinished();
        EXPECT_EQ(param(name), "<none>") << "never inside the call";
        // The release waits in the main queue, so this one frame delivers the values and announces
        // them once.
        frame();
        EXPECT_EQ(param(name), value);
        EXPECT_EQ(counter->count, announced + 1);
        EXPECT_TRUE(counter->onMainThread);

        makeService("", std::string(), true);  // the next launch, still starting up
        // Cached values can be read before startUpFinished(); only freshly fetched ones have to
        // wait for it.
        EXPECT_EQ(param(name), value);
    }
}

TEST_F(OnlineConfigTest, UpdateCheckAnswersLaterFromTheSettings) {
    // No address is needed, since the answer is the one given to setUpdateAnswer() below.
    makeService("");
    StandInAnalytics::UpdateAnswer answer;
    answer.version = "2.0";
    answer.path = "https://dl.example/2.0";
    service->setUpdateAnswer(answer);
    std::string version;
    int results = 0;
    service->checkUpdate([&](engine::CCDictionary* result) {
        ++results;
        // Copied into the test's own string, so nothing depends on the dictionary once the
        // callback has returned.
        version = result->valueForKey("version")->getCString();
    });
    EXPECT_EQ(results, 0);  // never inside the call
    frame();
    EXPECT_EQ(results, 1);
    EXPECT_EQ(version, "2.0");
}

}  // namespace

// The cache is written whole or not at all, and a failed write says where and why.
TEST(OnlineParametersTest, FailedCacheWritesSayWhyAndKeepTheOldFile) {
    lftest::TempFolder folder;
    lftest::writeText(folder / "file", "a file where a folder should be");
    lftest::writeText(folder / "cache.plist", "old");
    ASSERT_EQ(mkdir((folder / "taken.plist").c_str(), 0700), 0);
    // The first three reasons are the system's own error texts, while the fourth comes from a
    // check of the values. Each case spoils one thing only: the path in three of them, the text in
    // the last.
    const struct {
        const char* name;
        std::string path;
        OnlineParameters::Values values;
        std::string reason;
    } cases[] = {
        {"a folder that is a file", folder / "file/cache.plist", {{"A", "1"}}, "Not a directory"},
        {"a missing folder", folder / "missing/cache.plist", {{"A", "1"}}, "No such file or directory"},
        {"a folder in the file's place", folder / "taken.plist", {{"A", "1"}}, "Is a directory"},
        {"a text XML cannot hold",
         folder / "cache.plist",
         {{"A", "a\x01"}},
         "holds a text that is not UTF-8 an XML file can hold"},
    };
    for (const auto& c : cases) {
        // The return value is a bare false and the reason goes to standard output, so the output
        // is captured.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(OnlineParameters::writeFile(c.path, c.values)) << c.name;
        const std::string log = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 matches only at the very start, so whatever follows
        // the reason is left open.
        EXPECT_EQ(log.rfind("Engine: OnlineParameters::writeFile(): " + c.path + ": " + c.reason), 0u)
            << c.name << ": " << log;
    }
    // The last case aimed at this file, so the old bytes show that the refused write did not touch
    // it.
    EXPECT_EQ(lftest::readFile(folder / "cache.plist"), (std::vector<unsigned char>{'o', 'l', 'd'}));

    // A good write replaces the old file and reads back.
    ASSERT_TRUE(OnlineParameters::writeFile(folder / "cache.plist", {{"A", "1"}, {"B", "h\xc3\xa9"}}));
    OnlineParameters::Values back;
    ASSERT_TRUE(OnlineParameters::readFile(folder / "cache.plist", &back));
    EXPECT_EQ(back, (OnlineParameters::Values{{"A", "1"}, {"B", "h\xc3\xa9"}}));
}
