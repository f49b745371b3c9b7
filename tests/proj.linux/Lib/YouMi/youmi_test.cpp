#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Lib/YouMi/RZYouMiHelper_Linux.h"
#include "Lib/YouMi/YouMiOfferListController.h"
#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZPointWall/RZPointWallUnit.h"
#include "engine/cocoa/CCArray.h"
#include "engine/engine.h"
#include "engine/support/CCNotificationCenter.h"
#include "platform/AlertService.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PlatformNotifications.h"
#include "platform/StandInOfferWall.h"
#include "platform/UserDefaults.h"
#include "support/temp_files.h"

using namespace razorbill;

namespace {

// Alerts kept open until the test presses one of their buttons.
class PressableAlerts : public AlertService {
public:
    struct Open {
        AlertRequest request;
        std::function<void(int)> pressed;
    };
    static std::vector<Open>& open() {
        static std::vector<Open> alerts;
        return alerts;
    }
    void show(const AlertRequest& request, std::function<void(int)> pressed) override {
        open().push_back({request, pressed});
    }
    bool press(int tag, int button) override {
        for (size_t i = 0; i < open().size(); ++i) {
            if (open()[i].request.tag != tag) continue;
            Open alert = open()[i];
            open().erase(open().begin() + static_cast<long>(i));
            if (alert.pressed) alert.pressed(button);
            return true;
        }
        return false;
    }
    bool isOpen(int tag) const override {
        for (const Open& alert : open()) {
            if (alert.request.tag == tag) return true;
        }
        return false;
    }
};

// Store ids... here names: the units of each points notification.
class UnitNames : public engine::CCObject {
public:
    UnitNames() {
        engine::CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(UnitNames::onUnits), kNotificationDidReceivePointUnitsFromWall, nullptr);
    }
    ~UnitNames() override {
        engine::CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    }
    void onUnits(engine::CCObject* object) {
        std::vector<std::string> names;
        auto* units = static_cast<engine::CCArray*>(object);
        for (unsigned i = 0; i < units->count(); ++i) {
            auto* unit = static_cast<RZPointWallUnit*>(units->objectAtIndex(i));
            names.push_back((unit->getAppNameZh() ? unit->getAppNameZh()->getString() : "-") + ":" +
                            std::to_string(static_cast<int>(unit->getPoints())));
        }
        batches.push_back(names);
    }
    std::vector<std::vector<std::string>> batches;
};

class YouMiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::shared().reset();
        Configuration::shared().setHeadless(true);
        MainQueue::clear();
        OfferWallService::reset();
        ASSERT_TRUE(Journal::open(temp / "journal.jsonl"));
        AlertService::install(std::make_unique<PressableAlerts>());
        PressableAlerts::open().clear();
        UserDefaults::standard().reset();
        UserDefaults::standard().setFile(temp / "defaults.plist");
        root = std::make_shared<ViewController>("root");
    }
    void TearDown() override {
        RZYouMiHelper_Linux::purgeSharedYouMiHelper();
        root.reset();
        OfferWallService::reset();
        MainQueue::clear();
        Journal::close();
        UserDefaults::standard().reset();
        Configuration::shared().reset();
        engine::CCPoolManager::purgePoolManager();
    }

    std::shared_ptr<YouMiOfferListController> openList() {
        auto list = std::make_shared<YouMiOfferListController>("金币");
        if (root->presentedViewController()) root->dismissViewController(false);
        EXPECT_TRUE(root->presentViewController(list, true));
        list->viewDidLoad();
        MainQueue::drain();
        return list;
    }

    StandInOfferWall* network() { return static_cast<StandInOfferWall*>(OfferWallService::shared("youmi")); }

    lftest::TempFolder temp{"lf_youmi"};
    std::shared_ptr<ViewController> root;
};

TEST_F(YouMiTest, PageOfSevenHasNoMoreRowAPageOfTwentyHasOne) {
    Configuration::shared().setAnswer("youmi", "Offers", "7");
    auto small = openList();
    EXPECT_EQ(small->titleText(), "免费获取金币");
    EXPECT_EQ(small->numberOfRows(), 7);
    EXPECT_FALSE(small->hasMoreOffers());
    EXPECT_TRUE(small->isListVisible());
    EXPECT_FALSE(small->areLoadingViewsVisible());

    Configuration::shared().setAnswer("youmi", "Offers", "45");
    auto large = openList();
    ASSERT_EQ(large->numberOfRows(), 21);
    const YouMiOfferCell more = large->cellForRow(20);
    EXPECT_TRUE(more.more);
    EXPECT_EQ(more.loadLabel, "更多");
    EXPECT_EQ(more.height, 50);
    const YouMiOfferCell first = large->cellForRow(0);
    EXPECT_EQ(first.identifier, "appCellIdentifier");
    EXPECT_EQ(first.title, "Offer 1");
    EXPECT_EQ(first.point, "+10");
    EXPECT_EQ(first.pointName, "金币");
    EXPECT_EQ(first.step, "Install and earn 金币");
    EXPECT_EQ(first.height, 78);
    EXPECT_EQ(large->cellForRow(1).background, 247);

    // The more-offers row asks for the next page; the last page ends the list.
    large->didSelectRow(20);
    EXPECT_EQ(large->cellForRow(20).loadLabel, "玩命加载中...");
    EXPECT_FALSE(large->cellForRow(20).selectable);
    MainQueue::drain();
    EXPECT_EQ(large->numberOfRows(), 41);
    large->scrollDidEnd(35, 40);
    MainQueue::drain();
    EXPECT_EQ(large->numberOfRows(), 45);
    EXPECT_EQ(large->currentPage(), 3);
}

TEST_F(YouMiTest, FailedFirstPageShowsTheFailViewsAndRetryAsksForPageOneAgain) {
    Configuration::shared().setAnswer("youmi", "OffersAnswer", "fail");
    auto list = openList();
    EXPECT_TRUE(list->areFailViewsVisible());
    EXPECT_FALSE(list->isListVisible());
    EXPECT_FALSE(list->areLoadingViewsVisible());
    Configuration::shared().setAnswer("youmi", "OffersAnswer", "ok");
    Configuration::shared().setAnswer("youmi", "Offers", "3");
    list->retryAction();
    EXPECT_TRUE(list->areLoadingViewsVisible());
    MainQueue::drain();
    EXPECT_FALSE(list->areFailViewsVisible());
    EXPECT_EQ(list->numberOfRows(), 3);
    EXPECT_EQ(list->currentPage(), 1);
}

TEST_F(YouMiTest, DoneOfferShowsItsStatusAndInstallsAtOnce) {
    Configuration::shared().setAnswer("youmi", "Offers", "6");
    auto list = openList();
    const YouMiOfferCell done = list->cellForRow(4);  // offer 5: no points
    EXPECT_EQ(done.status, "已完成");
    EXPECT_FALSE(done.statusHidden);
    EXPECT_TRUE(done.pointHidden);
    EXPECT_TRUE(done.pointNameHidden);
    PressableAlerts::open().clear();
    list->didSelectRow(4);
    EXPECT_TRUE(PressableAlerts::open().empty());

    // Another offer asks first, with its steps filled in.
    list->didSelectRow(1);
    ASSERT_EQ(PressableAlerts::open().size(), 1u);
    const AlertRequest& detail = PressableAlerts::open()[0].request;
    EXPECT_EQ(detail.tag, 101);
    EXPECT_EQ(detail.title, "赚取 20 金币");
    EXPECT_EQ(detail.message.rfind("任务要求:\nOpen the game, then come back to ", 0), 0u) << detail.message;
    EXPECT_EQ(detail.message.find("{"), std::string::npos);
    EXPECT_EQ(detail.cancelButton, "取消");
    EXPECT_EQ(detail.otherButtons, std::vector<std::string>{"立即赚取"});
    AlertService::shared()->press(101, 1);
    std::ifstream in(temp / "journal.jsonl");
    std::vector<std::string> installs;
    for (std::string line; std::getline(in, line);) {
        if (line.find("install-offer") != std::string::npos)
            installs.push_back(line.substr(line.find("Offer ")));
    }
    EXPECT_EQ(installs, (std::vector<std::string>{"Offer 5\"}", "Offer 2\"}"}));
}

TEST_F(YouMiTest, HelpAlertUntilThePlayerSaysNeverAgain) {
    auto list = openList();
    ASSERT_TRUE(AlertService::shared()->isOpen(100));
    EXPECT_EQ(PressableAlerts::open()[0].request.title, "免费获取金币");
    EXPECT_EQ(PressableAlerts::open()[0].request.cancelButton, "不再提示");
    AlertService::shared()->press(100, 1);
    openList();
    EXPECT_TRUE(AlertService::shared()->isOpen(100));
    AlertService::shared()->press(100, 0);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(YouMiOfferListController::kHelpAlertKey));
    // Kept across runs.
    UserDefaults::standard().reset();
    UserDefaults::standard().setFile(temp / "defaults.plist");
    auto later = openList();
    EXPECT_TRUE(later->neverShowHelp());
    EXPECT_FALSE(AlertService::shared()->isOpen(100));
}

TEST_F(YouMiTest, PointsOfTheServiceReachTheHandlerOncePerReport) {
    UnitNames names;
    RZYouMiHelper_Linux::sharedYouMiHelper();
    network()->reportPoints({{30, "跳跃"}, {5.5f, ""}});
    network()->reportPoints({});
    const std::vector<std::vector<std::string>> expected = {{"跳跃:30", "-:5"}};
    EXPECT_EQ(names.batches, expected);
    engine::CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(&names);
}

TEST_F(YouMiTest, ForegroundStartsTheListOver) {
    Configuration::shared().setAnswer("youmi", "Offers", "25");
    auto list = openList();
    list->didSelectRow(20);
    MainQueue::drain();
    EXPECT_EQ(list->currentPage(), 2);
    PlatformNotifications::post("UIApplicationWillEnterForegroundNotification");
    EXPECT_TRUE(list->areLoadingViewsVisible());
    MainQueue::drain();
    EXPECT_EQ(list->currentPage(), 1);
    EXPECT_EQ(list->numberOfRows(), 21);
}

}  // namespace
