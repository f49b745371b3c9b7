// The game and kits over a bridge table installed by the test. This program links the game
// library but not the shell's: it builds only while the game reaches the shell through the
// table alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZGameCenter.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZUmengHelper.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace engine;
using namespace razorbill;

namespace {

// What the fake entries were asked, one line per call.
std::vector<std::string> s_calls;

// Building a std::string from a null pointer is undefined, so null is recorded as a visible word
// that also differs from an empty text.
std::string text(const char* value) { return value ? value : "(null)"; }

// Fills the entries with functions that append one line to s_calls, made of the entry's name and
// its arguments. The answers are made-up values such as "9.8.7", so a test can tell that a result
// came from this table.
RZBridgeTable fakeTable() {
    RZBridgeTable table;
    table.bundleVersion = [] {
        s_calls.push_back("bundleVersion");
        return CCString::create(std::string("9.8.7"));
    };
    table.bundleName = [] {
        s_calls.push_back("bundleName");
        return CCString::create(std::string("Fake"));
    };
    table.isRunOnIPad = [] {
        s_calls.push_back("isRunOnIPad");
        return true;
    };
    table.openRateUrl = [] {
        s_calls.push_back("openRateUrl");
        return true;
    };
    table.checkUpdate = [] { s_calls.push_back("checkUpdate"); };
    table.showGameSupport = [] { s_calls.push_back("showGameSupport"); };
    table.gameCenterAuthenticateLocalUser = [] { s_calls.push_back("gameCenterAuthenticateLocalUser"); };
    table.gameCenterReportScore = [](int score, const char* board) {
        s_calls.push_back("gameCenterReportScore " + std::to_string(score) + " " + text(board));
    };
    table.gameCenterShowLeaderboard = [] { s_calls.push_back("gameCenterShowLeaderboard"); };
    // The image is recorded only as present or absent, since a pointer value would differ between
    // runs.
    table.shareKitSharePlatform = [](int platform, const char* title, const char* message, CCImage* image,
                                     const char* url) {
        s_calls.push_back("shareKitSharePlatform " + std::to_string(platform) + " " + text(title) + " " +
                          text(message) + " " + (image ? "image" : "no-image") + " " + text(url));
    };
    table.umengEventLabel = [](const char* eventId, const char* label) {
        s_calls.push_back("umengEventLabel " + text(eventId) + " " + text(label));
    };
    table.umengUpdateOnlineConfig = [] {
        s_calls.push_back("umengUpdateOnlineConfig");
        return true;
    };
    table.umengGetConfigParams = [](const char* name) {
        s_calls.push_back("umengGetConfigParams " + text(name));
        return CCString::create(std::string("value"));
    };
    // Field names are recorded without their values, so an expected line does not depend on a
    // temporary path or on the system's error text.
    table.journal = [](const char* service, const char* event, RZJournalFields fields) {
        std::string line = "journal " + text(service) + " " + text(event);
        for (const auto& field : fields) line += std::string(" ") + field.first;
        s_calls.push_back(line);
    };
    return table;
}

// The installed table is shared by the whole program. Each test therefore runs on the fake one and
// puts the earlier table back afterwards, even when an assertion ends the test early.
class BridgeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = RZBridge::installed();
        RZBridge::install(fakeTable());
        // Calls recorded by an earlier test would break the comparisons of the whole list.
        s_calls.clear();
    }
    void TearDown() override {
        RZBridge::install(saved_);
        CCPoolManager::purgePoolManager();
    }

private:
    RZBridgeTable saved_;
};

// One row of the table below: a label for failure messages, the facade call with any check of its
// result, and the one line that call must record.
struct FacadeCase {
    const char* name;
    std::function<void()> call;
    const char* expected;
};

// Two rows show what a facade adds on the way: shareContent takes no platform and the entry
// receives 0, and a null event label arrives as an empty text, which is why that expected line
// ends in a space instead of "(null)".
TEST_F(BridgeTableTest, EachFacadeCallsItsInstalledEntry) {
    const FacadeCase cases[] = {
        {"app version", [] { EXPECT_STREQ(RZGameCommon::getAppVersion()->getCString(), "9.8.7"); },
         "bundleVersion"},
        {"app name", [] { EXPECT_STREQ(RZGameCommon::getAppName()->getCString(), "Fake"); }, "bundleName"},
        {"tablet", [] { EXPECT_TRUE(RZGameCommon::isRunOniPad()); }, "isRunOnIPad"},
        {"rate page", [] { EXPECT_TRUE(RZGameCommon::openRateUrl()); }, "openRateUrl"},
        {"update check", [] { RZGameCommon::checkUpdate(); }, "checkUpdate"},
        {"support mail", [] { RZGameCommon::showGameSupport(); }, "showGameSupport"},
        {"sign-in", [] { RZGameCenter::authenticateLocalUser(); }, "gameCenterAuthenticateLocalUser"},
        {"score", [] { RZGameCenter::reportScore(1234, "board"); }, "gameCenterReportScore 1234 board"},
        {"leaderboard", [] { RZGameCenter::showLeaderboard(); }, "gameCenterShowLeaderboard"},
        {"share", [] { RZShareKitHelper::shareContent("T", "M", nullptr, "U"); },
         "shareKitSharePlatform 0 T M no-image U"},
        {"event", [] { RZUmengHelper::event("start", nullptr); }, "umengEventLabel start "},
        {"online refresh", [] { EXPECT_TRUE(RZUmengHelper::updateOnlineConfig()); },
         "umengUpdateOnlineConfig"},
        {"online parameter", [] { EXPECT_STREQ(RZUmengHelper::getConfigParams("p")->getCString(), "value"); },
         "umengGetConfigParams p"},
    };
    for (const FacadeCase& facade : cases) {
        SCOPED_TRACE(facade.name);
        s_calls.clear();
        facade.call();
        // Comparing the whole list proves that the entry ran exactly once and that no other entry
        // was called beside it.
        EXPECT_EQ(s_calls, std::vector<std::string>{facade.expected});
    }
}

// The game's save file: the running version comes from the bridge, a failed write is
// journaled through it.
TEST_F(BridgeTableTest, TheGameSavesThroughTheInstalledTable) {
    // The order matters: the data folder and the settings are in place before the shared data
    // source is dropped, so the instance created next works with this folder and the fake table.
    lftest::TempFolder folder{"lf_bridge_table"};
    lftest::resetSettings();
    CCFileUtilsLinux::setDataDirectory(folder.path());
    DataSource::purgeDataSource();

    DataSource* data = DataSource::sharedDataSource();
    EXPECT_STREQ(data->getAppInfo()->localAppVersion()->getCString(), "9.8.7");
    // One call covers both creating the data source and asking for the version, so the bridge is
    // not asked twice.
    EXPECT_EQ(s_calls, std::vector<std::string>{"bundleVersion"});

    // A folder where the file should go: the write fails.
    ASSERT_EQ(::mkdir(DataSource::saveFilePath().c_str(), 0700), 0);
    s_calls.clear();
    EXPECT_FALSE(data->save());
    // The failed save reports itself twice, as a false result and as one journal line with the
    // fields "file" and "error".
    EXPECT_EQ(s_calls, std::vector<std::string>{"journal save failed file error"});

    // The purge keeps later users of the shared data source from meeting an instance tied to this
    // temporary folder; the pointer in data must not be used after it.
    DataSource::purgeDataSource();
    CCFileUtilsLinux::setDataDirectory("");
    lftest::resetSettings();
}

// Each death statement runs in a child process, so the incomplete tables are installed there and
// the parent's table needs no restoring. The "threadsafe" style starts the test program afresh for
// the child instead of continuing from a bare fork.
TEST(BridgeTableDeathTest, ACallWithoutAnEntryStopsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RZBridgeTable table;
    // Installing a partly filled table is accepted; the program stops only when an absent entry is
    // called. The one entry present shows that the check is made per entry, not for the table as a
    // whole.
    table.bundleVersion = [] { return CCString::create(std::string("1.0")); };
    // The expected text is a regular expression, hence the escaped parentheses. The message gives
    // the bridge function's name, "RZOpenRateUrl", not the table's field name openRateUrl.
    EXPECT_DEATH(
        {
            RZBridge::install(table);
            RZGameCommon::openRateUrl();
        },
        "RZBridge::call\\(\\): no \"RZOpenRateUrl\" installed");
    // The same holds for a table with no entries at all and for an entry that returns nothing.
    EXPECT_DEATH(
        {
            RZBridge::install(RZBridgeTable());
            RZGameCenter::reportScore(1, "board");
        },
        "RZBridge::call\\(\\): no \"static_GameCenterReportScore\" installed");
}

}  // namespace
