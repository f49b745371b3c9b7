#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GameCenter/GameCenterManager.h"
#include "GameCenter/LeaderboardQueue.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "platform/Configuration.h"
#include "platform/StandInLeaderboard.h"
#include "support/pipe_rescue.h"
#include "support/repeat_budget.h"
#include "support/temp_files.h"

using razorbill::StandInLeaderboard;

namespace {

// The main thread's queue as the tests run it: jobs the service posts from its worker wait here
// until the test runs them.
struct PostedJobs {
    std::mutex mutex;
    std::vector<std::function<void()>> jobs;

    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> guard(mutex);
        jobs.push_back(std::move(job));
    }

    // Runs the posted jobs until the service and the queue are both idle.
    void settle(StandInLeaderboard& service) {
        for (;;) {
            service.waitForReports();
            std::vector<std::function<void()>> taken;
            {
                std::lock_guard<std::mutex> guard(mutex);
                taken.swap(jobs);
            }
            if (taken.empty()) return;
            for (auto& job : taken) job();
        }
    }
};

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
        StandInLeaderboard::Options options;
        options.boardFilePath = folder / "board.txt";
        options.postToMainThread = [this](std::function<void()> job) { post(std::move(job)); };
        service = std::make_shared<StandInLeaderboard>(options);
        GameCenterManager::Host host;
        host.postToMainThread = options.postToMainThread;
        host.showAlert = [this](const std::string&, const std::string& message, const std::string&) {
            alerts.push_back(message);
        };
        host.systemVersionAtLeast = [this](float version) { return version <= systemVersion; };
        host.queueFilePath = folder / "leaderboard.arch";
        manager = std::make_unique<GameCenterManager>(service.get(), host);
    }

    void post(std::function<void()> job) { posted.post(std::move(job)); }

    // Runs the main queue until the service and the queue are both idle.
    void settle() { posted.settle(*service); }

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
    PostedJobs posted;
    std::vector<std::string> alerts;
    float systemVersion = 7.0f;
    std::shared_ptr<StandInLeaderboard> service;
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
    // Sent again (a run killed before the answer sends it once more), it is accepted and kept once.
    manager->reportScore(1234, "board");
    settle();
    EXPECT_EQ(service->boardLines(), std::vector<std::string>{"board 1234"});
    EXPECT_TRUE(manager->queue().empty());
}

// Made, the stand-in writes nothing (the program makes it before a command line or script
// may be refused); the board's folder comes with its first line.
TEST_F(LeaderboardTest, TheBoardsFolderIsMadeWithItsFirstLine) {
    StandInLeaderboard::Options options;
    options.boardFilePath = folder / "Documents/board.txt";
    options.postToMainThread = [this](std::function<void()> job) { post(std::move(job)); };
    StandInLeaderboard board(options);
    EXPECT_NE(access((folder / "Documents").c_str(), F_OK), 0);
    std::string failure = "<no answer>";
    board.reportScore("board", 42, [&](bool, const std::string& errorText) { failure = errorText; });
    board.waitForReports();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(board.boardLines(), std::vector<std::string>{"board 42"});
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
    service->setSignInOutcome(StandInLeaderboard::kSignInLoginThenCancelled);
    manager->authenticateLocalUser();
    EXPECT_TRUE(manager->isAuthenticating());
    manager->showLeaderboard();  // the login screen is about to come up
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Waiting for connecting game center.");
    settle();
    EXPECT_TRUE(manager->userCancelled());
    EXPECT_FALSE(manager->isAuthenticating());
    service->setSignInOutcome(StandInLeaderboard::kSignInSignedIn);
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
    auto manager = std::make_unique<GameCenterManager>(service.get(), host);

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
    manager = std::make_unique<GameCenterManager>(service.get(), host);
    EXPECT_EQ(manager->queue().entries(), (std::vector<Entry>{{"board", 50}, {"board", 60}}));
}

// A run of the real manager, stand-in service and queue file in a child process: it signs
// in, tells the parent it is about to report (byte 'r'), reports the score, tells it the report
// returned (the score is queued, 'q'), answers everything (the success also resends older
// waiting scores) and tells it so ('d'). Never returns.
[[noreturn]] void reportScoreInChild(const std::string& folder, int64_t value, int tell) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    PostedJobs posted;
    StandInLeaderboard::Options options;
    options.boardFilePath = folder + "board.txt";
    options.postToMainThread = [&](std::function<void()> job) { posted.post(std::move(job)); };
    auto service = std::make_shared<StandInLeaderboard>(options);
    GameCenterManager::Host host;
    host.postToMainThread = options.postToMainThread;
    host.showAlert = [](const std::string&, const std::string&, const std::string&) {};
    host.systemVersionAtLeast = [](float) { return true; };
    host.queueFilePath = folder + "leaderboard.arch";
    GameCenterManager manager(service.get(), host);
    auto settle = [&] { posted.settle(*service); };
    auto say = [tell](char what) {
        if (::write(tell, &what, 1) != 1) ::_exit(3);
    };
    manager.authenticateLocalUser();
    settle();
    if (!manager.authenticated()) ::_exit(2);
    say('r');
    manager.reportScore(value, "board");
    say('q');
    settle();
    say('d');
    ::_exit(0);
}

// "A kill at any point never loses a score": runs that report a score are SIGKILLed after a
// random delay (anywhere from before the report to after its answer), each in the same data
// folder. After each kill a fresh start reads the queue file and the board: every score whose
// report returned is queued or on the board, and none is queued twice or on the board twice.
// A score the board took whose answer the killed run never saw is both; a later run sends it
// again and the board keeps it once. A last run left alone sends every waiting score.
TEST(LeaderboardKill, KilledRunsNeverLoseAScoreNorKeepItTwice) {
    lftest::TempFolder folder;
    std::mt19937 random(20261218);
    lftest::RepeatBudget budget("killed runs reporting a score", 200, 20);
    // The span from the report to the end of a whole run, measured on runs left alone.
    std::chrono::microseconds runLength(0);
    std::map<std::string, int> outcomes;
    std::vector<int64_t> mustBeKept;
    for (int round = 0; budget.startAnother(); ++round) {
        const int64_t value = 1000 + round;
        int tell[2];
        ASSERT_EQ(::pipe(tell), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            ::close(tell[0]);
            reportScoreInChild(folder.path(), value, tell[1]);
        }
        ::close(tell[1]);
        char said = 0;
        ASSERT_EQ(::read(tell[0], &said, 1), 1) << "the child did not sign in";
        ASSERT_EQ(said, 'r');
        const auto reportStart = std::chrono::steady_clock::now();
        // The first runs go to their end to measure it; later ones are killed within it.
        const bool leftAlone = round < 3;
        if (!leftAlone) {
            std::uniform_int_distribution<long> delay(0, runLength.count());
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
        }
        std::string heard;
        for (char c; ::read(tell[0], &c, 1) == 1;) heard += c;
        ::close(tell[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (leftAlone) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            ASSERT_EQ(heard, "qd");
            runLength = std::max(runLength, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - reportStart));
        }
        if (heard.find('q') != std::string::npos) mustBeKept.push_back(value);

        // A fresh start reads what the kill left.
        const std::vector<Entry> queued = LeaderboardQueue::load(folder / "leaderboard.arch").entries();
        StandInLeaderboard::Options options;
        options.boardFilePath = folder / "board.txt";
        options.postToMainThread = [](std::function<void()>) {};
        const std::vector<std::string> board = StandInLeaderboard(options).boardLines();
        auto queuedCount = [&](int64_t v) {
            return std::count(queued.begin(), queued.end(), Entry{"board", v});
        };
        auto boardCount = [&](int64_t v) {
            return std::count(board.begin(), board.end(), "board " + std::to_string(v));
        };
        // The queue keeps the ten newest scores: an older one may leave it only for them, now
        // (the queue full of newer ones) or in an earlier run (ten newer scores reported since;
        // the queue may have emptied again by sending them).
        const bool queueFull = queued.size() == LeaderboardQueue::kCapacity;
        for (int64_t v = 1000; v <= value; ++v) {
            const bool kept = std::find(mustBeKept.begin(), mustBeKept.end(), v) != mustBeKept.end();
            const bool pushedOut = (queueFull && queued.front().value > v) ||
                                   value - v >= static_cast<int64_t>(LeaderboardQueue::kCapacity);
            EXPECT_TRUE(!kept || pushedOut || queuedCount(v) + boardCount(v) > 0)
                << "round " << round << " lost " << v << " (heard \"" << heard << "\")";
            EXPECT_LE(queuedCount(v), 1) << "round " << round << ": " << v << " queued twice";
            EXPECT_LE(boardCount(v), 1) << "round " << round << ": " << v << " on the board twice";
        }
        const char* outcome = heard.empty()        ? "killed before the report returned"
                              : heard == "qd"      ? "not killed before its end"
                              : !boardCount(value) ? "killed with the score queued"
                              : queuedCount(value) ? "killed after the board took it, before the answer"
                                                   : "killed after the answer";
        ++outcomes[outcome];
        if (::testing::Test::HasFailure()) break;
    }
    budget.print();
    for (const auto& outcome : outcomes) std::printf("%d %s\n", outcome.second, outcome.first.c_str());
    if (::testing::Test::HasFailure()) return;

    // A run left alone: its success sends every waiting score; the board then holds each of
    // them, and every score, once.
    const std::vector<Entry> waiting = LeaderboardQueue::load(folder / "leaderboard.arch").entries();
    int tell[2];
    ASSERT_EQ(::pipe(tell), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        ::close(tell[0]);
        reportScoreInChild(folder.path(), 999, tell[1]);
    }
    ::close(tell[1]);
    std::string heard;
    for (char c; ::read(tell[0], &c, 1) == 1;) heard += c;
    ::close(tell[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(heard, "rqd");
    EXPECT_TRUE(LeaderboardQueue::load(folder / "leaderboard.arch").empty());
    StandInLeaderboard::Options options;
    options.boardFilePath = folder / "board.txt";
    options.postToMainThread = [](std::function<void()>) {};
    const std::vector<std::string> board = StandInLeaderboard(options).boardLines();
    for (const Entry& entry : waiting) {
        EXPECT_EQ(std::count(board.begin(), board.end(), "board " + std::to_string(entry.value)), 1)
            << entry.value << " was waiting";
    }
    for (const std::string& line : board) EXPECT_EQ(std::count(board.begin(), board.end(), line), 1) << line;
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
