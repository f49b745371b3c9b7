#include <gtest/gtest.h>

#include <cmath>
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
    // An alert on show, kept with the callback that is due when one of its buttons is pressed.
    struct Open {
        AlertRequest request;
        std::function<void(int)> pressed;
    };
    // One list for the process, so tests can reach it without the instance that AlertService owns.
    // It outlives that instance and has to be cleared between tests.
    static std::vector<Open>& open() {
        static std::vector<Open> alerts;
        return alerts;
    }
    void show(const AlertRequest& request, std::function<void(int)> pressed) override {
        open().push_back({request, pressed});
    }
    // Answers the oldest open alert with this tag, and returns false if there is none.
    bool press(int tag, int button) override {
        for (size_t i = 0; i < open().size(); ++i) {
            if (open()[i].request.tag != tag) continue;
            // The alert is copied and erased before its callback runs: the callback may show
            // another alert, and growing the vector would invalidate a reference into it.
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
    // The notification centre would otherwise go on calling an object that no longer exists.
    ~UnitNames() override {
        engine::CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    }
    // Each notification becomes one batch of "name:points" entries. A unit without a name is
    // written as "-", and the cast cuts the fraction, so 5.5 becomes 5.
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
    // One entry per notification, so its size also tells how often the handler posted.
    std::vector<std::vector<std::string>> batches;
};

class YouMiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::shared().reset();
        // Has to follow the reset, which would undo it.
        Configuration::shared().setHeadless(true);
        MainQueue::clear();
        OfferWallService::reset();
        ASSERT_TRUE(Journal::open(temp / "journal.jsonl"));
        AlertService::install(std::make_unique<PressableAlerts>());
        // Alerts left open by an earlier test are still in the static list.
        PressableAlerts::open().clear();
        // Reset comes first, then the file is attached; the help alert test uses the same pair to
        // imitate a new run.
        UserDefaults::standard().reset();
        UserDefaults::standard().setFile(temp / "defaults.plist");
        root = std::make_shared<ViewController>("root");
    }
    void TearDown() override {
        // The helper and the controllers go first, before the offer wall and the queue they work
        // with are reset.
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
        // A list from an earlier call is dismissed first, so one test can open several in turn.
        if (root->presentedViewController()) root->dismissViewController(false);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(root->presentViewController(list, true));
        // Called by hand to ask for the first page; the drain then delivers that page or its
        // failure.
        list->viewDidLoad();
        MainQueue::drain();
        return list;
    }

    StandInOfferWall* network() { return static_cast<StandInOfferWall*>(OfferWallService::shared("youmi")); }

    lftest::TempFolder temp{"lf_youmi"};
    std::shared_ptr<ViewController> root;
};

// A page holds 20 offers. Seven fit on one page and give 7 rows; 45 give 20 offers plus the "more"
// row, 21 in all.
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
    // Offers take rows 0 to 19, so row 20 is the one that loads more.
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
    // The request is still queued here: the row shows its loading text until the drain delivers
    // page two, which makes 40 offers and one more row.
    EXPECT_EQ(large->cellForRow(20).loadLabel, "玩命加载中...");
    EXPECT_FALSE(large->cellForRow(20).selectable);
    MainQueue::drain();
    EXPECT_EQ(large->numberOfRows(), 41);
    // The end of this scroll loads the third page without a tap. The 45 offers are 20 + 20 + 5, so
    // no further row is added.
    large->scrollDidEnd(35, 40);
    MainQueue::drain();
    EXPECT_EQ(large->numberOfRows(), 45);
    EXPECT_EQ(large->currentPage(), 3);
}

// Puts a whole label style into one string, so a mismatch shows every value at once. "64,14,196,18
// Helvetica 16/0 0,0,0 a0 l1" reads as x 64, y 14, 196 wide, 18 high, font size 16 with minimum 0,
// black, alignment 0, one line. %g prints whole numbers without decimals.
std::string describe(const YouMiLabelStyle& style) {
    const engine::CCRect& f = style.frame;
    char text[160];
    snprintf(text, sizeof text, "%g,%g,%g,%g %s %g/%g %d,%d,%d a%d l%d", f.origin.x, f.origin.y, f.size.width,
             f.size.height, style.font.c_str(), style.fontSize, style.minimumFontSize, style.colour.r,
             style.colour.g, style.colour.b, static_cast<int>(style.alignment), style.lines);
    return text;
}

// On a tablet the text column grows by 450, from 196 to 646 wide, and the points column moves
// right by the same 450, from 261 to 711. Heights, fonts and colours stay the same.
TEST_F(YouMiTest, RowsAreLaidOutForPhonesAndTablets) {
    struct Case {
        bool tablet;
        std::vector<std::string> offer;  // title, description, step, point, point name, status
        std::string more;
    };
    const Case cases[] = {
        {false,
         {"64,14,196,18 Helvetica 16/0 0,0,0 a0 l1", "64,34,196,14 Helvetica 12/0 119,119,119 a0 l1",
          "64,49,196,28 Helvetica 12/0 235,74,25 a0 l0", "261,10,54,40 Helvetica-Bold 32/16 253,174,56 a1 l1",
          "261,48,54,14 Helvetica 12/0 119,119,119 a1 l1", "261,34,54,14 Helvetica 12/0 170,170,170 a1 l1"},
         "0,15,320,20 Helvetica 18/0 0,0,0 a1 l1"},
        {true,
         {"64,14,646,18 Helvetica 16/0 0,0,0 a0 l1", "64,34,646,14 Helvetica 12/0 119,119,119 a0 l1",
          "64,49,646,28 Helvetica 12/0 235,74,25 a0 l0", "711,10,54,40 Helvetica-Bold 32/16 253,174,56 a1 l1",
          "711,48,54,14 Helvetica 12/0 119,119,119 a1 l1", "711,34,54,14 Helvetica 12/0 170,170,170 a1 l1"},
         "0,15,68,20 Helvetica 18/0 0,0,0 a1 l1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tablet ? "tablet" : "phone");
        // Set before the list is opened, and a new list is opened for each case, so the layout is
        // made for this device.
        Configuration::shared().setTablet(c.tablet);
        // More than one page of 20, so that row 20 is the "more" row examined below.
        Configuration::shared().setAnswer("youmi", "Offers", "25");
        auto list = openList();
        EXPECT_EQ(list->tableSeparatorColour().r, 205);
        EXPECT_EQ(list->tableSeparatorColour().g, 205);
        EXPECT_EQ(list->tableSeparatorColour().b, 205);
        const YouMiOfferCell offer = list->cellForRow(0);
        const YouMiOfferCellLook& look = offer.look;
        EXPECT_TRUE(look.iconFrame.equals(engine::CCRectMake(7, 14, 48, 48)));
        EXPECT_EQ(
            (std::vector<std::string>{describe(look.title), describe(look.description), describe(look.step),
                                      describe(look.point), describe(look.pointName), describe(look.status)}),
            c.offer);
        EXPECT_TRUE(offer.graySelection);
        const YouMiOfferCell more = list->cellForRow(20);
        ASSERT_TRUE(more.more);
        EXPECT_EQ(describe(more.moreLook.load), c.more);
        EXPECT_TRUE(more.graySelection);
        list->didSelectRow(20);  // loading: the row cannot be selected
        EXPECT_FALSE(list->cellForRow(20).graySelection);
        // Lets the requested page arrive before the next case dismisses this list.
        MainQueue::drain();
    }
}

// The angle is 2 pi times the seconds passed, less whole turns: 0.25 s gives pi / 2, 1.25 s gives
// pi / 2 again, and 1.75 s gives 3 pi / 2.
TEST_F(YouMiTest, LoadingIconTurnsOnceASecondUntilHidden) {
    Configuration::shared().setAnswer("youmi", "OffersAnswer", "fail");
    auto list = openList();  // the failed page hid the loading views
    // Brings the loading views back; they stay for as long as the answer waits in the queue.
    list->retryAction();
    ASSERT_TRUE(list->areLoadingViewsVisible());
    EXPECT_FLOAT_EQ(list->loadingIconAngle(), 0);
    list->advance(0.25f);
    EXPECT_NEAR(list->loadingIconAngle(), M_PI / 2, 1e-5);
    list->advance(1.0f);  // a whole turn more: the turns add up without end
    EXPECT_NEAR(list->loadingIconAngle(), M_PI / 2, 1e-4);
    list->advance(0.5f);
    EXPECT_NEAR(list->loadingIconAngle(), 3 * M_PI / 2, 1e-4);
    MainQueue::drain();  // the page fails again: the loading views are hidden
    ASSERT_FALSE(list->areLoadingViewsVisible());
    EXPECT_FLOAT_EQ(list->loadingIconAngle(), 0);
    // With the views hidden, passing time no longer turns the icon.
    list->advance(0.25f);
    EXPECT_FLOAT_EQ(list->loadingIconAngle(), 0);
}

TEST_F(YouMiTest, FailedFirstPageShowsTheFailViewsAndRetryAsksForPageOneAgain) {
    Configuration::shared().setAnswer("youmi", "OffersAnswer", "fail");
    auto list = openList();
    EXPECT_TRUE(list->areFailViewsVisible());
    EXPECT_FALSE(list->isListVisible());
    EXPECT_FALSE(list->areLoadingViewsVisible());
    // Changed before the retry, so the new request is the one that succeeds.
    Configuration::shared().setAnswer("youmi", "OffersAnswer", "ok");
    Configuration::shared().setAnswer("youmi", "Offers", "3");
    list->retryAction();
    EXPECT_TRUE(list->areLoadingViewsVisible());
    MainQueue::drain();
    EXPECT_FALSE(list->areFailViewsVisible());
    EXPECT_EQ(list->numberOfRows(), 3);
    // The failed attempt does not count as a page.
    EXPECT_EQ(list->currentPage(), 1);
}

TEST_F(YouMiTest, DoneOfferShowsItsStatusAndInstallsAtOnce) {
    Configuration::shared().setAnswer("youmi", "Offers", "6");
    auto list = openList();
    // Rows count from 0, offers from 1. A finished offer shows its status where the points would
    // be.
    const YouMiOfferCell done = list->cellForRow(4);  // offer 5: no points
    EXPECT_EQ(done.status, "已完成");
    EXPECT_FALSE(done.statusHidden);
    EXPECT_TRUE(done.pointHidden);
    EXPECT_TRUE(done.pointNameHidden);
    // Opening the list left the help alert open; without this the check for "no alert" could not
    // hold.
    PressableAlerts::open().clear();
    list->didSelectRow(4);
    EXPECT_TRUE(PressableAlerts::open().empty());

    // Another offer asks first, with its steps filled in.
    list->didSelectRow(1);
    ASSERT_EQ(PressableAlerts::open().size(), 1u);
    // A reference into the alert list, valid until press() erases the entry; it is not used after
    // that.
    const AlertRequest& detail = PressableAlerts::open()[0].request;
    EXPECT_EQ(detail.tag, 101);
    // Row 1 is the second offer, worth 20 where the first gives 10.
    EXPECT_EQ(detail.title, "赚取 20 金币");
    // rfind with position 0 finds a match only at the very start, so this checks a prefix.
    EXPECT_EQ(detail.message.rfind("任务要求:\nOpen the game, then come back to ", 0), 0u) << detail.message;
    // A brace left in the text would be a placeholder that was not filled in.
    EXPECT_EQ(detail.message.find("{"), std::string::npos);
    EXPECT_EQ(detail.cancelButton, "取消");
    EXPECT_EQ(detail.otherButtons, std::vector<std::string>{"立即赚取"});
    // Button 0 is the cancel button, so 1 is the first of the others.
    AlertService::shared()->press(101, 1);
    // The journal is still open, so this relies on each entry reaching the file as it is made.
    std::ifstream in(temp / "journal.jsonl");
    std::vector<std::string> installs;
    for (std::string line; std::getline(in, line);) {
        // Keeps the tail of the line from "Offer " on, including the quote and brace that close
        // the entry.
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
    // Any button closes the alert, but this one stores nothing, so the next list shows it again.
    AlertService::shared()->press(100, 1);
    openList();
    EXPECT_TRUE(AlertService::shared()->isOpen(100));
    // The cancel button carries "never again" and sets the stored flag.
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
    // Called for its effect: the helper has to exist before the reports, as it passes the points
    // on to the handler.
    RZYouMiHelper_Linux::sharedYouMiHelper();
    network()->reportPoints({{30, "跳跃"}, {5.5f, ""}});
    // A report without points posts no notification, so a single batch is expected.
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
    // The restart is requested at once, while the first page itself waits for the drain.
    EXPECT_TRUE(list->areLoadingViewsVisible());
    MainQueue::drain();
    EXPECT_EQ(list->currentPage(), 1);
    EXPECT_EQ(list->numberOfRows(), 21);
}

TEST_F(YouMiTest, OffScreenAMemoryWarningDropsTheViewsAndTheForegroundObservation) {
    Configuration::shared().setAnswer("youmi", "Offers", "25");
    auto list = openList();
    // Tells whether the list still observes the foreground notification. A restart sets the page
    // to 0 until the answer arrives, so 0 right after posting means it was observed. A restart
    // also leaves its request queued, which is why the calls that return true are followed by a
    // drain.
    const auto foregroundRestarts = [&list] {
        list->didSelectRow(20);
        MainQueue::drain();
        PlatformNotifications::post("UIApplicationWillEnterForegroundNotification");
        return list->currentPage() == 0;
    };
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_TRUE(list->isViewLoaded());  // on screen: kept
    EXPECT_TRUE(list->hasLayoutViews());
    EXPECT_EQ(list->titleText(), "免费获取金币");
    EXPECT_TRUE(foregroundRestarts());
    MainQueue::drain();

    list->backAction();
    // Leaving the screen alone keeps the view; it takes the memory warning to unload it.
    ASSERT_TRUE(list->isViewLoaded());
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_FALSE(list->isViewLoaded());
    EXPECT_FALSE(list->hasLayoutViews());
    EXPECT_FALSE(list->isListVisible());
    EXPECT_EQ(list->titleText(), "");
    EXPECT_FALSE(foregroundRestarts());

    // Shown again, it observes again; unloading its view drops the same.
    ASSERT_TRUE(root->presentViewController(list, false));
    // Called by hand as in openList(); this is where the views are built and the observation
    // begins again.
    list->viewDidLoad();
    MainQueue::drain();
    EXPECT_TRUE(list->hasLayoutViews());
    EXPECT_TRUE(foregroundRestarts());
    MainQueue::drain();
    list->viewDidUnload();
    EXPECT_FALSE(list->hasLayoutViews());
    EXPECT_FALSE(foregroundRestarts());
}

}  // namespace
