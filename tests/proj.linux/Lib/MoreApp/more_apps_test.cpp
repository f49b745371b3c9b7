/*
 * Follows the more-apps screen from opening to dismissal and reads back the journal that the run
 * leaves on disk. A test opens the screen over a root controller, drains the main queue to deliver
 * the page's answer, then compares event names in the order they were written. An answer comes
 * only with a drain, so the loading state has to be checked before that call. Settings, language,
 * queue and journal are global, so the fixture puts them in a known state before a test and clears
 * them after it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Lib/MoreApp/MoreAppViewController.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PlatformNotifications.h"
#include "platform/ViewModel.h"
#include "support/stand_in_services.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace razorbill;

namespace {

class MoreAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::shared().reset();
        Configuration::shared().setHeadless(true);
        MainQueue::clear();
        lftest::resetSettings();
        // Stored after the reset, which would otherwise wipe it, and before open(), because the
        // screen loads whatever address it finds then.
        RZSettings::setStringForKey("kMoreAppsUrl", "https://games.example.org/more");
        RZLanguageHelper::setCurrentLanguage(kRZLanguageEnglish);
        // A failure here ends SetUp and gtest skips the test body, which would have no journal to
        // read; TearDown still runs.
        ASSERT_TRUE(Journal::open(temp / "journal.jsonl"));
        root = std::make_shared<ViewController>("root");
    }
    void TearDown() override {
        MainQueue::clear();
        Journal::close();
        lftest::resetSettings();
        RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
    }

    // Journal lines of the screen, its overlay ("show", "hide") and the URL service ("url:").
    std::vector<std::string> events() {
        // The file is read from its start on each call, so the list covers the whole test so far
        // and not just what is new.
        std::ifstream in(temp / "journal.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const bool mine = line.find("\"more-apps\"") != std::string::npos;
            const bool url = line.find("\"service\":\"url\"") != std::string::npos;
            if (!mine && !url) continue;
            // The searched text is nine characters long, so for "event":"show" the position lands
            // on the s and the copy stops at the next quote. A selected line must carry this
            // field.
            const size_t e = line.find("\"event\":\"") + 9;
            out.push_back((url ? "url:" : "") + line.substr(e, line.find('"', e) - e));
        }
        return out;
    }

    // Presents a new screen over the root, as the application controller does.
    std::shared_ptr<MoreAppViewController> open() {
        auto screen = std::make_shared<MoreAppViewController>("MoreAppViewController");
        EXPECT_TRUE(root->presentViewController(screen, true));
        // Run by hand after the presentation. When open() returns, the request is already pending
        // and its answer waits in the main queue.
        screen->viewDidLoad();
        return screen;
    }

    lftest::StandInServices services;
    lftest::TempFolder temp{"lf_moreapps"};
    std::shared_ptr<ViewController> root;
};

TEST_F(MoreAppsTest, EveryOpeningLoadsThePageAfresh) {
    auto first = open();
    EXPECT_TRUE(first->isLoading());
    EXPECT_EQ(first->loadedUrl(), "https://games.example.org/more");
    EXPECT_EQ(first->title(), "More Apps");
    EXPECT_EQ(first->backTitle(), "Back");
    MainQueue::drain();
    EXPECT_FALSE(first->isLoading());
    // Going back after the page has loaded adds no second "hide", because the finished load
    // already took the overlay down. Each opening therefore leaves the same six events.
    first->backAction();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The language changes between two openings, so the second screen shows that its texts are
    // looked up anew.
    RZLanguageHelper::setCurrentLanguage(kRZLanguageChinese);
    auto second = open();
    EXPECT_EQ(second->title(), "更多游戏");
    EXPECT_EQ(second->backTitle(), "返回");
    MainQueue::drain();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"clear-url-cache", "show", "load", "url:open", "hide", "loaded",
                                        "clear-url-cache", "show", "load", "url:open", "hide", "loaded"}));
}

TEST_F(MoreAppsTest, BackWhileLoadingDismissesAndTakesTheOverlay) {
    auto screen = open();
    ASSERT_TRUE(screen->isLoading());
    screen->backAction();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The test gives up its own pointer before the drain. The late answer must then add no
    // "loaded" event.
    screen.reset();
    // The page's answer finds nobody.
    MainQueue::drain();
    EXPECT_EQ(events(), (std::vector<std::string>{"clear-url-cache", "show", "load", "url:open", "hide"}));
}

TEST_F(MoreAppsTest, OnlyWebPagesAreOpened) {
    // Replaces the fixture's address before the screen reads it. The refusal still passes through
    // the overlay and ends the loading state, as a served page would.
    RZSettings::setStringForKey("kMoreAppsUrl", "file:///etc/passwd");
    auto screen = open();
    MainQueue::drain();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(events(), (std::vector<std::string>{"clear-url-cache", "show", "load", "url:refused", "hide",
                                                  "load-failed"}));
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 2u);
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(2));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(3));
}

// The application's memory warning reaches every controller: on screen the page stays; off
// screen it and the view go, and the next opening loads them again.
TEST_F(MoreAppsTest, AMemoryWarningDropsThePageOnlyOffScreen) {
    auto screen = open();
    MainQueue::drain();
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_TRUE(screen->hasWebView());
    EXPECT_EQ(screen->loadedUrl(), "https://games.example.org/more");

    // The pointer held by the test keeps the dismissed screen alive, and its view stays loaded
    // until the next warning. That makes the off-screen case reachable.
    screen->backAction();
    ASSERT_TRUE(screen->isViewLoaded());
    PlatformNotifications::post("UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_FALSE(screen->hasWebView());
    EXPECT_EQ(screen->loadedUrl(), "");
    EXPECT_FALSE(screen->isViewLoaded());

    // Unloading the view releases the web view too.
    auto other = open();
    other->viewDidUnload();
    EXPECT_FALSE(other->hasWebView());
}

}  // namespace
