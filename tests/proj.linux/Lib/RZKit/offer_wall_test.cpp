#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Lib/RZKit/RZLiMeiHelper_Linux.h"
#include "Lib/RZKit/RZTapjoyHelper_Linux.h"
#include "Lib/RZKit/RZWapsAdHelper_Linux.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/engine.h"
#include "offer_wall_support.h"
#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PlatformNotifications.h"
#include "platform/StandInOfferWall.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace razorbill;
using offerwall_test::ManualNetwork;
using offerwall_test::RecordingAlerts;
using Calls = std::vector<std::string>;

namespace {

class OfferWallTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::shared().reset();
        Configuration::shared().setHeadless(true);
        MainQueue::clear();
        OfferWallService::reset();
        lftest::resetSettings();
        RZLanguageHelper::setCurrentLanguage(kRZLanguageEnglish);
        ASSERT_TRUE(Journal::open(temp / "journal.jsonl"));
        AlertService::install(std::make_unique<RecordingAlerts>());
        // The list is static and still holds the alerts of the test before.
        RecordingAlerts::shownAlerts().clear();
        // Created before any helper is used, so that no points notification can be missed. It is
        // reference-counted, so TearDown releases it and does not delete it.
        points = new offerwall_test::PointsRecorder();
    }
    void TearDown() override {
        // The helpers go first, while their services still exist. The queue is cleared after that,
        // so answers still waiting are dropped and never run against a purged helper.
        RZWapsAdHelper_Linux::purgeSharedWapsAdHelper();
        RZLiMeiHelper_Linux::purgeSharedLiMeiHelper();
        RZTapjoyHelper_Linux::purgeSharedTapjoyHelper();
        OfferWallService::reset();
        MainQueue::clear();
        Journal::close();
        Configuration::shared().reset();
        RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
        points->release();
        engine::CCPoolManager::purgePoolManager();
    }

    // A hand-answered network in place of the stand-in.
    ManualNetwork* manual(const char* network) {
        auto owned = std::make_unique<ManualNetwork>();
        // Taken before the move, because the service owns the network from then on. The pointer is
        // good until TearDown resets the services.
        ManualNetwork* raw = owned.get();
        OfferWallService::install(network, std::move(owned));
        return raw;
    }

    // Lines of the journal holding every given text.
    int journalCount(const std::string& a, const std::string& b = "") {
        std::ifstream in(temp / "journal.jsonl");
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            // Searching for an empty text succeeds at position 0, so with the default second
            // argument only the first text decides.
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++count;
        }
        return count;
    }

    // One pass is not enough, because an answer can queue the next request: connecting leads to
    // the balance query, and that leads to the spend.
    void drain() {
        while (MainQueue::pending() > 0) MainQueue::drain();
    }

    lftest::TempFolder temp{"lf_offerwall"};
    offerwall_test::PointsRecorder* points = nullptr;
};

// ---- Waps -------------------------------------------------------------------------------

TEST_F(OfferWallTest, WapsFirstConnectReadsAndSpendsTheWholeBalance) {
    Configuration::shared().setAnswer("waps", "Balance", "35");
    RZWapsAdHelper_Linux* waps = RZWapsAdHelper_Linux::sharedWapsAdHelper();
    // A new helper already has a balance check waiting, so connecting alone leads to the query and
    // the spend.
    EXPECT_TRUE(waps->isWaitingCheckPoint());
    waps->initWapsAd();
    drain();
    EXPECT_TRUE(waps->isConnected());
    EXPECT_FALSE(waps->isCheckingPoint());
    EXPECT_EQ(points->amounts, std::vector<int>{35});
    EXPECT_EQ(journalCount("\"waps\"", "\"spend\""), 1);
    EXPECT_EQ(journalCount("\"amount\":\"35\""), 2);
}

TEST_F(OfferWallTest, WapsZeroBalancePostsNothing) {
    // No connect was asked for; the check starts one itself and goes on once it succeeds. The
    // checking flag must fall even with nothing to spend, or later checks would be held back.
    RZWapsAdHelper_Linux::sharedWapsAdHelper()->checkPoint();
    drain();
    EXPECT_TRUE(points->amounts.empty());
    EXPECT_FALSE(RZWapsAdHelper_Linux::sharedWapsAdHelper()->isCheckingPoint());
    EXPECT_EQ(journalCount("\"spend\""), 0);
}

TEST_F(OfferWallTest, WapsCheckEndsOnABalanceThatIsMissingOrNotANumber) {
    ManualNetwork* net = manual("waps");
    RZWapsAdHelper_Linux* waps = RZWapsAdHelper_Linux::sharedWapsAdHelper();
    waps->checkPoint();
    net->answerConnect(true);
    // The whole text has to be a positive number that fits an int: "12abc" fails on its tail, and
    // 99999999999 is above 2147483647. Each bad answer must end the check without a spend.
    for (const auto& answer : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"abc", true}, {"12abc", true}, {"99999999999", true}, {"-3", true}, {"0", true}}) {
        ASSERT_TRUE(waps->isCheckingPoint());
        net->answerBalance(answer.first, answer.second);
        EXPECT_FALSE(waps->isCheckingPoint()) << answer.first;
        // The next activation checks again.
        PlatformNotifications::post("UIApplicationDidBecomeActiveNotification");
    }
    // The last activation in the loop left one query open. Answering it with 7 shows that the bad
    // balances did not block later checks.
    net->answerBalance("7");
    net->answerSpend(true);
    EXPECT_EQ(points->amounts, std::vector<int>{7});
}

TEST_F(OfferWallTest, WapsTwoActivationsDuringACheckQueryOnce) {
    ManualNetwork* net = manual("waps");
    RZWapsAdHelper_Linux* waps = RZWapsAdHelper_Linux::sharedWapsAdHelper();
    waps->initWapsAd();
    net->answerConnect(true);
    EXPECT_EQ(net->takeCalls(), (Calls{"connect", "query"}));
    PlatformNotifications::post("UIApplicationDidBecomeActiveNotification");
    PlatformNotifications::post("UIApplicationDidBecomeActiveNotification");
    // Activations during a check are dropped, not saved up, so no query follows them when the
    // check ends.
    EXPECT_TRUE(net->takeCalls().empty());
    // The check holds through the spend.
    net->answerBalance("4");
    PlatformNotifications::post("UIApplicationDidBecomeActiveNotification");
    EXPECT_EQ(net->takeCalls(), Calls{"spend 4"});
    // A failed spend posts no points but does end the check, so the next activation may query
    // again.
    net->answerSpend(false);
    EXPECT_TRUE(points->amounts.empty());
    PlatformNotifications::post("UIApplicationDidBecomeActiveNotification");
    EXPECT_EQ(net->takeCalls(), Calls{"query"});
}

TEST_F(OfferWallTest, WapsInterstitialBeforeAnyConnectIsRefusedAndConnectsNothing) {
    ManualNetwork* net = manual("waps");
    // An interstitial is shown at once or refused. Asking for one neither starts a connect nor
    // leaves a task waiting.
    EXPECT_FALSE(RZWapsAdHelper_Linux::sharedWapsAdHelper()->showInterstitialAd());
    EXPECT_TRUE(net->takeCalls().empty());
}

TEST_F(OfferWallTest, WapsConnectRunsTheWaitingTasksInOrderOnce) {
    ManualNetwork* net = manual("waps");
    RZWapsAdHelper_Linux* waps = RZWapsAdHelper_Linux::sharedWapsAdHelper();
    waps->prepareInterstitialAd();
    waps->showWapsWall();
    waps->checkPoint();
    // Three requests share one connect. Each is only noted as waiting until the answer comes.
    EXPECT_EQ(net->takeCalls(), Calls{"connect"});
    EXPECT_TRUE(waps->waitingScreen().isShowing());
    EXPECT_EQ(waps->waitingScreen().text(), "Connecting...");
    net->answerConnect(true);
    // The tasks run in a fixed order of wall, balance, interstitial, not in the order they were
    // asked for above.
    EXPECT_EQ(net->takeCalls(), (Calls{"show wall", "query", "load interstitial"}));
    EXPECT_FALSE(waps->waitingScreen().isShowing());
    EXPECT_FALSE(waps->isWaitingShowWall());
    EXPECT_FALSE(waps->isWaitingPrepareInterstitial());
    net->ready = true;
    EXPECT_TRUE(waps->showInterstitialAd());
    // Closing the wall checks the balance again.
    net->answerBalance("0");
    // The open balance check had to be answered first, because a check in progress would have
    // swallowed the one that closing starts. The wall was shown before the interstitial, so its
    // callback is at the front.
    net->shown.front()();
    EXPECT_EQ(net->takeCalls(), (Calls{"show interstitial", "query"}));
}

TEST_F(OfferWallTest, WapsFailedConnectDropsTheTasksAndAlertsOnlyForTheWall) {
    ManualNetwork* net = manual("waps");
    RZWapsAdHelper_Linux* waps = RZWapsAdHelper_Linux::sharedWapsAdHelper();
    waps->checkPoint();
    net->answerConnect(false);
    // A balance check runs in the background, so its failure stays silent. Only the wall, which
    // also put up the waiting screen, reports one.
    EXPECT_TRUE(RecordingAlerts::shownAlerts().empty());
    // Waiting tasks are dropped with the failed connect, not kept for the next one, which starts
    // only when something is asked for again.
    EXPECT_FALSE(waps->isWaitingCheckPoint());
    RZLanguageHelper::setCurrentLanguage(kRZLanguageChinese);
    waps->showWapsWall();
    EXPECT_EQ(waps->waitingScreen().text(), "正在连接...");
    net->answerConnect(false);
    EXPECT_FALSE(waps->waitingScreen().isShowing());
    EXPECT_EQ(RecordingAlerts::shownAlerts(),
              std::vector<std::string>{"温馨提示|连接服务器失败，请重试！|确定"});
    EXPECT_EQ(net->takeCalls(), (Calls{"connect", "connect"}));
}

TEST_F(OfferWallTest, WapsRequestsThatAreNeverAnsweredTimeOut) {
    ManualNetwork* net = manual("waps");
    RZWapsAdHelper_Linux* waps = RZWapsAdHelper_Linux::sharedWapsAdHelper();
    waps->checkPoint();
    // The deadline lies between the two steps: after 29 seconds the connect is still open, after
    // 31 it has been given up.
    offerwall_test::advance(29);
    EXPECT_TRUE(waps->isConnecting());
    offerwall_test::advance(2);
    EXPECT_FALSE(waps->isConnecting());
    // A late answer changes nothing; the next need connects again.
    net->answerConnect(true);
    // The network still held the abandoned request, so this answer belongs to it and must not mark
    // the helper as connected.
    EXPECT_FALSE(waps->isConnected());
    waps->checkPoint();
    net->answerConnect(true);
    EXPECT_TRUE(waps->isCheckingPoint());
    offerwall_test::advance(31);
    EXPECT_FALSE(waps->isCheckingPoint());
    // Again the answer to a query that was given up: a balance of 50 must not lead to a spend.
    net->answerBalance("50");
    EXPECT_TRUE(net->spends.empty());
    waps->checkPoint();
    net->answerBalance("50");
    ASSERT_EQ(net->spends.size(), 1u);
    offerwall_test::advance(31);
    EXPECT_FALSE(waps->isCheckingPoint());
    // The spend has a deadline too. A confirmation that arrives after it posts no points.
    net->answerSpend(true);
    EXPECT_TRUE(points->amounts.empty());
}

// ---- LiMei ------------------------------------------------------------------------------

TEST_F(OfferWallTest, LiMeiSpendsAPositiveBalanceOnBecomingActive) {
    Configuration::shared().setAnswer("limei", "Balance", "12");
    // Creates the helper, which is what makes it listen; a notification posted before this would
    // reach nobody.
    RZLiMeiHelper_Linux::sharedLiMeiHelper();
    PlatformNotifications::post("UIApplicationDidBecomeActiveNotification");
    drain();
    EXPECT_EQ(points->amounts, std::vector<int>{12});
    EXPECT_EQ(RZLiMeiHelper_Linux::sharedLiMeiHelper()->getSpendingPoint(), 0);
}

TEST_F(OfferWallTest, LiMeiNeverSpendsANegativeBalance) {
    ManualNetwork* net = manual("limei");
    RZLiMeiHelper_Linux* limei = RZLiMeiHelper_Linux::sharedLiMeiHelper();
    limei->checkPoints();
    net->answerBalance("-5");
    // The same guard is tested from both sides: a negative balance starts no spend, and neither
    // does a direct call with -5 or 0. The log holds nothing but the query.
    limei->spendPoints(-5);
    limei->spendPoints(0);
    EXPECT_EQ(net->takeCalls(), Calls{"query"});
}

TEST_F(OfferWallTest, LiMeiFailedSpendReportsNothingAndForgetsTheAmount) {
    ManualNetwork* net = manual("limei");
    RZLiMeiHelper_Linux* limei = RZLiMeiHelper_Linux::sharedLiMeiHelper();
    limei->checkPoints();
    net->answerBalance("9");
    // The amount is held only while the spend is under way. It returns to 0 whether the spend
    // succeeds or fails.
    EXPECT_EQ(limei->getSpendingPoint(), 9);
    net->answerSpend(false);
    EXPECT_EQ(limei->getSpendingPoint(), 0);
    EXPECT_TRUE(points->amounts.empty());
}

TEST_F(OfferWallTest, LiMeiReportsTheAmountOfTheSpendThatWasConfirmed) {
    ManualNetwork* net = manual("limei");
    RZLiMeiHelper_Linux* limei = RZLiMeiHelper_Linux::sharedLiMeiHelper();
    limei->checkPoints();
    net->answerBalance("10");
    // A newer balance arrives while the first spend is still in flight.
    limei->checkPoints();
    // A spend of 10 is in flight, so the 20 neither starts a second spend nor replaces the amount.
    // The confirmation below therefore reports 10.
    net->answerBalance("20");
    net->answerSpend(true);
    EXPECT_EQ(points->amounts, std::vector<int>{10});
    EXPECT_EQ(net->takeCalls(), (Calls{"query", "spend 10", "query"}));
    // The next collection spends what is left.
    limei->checkPoints();
    // With no spend in flight any more, the same balance of 20 is now spent and reported.
    net->answerBalance("20");
    net->answerSpend(true);
    EXPECT_EQ(points->amounts, (std::vector<int>{10, 20}));
}

TEST_F(OfferWallTest, LiMeiRequestsTimeOut) {
    ManualNetwork* net = manual("limei");
    RZLiMeiHelper_Linux* limei = RZLiMeiHelper_Linux::sharedLiMeiHelper();
    limei->checkPoints();
    limei->prepareInterstitialAd();
    EXPECT_TRUE(limei->isCheckingPoints());
    EXPECT_TRUE(limei->isLoadingInterstitial());
    // Each kind of request has its own deadline, so one step of the clock ends both the balance
    // check and the load.
    offerwall_test::advance(31);
    EXPECT_FALSE(limei->isCheckingPoints());
    EXPECT_FALSE(limei->isLoadingInterstitial());
    limei->spendPoints(3);
    offerwall_test::advance(31);
    EXPECT_FALSE(limei->isSpendingPoints());
    EXPECT_EQ(limei->getSpendingPoint(), 0);
    // The amount was forgotten when the spend timed out, so the late confirmation has nothing to
    // report.
    net->answerSpend(true);
    EXPECT_TRUE(points->amounts.empty());
}

TEST_F(OfferWallTest, LiMeiInterstitialAndWall) {
    ManualNetwork* net = manual("limei");
    RZLiMeiHelper_Linux* limei = RZLiMeiHelper_Linux::sharedLiMeiHelper();
    // The first call finds no ad and starts a load. The second finds that load under way and does
    // not start another, which is why the log holds a single one.
    EXPECT_FALSE(limei->showInterstitialAd());
    EXPECT_FALSE(limei->showInterstitialAd());
    EXPECT_EQ(net->takeCalls(), Calls{"load interstitial"});
    net->answerLoad(true);
    // Answering the load does not change what the network says about readiness; the test switches
    // that itself.
    net->ready = true;
    EXPECT_TRUE(limei->showInterstitialAd());
    // Closing it loads the next one.
    net->shown.front()();
    EXPECT_EQ(net->takeCalls(), (Calls{"show interstitial", "load interstitial"}));
    limei->showPointWall();
    EXPECT_TRUE(limei->waitingScreen().isShowing());
    net->answerLoad(true);  // the interstitial
    // Two loads are open and the older one, started by closing the interstitial, was answered
    // first. This failure therefore belongs to the wall, and only the wall raises an alert.
    net->answerLoad(false);
    EXPECT_FALSE(limei->waitingScreen().isShowing());
    EXPECT_EQ(RecordingAlerts::shownAlerts(), std::vector<std::string>{"Error|No ad to show.|OK"});
    EXPECT_TRUE(limei->prefersStatusBarHidden());
    EXPECT_EQ(limei->supportedInterfaceOrientations(), 30u);
}

// The service views go on a memory warning only once the wall's view was loaded and is off
// screen; unloading the view drops them as well.
TEST_F(OfferWallTest, LiMeiMemoryWarningDropsItsViewsOnlyWhenLoadedAndOffScreen) {
    RZLiMeiHelper_Linux* limei = RZLiMeiHelper_Linux::sharedLiMeiHelper();
    limei->prepareInterstitialAd();
    limei->checkPoints();
    ASSERT_TRUE(limei->hasInterstitialView());
    ASSERT_TRUE(limei->hasPointWallView());
    // The service views can exist before the controller's own view is loaded. That state is the
    // first of the three cases below.
    ASSERT_FALSE(limei->isViewLoaded());
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_TRUE(limei->hasInterstitialView()) << "its view was never loaded";
    EXPECT_TRUE(limei->hasPointWallView());

    auto root = std::make_shared<ViewController>("root");
    // The helper is a shared object with its own purge, so this pointer must not delete it when it
    // goes out of scope; the empty deleter sees to that.
    auto shared = std::shared_ptr<ViewController>(limei, [](ViewController*) {});
    ASSERT_TRUE(root->presentViewController(shared, true));
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_TRUE(limei->hasPointWallView()) << "on screen";

    // Presenting loaded the view and dismissing takes it off screen, so both conditions hold for
    // the next warning.
    root->dismissViewController(false);
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_FALSE(limei->hasInterstitialView());
    EXPECT_FALSE(limei->hasPointWallView());
    EXPECT_FALSE(limei->isViewLoaded());

    // The wall's view is made again on demand after it was dropped, which gives viewDidUnload()
    // something to release.
    limei->showPointWall();
    ASSERT_TRUE(limei->hasPointWallView());
    limei->viewDidUnload();
    EXPECT_FALSE(limei->hasPointWallView());
    MainQueue::drain();
}

// ---- Tapjoy -----------------------------------------------------------------------------

TEST_F(OfferWallTest, TapjoyWallWaitsForTheConnectAndCollectsTheBalance) {
    ManualNetwork* net = manual("tapjoy");
    RZTapjoyHelper_Linux* tapjoy = RZTapjoyHelper_Linux::sharedTapjoyHelper();
    tapjoy->showTapjoyPointWall();
    tapjoy->showTapjoyPointWall();
    // The second call while connecting adds neither a connect nor a second wall, as the log after
    // the answer shows.
    EXPECT_EQ(net->takeCalls(), Calls{"connect"});
    EXPECT_TRUE(tapjoy->waitingScreen().isShowing());
    net->answerConnect(true);
    EXPECT_FALSE(tapjoy->waitingScreen().isShowing());
    // After the connect the balance is asked for before the wall is shown.
    EXPECT_EQ(net->takeCalls(), (Calls{"query", "show wall"}));
    net->answerBalance("5");
    net->answerSpend(true);
    EXPECT_EQ(points->amounts, std::vector<int>{5});
    // Closing the wall collects again.
    net->shown.front()();
    EXPECT_EQ(net->takeCalls(), (Calls{"spend 5", "query"}));
}

TEST_F(OfferWallTest, TapjoyFailuresAlert) {
    ManualNetwork* net = manual("tapjoy");
    RZTapjoyHelper_Linux* tapjoy = RZTapjoyHelper_Linux::sharedTapjoyHelper();
    tapjoy->showTapjoyPointWall();
    net->answerConnect(false);
    tapjoy->showTapjoyVideoAd();
    // The pending video ad ends with the connect's deadline and raises its own alert, the second
    // of the three.
    offerwall_test::advance(31);  // the connect never answers
    EXPECT_FALSE(tapjoy->isConnecting());
    tapjoy->initTapjoy();
    net->answerConnect(true);  // the late answer of the abandoned connect
    EXPECT_FALSE(tapjoy->isConnected());
    // Answers the connect that initTapjoy() started. The one before it in the queue belonged to
    // the attempt that had timed out.
    net->answerConnect(true);
    EXPECT_TRUE(tapjoy->isConnected());
    // Connecting started a collection. A zero balance ends it without a spend, which the last
    // check relies on.
    net->answerBalance("0");
    tapjoy->showTapjoyVideoAd();
    EXPECT_TRUE(tapjoy->waitingScreen().isShowing());
    net->answerLoad(false);
    EXPECT_FALSE(tapjoy->waitingScreen().isShowing());
    EXPECT_EQ(RecordingAlerts::shownAlerts(),
              (std::vector<std::string>{"Error|An error occurred while loading the Offerwall.|OK",
                                        "Error|An error occurred while loading the full screen ad.|OK",
                                        "Error|An error occurred while loading the full screen ad.|OK"}));
    EXPECT_TRUE(net->spends.empty());
}

// ---- Stand-in and handler ---------------------------------------------------------------

TEST_F(OfferWallTest, StandInTakesItsAnswersFromTheScript) {
    ScriptRegistry::shared().add(StandInOfferWall::scriptVerbs());
    size_t words = 0;
    const ScriptServiceVerb* set = ScriptRegistry::shared().find({"limei", "set", "Balance", "8"}, &words);
    // The verb is matched on the first two words, "limei set", so the count is 2 and the remaining
    // words are its arguments.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(words, 2u);
    // Only the answers the settings declare, with values of their kind.
    ASSERT_TRUE(set->check);
    // An empty text means the arguments are accepted; otherwise the text says what is wrong. Both
    // the name, here one with a missing letter, and the value are checked.
    EXPECT_EQ(set->check({"Connect", "silent"}), "");
    EXPECT_NE(set->check({"Conect", "ok"}).find("\"Conect\" is not an answer of limei"), std::string::npos);
    EXPECT_NE(set->check({"Connect", "maybe"}), "");
    EXPECT_NE(set->check({"Offers", "many"}), "");
    set->run({"Balance", "8"});
    EXPECT_EQ(Configuration::shared().answer("limei", "Balance"), "8");
    RZLiMeiHelper_Linux::sharedLiMeiHelper()->checkPoints();
    drain();
    EXPECT_EQ(points->amounts, std::vector<int>{8});
    // Credentials never reach the journal.
    RZSettings::setStringForKey("kWapsAppID", "0123456789abcdef0123456789abcdef");
    RZWapsAdHelper_Linux::sharedWapsAdHelper()->initWapsAd();
    drain();
    // Only half of the identifier is searched for, so a shortened copy in the journal would be
    // found too.
    EXPECT_EQ(journalCount("0123456789abcdef"), 0);
}

TEST_F(OfferWallTest, HandlerLabelsEveryPlatform) {
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(kAdPlatformOwn), "Razorbill");
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(kAdPlatformAdmob), "Admob");
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(kAdPlatformYouMi), "YouMi");
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(kAdPlatformWaps), "Waps");
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(kAdPlatformLiMei), "LiMei");
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(kAdPlatformTapjoy), "Tapjoy");
    // A value outside the enumeration gives an empty text and not null, so callers can use the
    // label without a check.
    EXPECT_STREQ(RZPointWallHandler::labelOfPlatform(7), "");
    // The label plays no part in reporting: points from an unknown platform are posted like the
    // others.
    RZPointWallHandler::didRecievePoints(3, static_cast<RZAdPlatform>(7));
    EXPECT_EQ(points->amounts, std::vector<int>{3});
}

}  // namespace
