#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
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
#include "support/pipe_rescue.h"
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

// A pipe or a link planted in place of the queue file reads as an empty queue, at once.
TEST(LeaderboardQueue, PlantedPipesAndLinksReadAsAnEmptyQueue) {
    lftest::TempFolder folder;
    lftest::writeFile(folder / "real.arch", queueFile({{"board", 42}}));
    ASSERT_EQ(symlink((folder / "real.arch").c_str(), (folder / "link.arch").c_str()), 0);
    ASSERT_TRUE(lftest::makePipe(folder / "pipe.arch"));
    for (const std::string name : {"pipe.arch", "link.arch"}) {
        LeaderboardQueue queue;
        queue.push({"old", 1});
        EXPECT_TRUE(lftest::returnsWithoutWaitingOnPipe(folder / "pipe.arch", [&] {
            queue = LeaderboardQueue::load(folder / name);
        })) << name;
        EXPECT_TRUE(queue.empty()) << name;
    }
    std::string reason;
    EXPECT_FALSE(LeaderboardQueue().save(folder / "missing/q.arch", &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

TEST(LeaderboardQueue, RemoveTakesTheNewestEqualEntryOnly) {
    LeaderboardQueue queue;
    for (const Entry& entry : {Entry{"a", 1}, Entry{"b", 1}, Entry{"a", 1}, Entry{"a", 2}}) queue.push(entry);
    EXPECT_TRUE(queue.remove({"a", 1}));
    EXPECT_EQ(queue.entries(), (std::vector<Entry>{{"a", 1}, {"b", 1}, {"a", 2}}));
    EXPECT_FALSE(queue.remove({"c", 1}));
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

// A leaderboard service whose reports wait until the test answers them, one by one: the
// order of the queue file's saves against the answers is the test's to set.
class HeldLeaderboardService : public LeaderboardService {
public:
    struct Report {
        Entry entry;
        ReportCompletion completion;
    };
    bool isAvailable() override { return true; }
    bool isAuthenticated() override { return true; }
    void authenticate(SignInHandler) override {}
    void loginScreenPresented() override {}
    void reportScore(const std::string& identifier, int64_t value, ReportCompletion completion) override {
        held.push_back({{identifier, value}, std::move(completion)});
    }
    void showLeaderboard(std::function<void()>) override {}
    void showNotificationBanner(const std::string&, const std::string&) override {}

    std::vector<Report> held;
};

// A run may be killed at any point: between any two steps, every score reported is either
// accepted or in the queue file. Steps: reports, failures, successes that send waiting
// scores again, answers in any order.
TEST(LeaderboardKill, EveryScoreIsInTheQueueFileUntilItsReportIsAccepted) {
    lftest::TempFolder folder;
    const std::string queueFile = folder / "leaderboard.arch";
    auto service = std::make_shared<HeldLeaderboardService>();
    std::vector<std::function<void()>> mainQueue;
    GameCenterManager::Host host;
    host.postToMainThread = [&](std::function<void()> job) { mainQueue.push_back(std::move(job)); };
    host.showAlert = [](const std::string&, const std::string&, const std::string&) {};
    host.systemVersionAtLeast = [](float) { return true; };
    host.queueFilePath = queueFile;
    auto manager = std::make_unique<GameCenterManager>(service, host);

    std::vector<Entry> reported;
    std::vector<Entry> accepted;
    int step = 0;
    // What a run killed now would find: each score on the board or in the file.
    auto checkKilledHere = [&] {
        ++step;
        std::vector<Entry> onDisk = LeaderboardQueue::load(queueFile).entries();
        for (const Entry& entry : reported) {
            auto at = std::find(onDisk.begin(), onDisk.end(), entry);
            if (at != onDisk.end()) {
                onDisk.erase(at);
                continue;
            }
            auto done = std::find(accepted.begin(), accepted.end(), entry);
            EXPECT_NE(done, accepted.end()) << "a kill at step " << step << " loses " << entry.value;
        }
    };
    auto report = [&](int64_t value) {
        manager->reportScore(value, "board");
        reported.push_back({"board", value});
        checkKilledHere();
    };
    // Answers the held report of that value; its answer reaches the manager through the main
    // queue, one step later.
    auto answer = [&](int64_t value, bool ok) {
        auto held =
            std::find_if(service->held.begin(), service->held.end(),
                         [&](const HeldLeaderboardService::Report& r) { return r.entry.value == value; });
        ASSERT_NE(held, service->held.end()) << value << " was not sent";
        HeldLeaderboardService::Report r = std::move(*held);
        service->held.erase(held);
        if (ok) accepted.push_back(r.entry);
        r.completion(ok, ok ? "" : "refused");
        checkKilledHere();
        std::vector<std::function<void()>> jobs;
        jobs.swap(mainQueue);
        for (auto& job : jobs) job();
        checkKilledHere();
        if (ok) reported.erase(std::find(reported.begin(), reported.end(), r.entry));
        if (ok) accepted.erase(std::find(accepted.begin(), accepted.end(), r.entry));
    };

    report(10);
    answer(10, false);
    report(20);
    answer(20, false);
    report(30);        // sent; 10 and 20 wait
    report(40);        // two in flight at once
    answer(40, true);  // accepted: 30 is in flight, so it sends 20
    answer(30, true);  // sends 10
    answer(20, false);
    answer(10, true);  // sends 20 again
    answer(20, true);
    EXPECT_TRUE(service->held.empty());
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(LeaderboardQueue::load(queueFile).empty());

    // A run killed with reports in flight sends nothing again by itself, but keeps them.
    report(50);
    report(60);
    manager = std::make_unique<GameCenterManager>(service, host);
    EXPECT_EQ(manager->queue().entries(), (std::vector<Entry>{{"board", 50}, {"board", 60}}));
}

// The stand-in's board append is checked: a link planted at the board or a full disk
// makes the report fail with the system's reason, and the score stays queued.
TEST_F(LeaderboardTest, ABoardLineThatCannotBeWrittenIsNotAccepted) {
    signIn();
    lftest::writeText(folder / "victim", "keep\n");
    ASSERT_EQ(symlink((folder / "victim").c_str(), (folder / "board.txt").c_str()), 0);
    manager->reportScore(70, "board");
    settle();
    EXPECT_EQ(lftest::readFile(folder / "victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p', '\n'}));
    EXPECT_EQ(queuedValues(), std::vector<int64_t>{70});

    // A full disk: the board is already past the file-size limit the test sets.
    ASSERT_EQ(unlink((folder / "board.txt").c_str()), 0);
    lftest::writeText(folder / "board.txt", std::string(200, 'x') + "\n");
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    manager->reportScore(80, "board");
    settle();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(queuedValues(), (std::vector<int64_t>{70, 80}));
    EXPECT_EQ(LeaderboardQueue::load(folder / "leaderboard.arch").size(), 2u);
    EXPECT_EQ(lftest::readFile(folder / "board.txt").size(), 201u);

    // Once the board can be written, the next success takes both.
    manager->reportScore(90, "board");
    settle();
    EXPECT_EQ(service->boardLines(),
              (std::vector<std::string>{std::string(200, 'x'), "board 90", "board 80", "board 70"}));
    EXPECT_TRUE(LeaderboardQueue::load(folder / "leaderboard.arch").empty());
}

}  // namespace
