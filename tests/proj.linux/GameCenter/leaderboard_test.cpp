#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameCenter/GameCenterManager.h"
#include "GameCenter/LeaderboardQueue.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "platform/Configuration.h"
#include "platform/LocalLeaderboardService.h"
#include "support/temp_files.h"

namespace {

using Entry = LeaderboardQueue::Entry;

// Bytes of a queue file written by hand, entry by entry.
std::vector<unsigned char> queueFile(const std::vector<Entry>& entries, int count = -1) {
    std::vector<unsigned char> bytes = {'L', 'F', 'L', 'B', 'Q', '0', '0', '1'};
    bytes.push_back(static_cast<unsigned char>(count < 0 ? entries.size() : count));
    for (const Entry& entry : entries) {
        bytes.push_back(static_cast<unsigned char>(entry.identifier.size()));
        bytes.insert(bytes.end(), entry.identifier.begin(), entry.identifier.end());
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint64_t>(entry.value) >> (8 * i)));
    }
    return bytes;
}

TEST(LeaderboardQueue, FileReadsBackEveryEntryWithItsFullValue) {
    lftest::TempFolder folder;
    const std::vector<Entry> entries = {{"board.a", 1}, {"board.b", -5}, {"board.c", 0x7fffffffffffLL}};
    lftest::writeFile(folder / "leaderboard.arch", queueFile(entries));
    LeaderboardQueue queue = LeaderboardQueue::load(folder / "leaderboard.arch");
    EXPECT_EQ(queue.entries(), entries);
    ASSERT_TRUE(queue.save(folder / "copy.arch"));
    EXPECT_EQ(lftest::readFile(folder / "copy.arch"), queueFile(entries));
}

TEST(LeaderboardQueue, DamagedOrOversizedFilesGiveAnEmptyQueue) {
    const std::vector<Entry> one = {{"board", 42}};
    std::vector<unsigned char> badMagic = queueFile(one);
    badMagic[0] = 'X';
    std::vector<unsigned char> truncated = queueFile(one);
    truncated.pop_back();
    std::vector<unsigned char> trailing = queueFile(one);
    trailing.push_back(0);
    std::vector<unsigned char> emptyName = queueFile({{"", 1}});
    std::vector<Entry> eleven(11, Entry{"board", 7});
    std::vector<unsigned char> huge = queueFile(one);
    huge.resize(64 * 1024, 'x');
    const std::vector<std::vector<unsigned char>> cases = {
        {}, badMagic, truncated, trailing, emptyName, queueFile(one, 2), queueFile(eleven), huge};
    lftest::TempFolder folder;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        lftest::writeFile(folder / "q.arch", cases[i]);
        EXPECT_TRUE(LeaderboardQueue::load(folder / "q.arch").empty()) << "case " << i;
    }
    EXPECT_TRUE(LeaderboardQueue::load(folder / "missing.arch").empty());
}

TEST(LeaderboardQueue, KeepsTheTenNewestAndHandsOutTheNewestFirst) {
    LeaderboardQueue queue;
    for (int i = 1; i <= 11; ++i) queue.push({"board", i});
    ASSERT_EQ(queue.size(), 10u);
    EXPECT_EQ(queue.entries().front().value, 2);
    Entry newest;
    ASSERT_TRUE(queue.popNewest(&newest));
    EXPECT_EQ(newest.value, 11);
}

// A leaderboard manager on the stand-in service, with a main queue the test drains.
class LeaderboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        razorbill::RZLanguageHelper::setCurrentLanguage(razorbill::kRZLanguageEnglish);
        makeManager();
    }
    void TearDown() override {
        manager.reset();
        service.reset();
        razorbill::Configuration::shared().reset();
        razorbill::RZLanguageHelper::setCurrentLanguage(static_cast<razorbill::RZLanguageType>(0));
    }

    void makeManager() {
        manager.reset();
        service.reset();
        LocalLeaderboardService::Options options;
        options.boardFilePath = folder / "board.txt";
        options.postToMainThread = [this](std::function<void()> job) { post(std::move(job)); };
        service = std::make_shared<LocalLeaderboardService>(options);
        GameCenterManager::Host host;
        host.postToMainThread = options.postToMainThread;
        host.showAlert = [this](const std::string&, const std::string& message, const std::string&) {
            alerts.push_back(message);
        };
        host.systemVersionAtLeast = [this](float version) { return version <= systemVersion; };
        host.queueFilePath = folder / "leaderboard.arch";
        manager = std::make_unique<GameCenterManager>(service, host);
    }

    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> guard(mutex);
        posted.push_back(std::move(job));
    }

    // Runs the main queue until the service and the queue are both idle.
    void settle() {
        for (;;) {
            service->waitForReports();
            std::vector<std::function<void()>> jobs;
            {
                std::lock_guard<std::mutex> guard(mutex);
                jobs.swap(posted);
            }
            if (jobs.empty()) return;
            for (auto& job : jobs) job();
        }
    }

    void signIn() {
        manager->authenticateLocalUser();
        settle();
        ASSERT_TRUE(manager->authenticated());
    }

    std::vector<int64_t> queuedValues() const {
        std::vector<int64_t> values;
        for (const Entry& entry : manager->queue().entries()) values.push_back(entry.value);
        return values;
    }

    lftest::TempFolder folder;
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> alerts;
    float systemVersion = 7.0f;
    std::shared_ptr<LocalLeaderboardService> service;
    std::unique_ptr<GameCenterManager> manager;
};

TEST_F(LeaderboardTest, ZeroScoresAndReportsBeforeSignInSendNothing) {
    manager->reportScore(1234, "board");  // not signed in: dropped, not queued
    signIn();
    manager->reportScore(0, "board");
    manager->reportScore(55, "");
    settle();
    EXPECT_TRUE(service->boardLines().empty());
    EXPECT_TRUE(manager->queue().empty());
    manager->reportScore(1234, "board");
    settle();
    EXPECT_EQ(service->boardLines(), std::vector<std::string>{"board 1234"});
}

TEST_F(LeaderboardTest, ElevenFailuresKeepTheTenNewestOnDiskAcrossRuns) {
    signIn();
    service->setReportFailure("The network is down");
    for (int i = 1; i <= 11; ++i) manager->reportScore(i * 100, "board");
    settle();
    const std::vector<int64_t> expected = {200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};
    EXPECT_EQ(queuedValues(), expected);
    EXPECT_TRUE(service->boardLines().empty());

    makeManager();  // a later run reads the file
    EXPECT_EQ(queuedValues(), expected);
}

TEST_F(LeaderboardTest, EachSuccessResendsTheNewestWaitingScore) {
    signIn();
    service->setReportFailure("refused");
    for (int value : {10, 20, 30}) manager->reportScore(value, "board");
    settle();
    service->setReportFailure("");
    manager->reportScore(40, "board");
    settle();
    // 40 succeeds and resends 30, whose success resends 20, and so on.
    EXPECT_EQ(service->boardLines(),
              (std::vector<std::string>{"board 40", "board 30", "board 20", "board 10"}));
    EXPECT_TRUE(manager->queue().empty());
    EXPECT_TRUE(LeaderboardQueue::load(folder / "leaderboard.arch").empty());
}

TEST_F(LeaderboardTest, ACancelledSignInExplainsInsteadOfSigningInAgain) {
    service->setSignInOutcome(LocalLeaderboardService::kSignInLoginThenCancelled);
    manager->authenticateLocalUser();
    EXPECT_TRUE(manager->isAuthenticating());
    manager->showLeaderboard();  // the login screen is about to come up
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Waiting for connecting game center.");
    settle();
    EXPECT_TRUE(manager->userCancelled());
    EXPECT_FALSE(manager->isAuthenticating());
    service->setSignInOutcome(LocalLeaderboardService::kSignInSignedIn);
    manager->showLeaderboard();
    settle();
    EXPECT_FALSE(manager->authenticated());
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], "Game Center is not enabled, please enable it from Game Center Application.");
}

TEST_F(LeaderboardTest, SignInOutcomesFromScriptWords) {
    struct Case {
        const char* words;
        bool signedIn;
        bool cancelled;
    };
    for (const Case& c :
         {Case{"signed-in", true, false}, Case{"login-signed-in", true, false},
          Case{"login-cancelled", false, true}, Case{"login-failed Server busy", false, false},
          Case{"failed No network", false, false}}) {
        makeManager();
        ASSERT_TRUE(service->setSignInOutcome(c.words));
        manager->authenticateLocalUser();
        settle();
        EXPECT_EQ(manager->authenticated(), c.signedIn) << c.words;
        EXPECT_EQ(manager->userCancelled(), c.cancelled) << c.words;
        EXPECT_FALSE(manager->isAuthenticating()) << c.words;
    }
    EXPECT_FALSE(service->setSignInOutcome("maybe"));
}

TEST_F(LeaderboardTest, OldSystemsHaveNoService) {
    systemVersion = 4.0f;
    makeManager();
    manager->authenticateLocalUser();
    settle();
    EXPECT_FALSE(manager->isAuthenticating());
    EXPECT_FALSE(manager->authenticated());
}

}  // namespace
