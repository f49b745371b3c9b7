/*
 * Drives the shared kit helper through its whole life: loading the state file, downloading the
 * list, choosing pop-ups, recording clicks, rewarding installs and reporting events. The helper is
 * made by the first kit() call and reads the state then, so a test writes its state file before
 * that call. Purging the helper and calling kit() again plays a restart, which forgets what was
 * not saved. Later fixtures build on the first one, adding installed games and captured reward
 * notifications, then analytics with online parameters. Time comes from the fake clock, and tests
 * that need a finished download run frames until its effect shows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RZKit/RZAdKit/RZAdDate.h"
#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZAdKit/RZAdRequestManager.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "adkit_test_support.h"
#include "engine/support/CCNotificationCenter.h"
#include "featured_server.h"
#include "network/HttpClient.h"
#include "platform/AnalyticsService.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "support/gl_fixture.h"
#include "support/parameter_analytics.h"
#include "support/save_archive.h"
#include "test_alert.h"

using engine::CCArray;
using engine::CCHttpClient;
using engine::CCNode;
using engine::CCString;
using namespace razorbill;

namespace {

// The password for the archives the tests write and read. It has to match the one the kit uses
// when kRZSettingAdKitCipherKey is not set, or each prepared state would load as unreadable.
const char kKey[] = "kWxFeedArchivePass";
// The server's replies and its hit counts are both kept under this path.
const char kPhonePath[] = "/FeaturedGames/Featured-iPhone.txt";

// A unit record in the coder's nested form.
std::string unitRecord(const std::string& id, const std::string& name = "", const std::string& scheme = "") {
    // An empty name or scheme is left out, as the coder stores no null fields, while the numbers
    // are present in each record. Texts are not escaped, so they must not hold quotes.
    std::string fields = "\"appID\":\"" + id + "\"";
    if (!name.empty()) fields += ",\"appNameEn\":\"" + name + "\"";
    if (!scheme.empty()) fields += ",\"appUrlScheme\":\"" + scheme + "\"";
    fields += ",\"points\":0,\"iconVersion\":1,\"price\":0,\"adType\":0";
    return "{\"CodingClass\":\"RZCoder\",\"CodingValue\":{" + fields + "}}";
}

std::string dateRecord(long long seconds) {
    return "{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"seconds\":" + std::to_string(seconds) + "}}";
}

std::vector<std::string> idsOf(CCArray* units) {
    std::vector<std::string> ids;
    // A null array gives an empty result, and the order is kept because the rotation tests compare
    // it. Elements are cast unchecked, so the array must hold units.
    for (unsigned i = 0; units && i < units->count(); ++i) {
        auto* unit = static_cast<RZAdUnit*>(units->objectAtIndex(i));
        ids.push_back(unit->getAppID() ? unit->getAppID()->getString() : "<null>");
    }
    return ids;
}

class FeaturedKitTest : public adkit_test::AdKitTest {
protected:
    void SetUp() override {
        AdKitTest::SetUp();
        ASSERT_NE(lftest::HeadlessGL::view(), nullptr);
        CCHttpClient::getInstance()->setTimeoutForConnect(10);
        CCHttpClient::getInstance()->setTimeoutForRead(30);
        server.trust();
        // The base SetUp resets the settings, so the host has to be set after it.
        RZSettings::setStringForKey(kRZSettingFeaturedGamesHost, server.host());
        // This is the running game's own store id. Records with this id are dropped from lists,
        // and several tests add one for that reason.
        RZSettings::setStringForKey(kRZSettingAppID, "100000001");
        parent = new CCNode();
    }
    void TearDown() override {
        // The helper goes first, while the parent node, the HTTP client and the settings are still
        // there. The base TearDown comes last because it drains the pools and resets the settings.
        RZAdKitHelper::purgeSharedAdKitHelper();
        parent->release();
        CCHttpClient::destroyInstance();
        AdKitTest::TearDown();
    }

    std::string statePath() { return engine::CCFileUtilsLinux::getDocumentsPath() + "rzadkitdata.bin"; }

    // Writes the state file with the independent tool from the entries' JSON.
    void writeState(const std::string& entries) {
        // Call this before the helper exists or after a purge, since a living helper does not read
        // the file again. A failed ASSERT leaves only this function, and the calling test goes on.
        ASSERT_TRUE(lftest::writeArchive(statePath(), "{" + entries + "}", kKey));
    }

    std::string readState() { return lftest::readArchive(statePath(), kKey); }

    // Makes the helper on first use and again after a purge, so the place of the first call in a
    // test decides which state file, settings and clock it loads with.
    RZAdKitHelper* kit() { return RZAdKitHelper::sharedAdKitHelper(); }

    // Asks the kit for a pop-up in a fresh alert; the id shown, or "" when none was.
    std::string showNext() {
        adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
        EXPECT_NE(alert, nullptr);
        // False means that no pop-up was due or no game was left to show; the callers see both as
        // "".
        if (!kit()->showFeatureAlert(alert, parent)) return "";
        EXPECT_EQ(alert->shown.size(), 1u);
        // Takes the alert off the parent again, so repeated calls do not pile alerts up on it.
        alert->removeFromParentAndCleanup(true);
        // "?" means that the kit reported a pop-up but no id was recorded. It matches neither an
        // id nor "", so the caller's check fails, and front() is not called on an empty vector.
        return alert->shown.empty() ? "?" : alert->shown.front();
    }

    adkit_test::FeaturedServer server;
    CCNode* parent = nullptr;
};

TEST_F(FeaturedKitTest, MissingStateFileGivesAnEmptyKit) {
    RZAdKitHelper* helper = kit();
    EXPECT_EQ(helper->getFeatureAlertDisplayMode(), kFeatureAlertDisplayAlways);
    EXPECT_EQ(helper->getClickedUnits()->count(), 0u);
    EXPECT_EQ(helper->getRewardedUnitIDs()->count(), 0u);
    EXPECT_EQ(helper->getFeatureUnitList()->count(), 0u);
    EXPECT_EQ(helper->getUpdateFeatureListDate(), nullptr);
    EXPECT_EQ(helper->getShowFeatureAlertDate(), nullptr);
    EXPECT_EQ(helper->getFeatureCursor(), 0);
    // The request manager appears only with the first request, so later tests take null here as
    // the sign that nothing was asked of the server.
    EXPECT_EQ(helper->getRequestManager(), nullptr);
}

TEST_F(FeaturedKitTest, StateFileWrittenByAnotherToolLoads) {
    // Each filled container also holds one entry of the wrong kind: 5 among the clicked units, 3
    // among the rewarded ids, "x" in the list. These are skipped, and neither their neighbours nor
    // the rest of the file are lost.
    writeState("\"clickedUnits\":{\"77\":" + unitRecord("77", "Seven") + ",\"bad\":5}," +
               "\"rewardedUnitIDs\":[\"55\",3]," + "\"featureUnitList\":[" + unitRecord("1") + ",\"x\"," +
               unitRecord("2") + "]," + "\"wallUnitList\":[]," + "\"updateFeatureListDate\":" +
               dateRecord(1699990000) + "," + "\"showFeatureAlertDate\":" + dateRecord(4102444800LL));
    RZAdKitHelper* helper = kit();
    ASSERT_EQ(helper->getClickedUnits()->count(), 1u);
    auto* clicked = static_cast<RZAdUnit*>(helper->getClickedUnits()->objectForKey("77"));
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->getAppNameEn()->getString(), "Seven");
    ASSERT_EQ(helper->getRewardedUnitIDs()->count(), 1u);
    EXPECT_EQ(static_cast<CCString*>(helper->getRewardedUnitIDs()->objectAtIndex(0))->getString(), "55");
    EXPECT_EQ(idsOf(helper->getFeatureUnitList()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(helper->getUpdateFeatureListDate()->getSeconds(), 1699990000);
    EXPECT_EQ(helper->getShowFeatureAlertDate()->getSeconds(), 4102444800LL);
}

TEST_F(FeaturedKitTest, SaveWritesTheSixEntriesReadableByAnotherTool) {
    writeState("\"rewardedUnitIDs\":[\"55\"],\"featureUnitList\":[" + unitRecord("1", "One") + "]," +
               "\"updateFeatureListDate\":" + dateRecord(1699990000));
    RZAdKitHelper* helper = kit();
    auto* unit = static_cast<RZAdUnit*>(helper->getFeatureUnitList()->objectAtIndex(0));
    // The click files the unit under its store id and leaves it in the list, so the same record is
    // expected twice in the saved text.
    helper->clickedToInstallAdUnit(kAdTypeFeatured, unit);
    ASSERT_TRUE(helper->save());
    // Comparing the whole text fixes the order of the entries, the six decimals of the floats and
    // the absence of null fields. No showFeatureAlertDate appears because no pop-up was shown and
    // a null date is not written.
    EXPECT_EQ(
        readState(),
        "{\"clickedUnits\":{\"1\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"appID\":\"1\","
        "\"appNameEn\":\"One\",\"points\":0.000000,\"iconVersion\":1,\"price\":0.000000,\"adType\":0}}},"
        "\"rewardedUnitIDs\":[\"55\"],"
        "\"featureUnitList\":[{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"appID\":\"1\","
        "\"appNameEn\":\"One\",\"points\":0.000000,\"iconVersion\":1,\"price\":0.000000,\"adType\":0}}],"
        "\"wallUnitList\":[],"
        "\"updateFeatureListDate\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"seconds\":1699990000}}}");
}

TEST_F(FeaturedKitTest, UnreadableStateFileIsMovedAsideNotOverwritten) {
    lftest::writeText(statePath(), "not an archive");
    RZAdKitHelper* helper = kit();
    EXPECT_EQ(helper->getFeatureUnitList()->count(), 0u);
    const std::string aside = statePath() + ".unreadable-1700000000";
    // The bytes are compared because the old file must be kept as it was, not written anew.
    EXPECT_EQ(lftest::readFile(aside), std::vector<unsigned char>({'n', 'o', 't', ' ', 'a', 'n', ' ', 'a',
                                                                   'r', 'c', 'h', 'i', 'v', 'e'}));
    ASSERT_TRUE(helper->save());
    EXPECT_NE(readState().find("\"wallUnitList\":[]"), std::string::npos);
    // A file with another key is as unreadable.
    RZAdKitHelper::purgeSharedAdKitHelper();
    // The name of the file moved aside ends in the clock's seconds, so one second more gives the
    // second file a name of its own.
    adkit_test::fakeNow() += 1;
    // The state saved above is sound. Changing only the key shows that a file which cannot be
    // decrypted takes the same path as one that is no archive.
    RZSettings::setStringForKey(kRZSettingAdKitCipherKey, "anotherKeyEntirely");
    kit();
    struct stat info;
    EXPECT_EQ(stat((statePath() + ".unreadable-1700000001").c_str(), &info), 0);
}

// A stamp outside the years a clock can give (here the smallest 64-bit number, whose age
// once overflowed) makes the state unreadable: kept aside, and the kit starts empty.
TEST_F(FeaturedKitTest, StateWithADateNoClockGivesIsMovedAside) {
    for (const std::string key : {"updateFeatureListDate", "showFeatureAlertDate"}) {
        writeState("\"rewardedUnitIDs\":[\"55\"],\"" + key +
                   "\":{\"CodingClass\":\"RZCoder\","
                   "\"CodingValue\":{\"seconds\":-9223372036854775808}}");
        RZAdKitHelper* helper = kit();
        // The rewarded id in the same file was valid, yet it is gone too: one impossible date
        // refuses the whole state and not just its own field.
        EXPECT_EQ(helper->getRewardedUnitIDs()->count(), 0u) << key;
        EXPECT_EQ(helper->getUpdateFeatureListDate(), nullptr) << key;
        EXPECT_EQ(helper->getShowFeatureAlertDate(), nullptr) << key;
        struct stat info;
        EXPECT_NE(stat(statePath().c_str(), &info), 0) << key;
        const std::string aside = statePath() + ".unreadable-" + std::to_string(adkit_test::fakeNow());
        EXPECT_EQ(stat(aside.c_str(), &info), 0) << key;
        // The purge makes the next round's kit() read the newly written file, and the extra second
        // keeps the two names apart.
        RZAdKitHelper::purgeSharedAdKitHelper();
        adkit_test::fakeNow() += 1;
    }
}

TEST_F(FeaturedKitTest, SaveFailureIsReported) {
    // The helper is made before the folder, so loading finds no file at all and only saving meets
    // the obstacle.
    kit();
    // A folder where the file should be: nothing can replace it.
    ASSERT_EQ(mkdir(statePath().c_str(), 0700), 0);
    EXPECT_FALSE(kit()->save());
    // The static call returns nothing, so here it is just run through the same failure.
    RZAdKitHelper::saveAdKitData();
}

struct AgeCase {
    long long age;  // seconds since the list was downloaded; negative: in the future
    bool downloads;
};

class ListAgeTest : public FeaturedKitTest, public ::testing::WithParamInterface<AgeCase> {};

// The list is fetched again once a day old; a date in the future counts as old.
TEST_P(ListAgeTest, RefreshOnlyWhenOld) {
    server.setBody(kPhonePath, R"({"FeaturedGames":[{"AppID":"9"}]})");
    // An age of 86399 gives the stamp 1699913601, one second short of a day, and no request. 86400
    // is already old, so the limit is inclusive. An age of -1 gives 1700000001, a stamp ahead of
    // the clock.
    writeState("\"updateFeatureListDate\":" + dateRecord(1700000000 - GetParam().age));
    kit()->prepareFeatureGames();
    if (GetParam().downloads) {
        // The state holds no list, so a count of one can only come from the download.
        ASSERT_TRUE(adkit_test::runFramesUntil([&] { return kit()->getFeatureUnitList()->count() == 1; }));
        EXPECT_EQ(kit()->getUpdateFeatureListDate()->getSeconds(), 1700000000);
        EXPECT_EQ(server.hits(kPhonePath), 1);
    } else {
        EXPECT_EQ(kit()->getRequestManager(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Ages, ListAgeTest,
                         ::testing::Values(AgeCase{0, false}, AgeCase{86399, false}, AgeCase{86400, true},
                                           AgeCase{-1, true}, AgeCase{-86400 * 365, true}));

TEST_F(FeaturedKitTest, DownloadedListReplacesTheListAndResetsTheCursor) {
    // The third record carries this game's own id and must be dropped as the list arrives.
    server.setBody(kPhonePath, R"({"FeaturedGames":[{"AppID":"1"},{"AppID":"2"},{"AppID":"100000001"}]})");
    // No updateFeatureListDate is written. A missing date counts as old, so prepareFeatureGames()
    // downloads, and the date becoming non-null shows that the new list was taken.
    writeState("\"featureUnitList\":[" + unitRecord("7") + "," + unitRecord("8") + "]");
    EXPECT_EQ(showNext(), "7");
    // The cursor points past "7", the game just shown. Kept over the change of list, it would make
    // the new list start at its second game.
    EXPECT_EQ(kit()->getFeatureCursor(), 1);
    kit()->prepareFeatureGames();
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return kit()->getUpdateFeatureListDate() != nullptr; }));
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(kit()->getFeatureCursor(), 0);
    // Downloads are not saved by themselves.
    EXPECT_EQ(readState().find("\"1\""), std::string::npos);
}

TEST_F(FeaturedKitTest, FailedDownloadKeepsTheOldListAndDate) {
    adkit_test::Reply reply;
    reply.kind = adkit_test::Reply::Status;
    reply.status = 500;
    server.set(kPhonePath, reply);
    // A stamp of 1 is far more than a day old, so a download is due. It must still be 1 after the
    // failure, which leaves the next attempt due as well.
    writeState("\"featureUnitList\":[" + unitRecord("7") + "],\"updateFeatureListDate\":" + dateRecord(1));
    kit()->prepareFeatureGames();
    // The hit alone would be too early, as the reply may still be on its way. It is tested first
    // because a request that reached the server implies a request manager, so the pointer used
    // next is not null.
    ASSERT_TRUE(adkit_test::runFramesUntil(
        [&] { return server.hits(kPhonePath) == 1 && !kit()->getRequestManager()->isLoadingFeatureList(); }));
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), std::vector<std::string>{"7"});
    EXPECT_EQ(kit()->getUpdateFeatureListDate()->getSeconds(), 1);
}

// The journal's lines while the test runs.
class JournalCapture {
public:
    explicit JournalCapture(const std::string& folder) : path(folder + "/journal.jsonl") {
        EXPECT_TRUE(Journal::open(path));
    }
    // Closing in the destructor ends the journal with the test's scope, also when an ASSERT leaves
    // the test early.
    ~JournalCapture() { Journal::close(); }
    std::string text() const {
        // Reads the file from the start at each call while the journal is still open, so it relies
        // on lines reaching the file as they are written.
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string path;
};

TEST_F(FeaturedKitTest, FailedDownloadIsLoggedAndJournaledWithItsReason) {
    JournalCapture journal(data.path());
    // The server does answer here, unlike in the test before with its status 500. It is the parser
    // that refuses the body, hence the reason "Parser Failed".
    server.setBody(kPhonePath, "not a list");
    testing::internal::CaptureStdout();
    kit()->prepareFeatureGames();
    ASSERT_TRUE(adkit_test::runFramesUntil(
        [&] { return server.hits(kPhonePath) == 1 && !kit()->getRequestManager()->isLoadingFeatureList(); }));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        log.find("RZAdKitHelper::didLoadFeatureListFailed(): the featured list was not taken: Parser Failed"),
        std::string::npos)
        << log;
    EXPECT_NE(
        journal.text().find(R"("service":"featured-games","event":"list-failed","reason":"Parser Failed")"),
        std::string::npos)
        << journal.text();
}

// Without a featured-games host nothing is asked, and the journal says so once.
TEST_F(FeaturedKitTest, NoHostSetAsksNobodyAndJournalsThatFeaturedGamesAreOff) {
    JournalCapture journal(data.path());
    // Takes back the host set by the fixture, before the helper is made.
    RZSettings::setStringForKey(kRZSettingFeaturedGamesHost, "");
    kit()->prepareFeatureGames();
    // A second occasion to ask: the list is empty and has no date, which would start a download if
    // there were a host. Two occasions must still leave a single journal line.
    EXPECT_EQ(showNext(), "");
    EXPECT_EQ(kit()->getRequestManager(), nullptr);
    EXPECT_EQ(server.hits(kPhonePath), 0);
    const std::string text = journal.text();
    const std::string line =
        R"("service":"featured-games","event":"off","reason":"no kFeaturedGamesHost set")";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // Searching again from one character past the first match finds a second copy of the line if
    // there is one.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
}

// A state file holding a long list (written by an older build, or planted) loads no more
// games than a downloaded list keeps, and saves as few.
TEST_F(FeaturedKitTest, LongListInTheStateFileIsCutToTheListCap) {
    std::string list;
    // The ids run from 1000 to 1999 in order, so the comparison shows that the cut keeps the start
    // of the list and its order.
    for (int i = 0; i < 1000; ++i) list += (i ? "," : "") + unitRecord(std::to_string(1000 + i));
    writeState("\"featureUnitList\":[" + list + "]");
    std::vector<std::string> expected;
    for (unsigned i = 0; i < RZAdRequestManager::kMaxFeatureListUnits; ++i)
        expected.push_back(std::to_string(1000 + i));
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), expected);
    ASSERT_TRUE(kit()->save());
    RZAdKitHelper::purgeSharedAdKitHelper();
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), expected);
}

TEST_F(FeaturedKitTest, EmptyListAsksForADownloadOnlyWhenStale) {
    server.setBody(kPhonePath, R"({"FeaturedGames":[]})");
    // At 100 seconds the empty list still counts as fresh, so an empty answer is not asked for
    // again at each pop-up. A day later the age is 86500 and a download starts.
    writeState("\"updateFeatureListDate\":" + dateRecord(1700000000 - 100));
    EXPECT_EQ(showNext(), "");
    EXPECT_EQ(kit()->getRequestManager(), nullptr);
    adkit_test::fakeNow() += 86400;
    // The call that starts the download still shows nothing. No frames are run afterwards, so the
    // request is caught while it is loading.
    EXPECT_EQ(showNext(), "");
    ASSERT_NE(kit()->getRequestManager(), nullptr);
    EXPECT_TRUE(kit()->getRequestManager()->isLoadingFeatureList());
}

// Rewarded games and this game are dropped as the walk meets them; the next search starts
// right after the game shown.
TEST_F(FeaturedKitTest, RotationSkipsAndDropsUnwantedGamesWithoutRepeatingOrSkipping) {
    writeState("\"rewardedUnitIDs\":[\"a\",\"b\"],\"featureUnitList\":[" + unitRecord("a") + "," +
               unitRecord("b") + "," + unitRecord("c") + "," + unitRecord("100000001") + "," +
               unitRecord("d") + "," + unitRecord("e") + "]");
    // The walk starts at 0, drops "a" and "b", and finds "c", which has moved to index 0. The
    // cursor becomes 1. This game's own id stays in the list for now, because the walk stopped
    // before it.
    EXPECT_EQ(showNext(), "c");
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), (std::vector<std::string>{"c", "100000001", "d", "e"}));
    EXPECT_EQ(kit()->getFeatureCursor(), 1);
    // The walk goes on at index 1, drops this game's id there and shows "d", which has moved into
    // its place. Stepping on after a removal would skip "d".
    EXPECT_EQ(showNext(), "d");
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(showNext(), "e");
    // After "e" the end of the list is reached, and the walk wraps round to the first game.
    EXPECT_EQ(showNext(), "c");
    EXPECT_EQ(showNext(), "d");
}

TEST_F(FeaturedKitTest, ListOfOnlyUnwantedGamesEmptiesAndThenAsksForADownload) {
    server.setBody(kPhonePath, R"({"FeaturedGames":[]})");
    // The list is dated now, so emptying it is no reason to download. The request comes only once
    // the date is a day old.
    writeState("\"rewardedUnitIDs\":[\"a\"],\"featureUnitList\":[" + unitRecord("a") + "," +
               unitRecord("100000001") + "],\"updateFeatureListDate\":" + dateRecord(1700000000));
    EXPECT_EQ(showNext(), "");
    EXPECT_EQ(kit()->getFeatureUnitList()->count(), 0u);
    EXPECT_EQ(kit()->getRequestManager(), nullptr);
    adkit_test::fakeNow() += 86400;
    EXPECT_EQ(showNext(), "");
    EXPECT_NE(kit()->getRequestManager(), nullptr);
}

TEST_F(FeaturedKitTest, ShowingStampsTheDateAndIgnoresNullArguments) {
    writeState("\"featureUnitList\":[" + unitRecord("1") + "]");
    EXPECT_FALSE(kit()->showFeatureAlert(nullptr, parent));
    EXPECT_FALSE(kit()->showFeatureAlert(adkit_test::TestAlert::create(), nullptr));
    // A call that cannot show anything must not stamp the date, or the hourly and daily modes
    // would hold back the next real pop-up.
    EXPECT_EQ(kit()->getShowFeatureAlertDate(), nullptr);
    adkit_test::fakeNow() = 1700000123;
    EXPECT_EQ(showNext(), "1");
    EXPECT_EQ(kit()->getShowFeatureAlertDate()->getSeconds(), 1700000123);
}

TEST_F(FeaturedKitTest, ClickingTwiceKeepsTheFirstRecord) {
    writeState("\"featureUnitList\":[" + unitRecord("1", "First") + "]");
    auto* first = static_cast<RZAdUnit*>(kit()->getFeatureUnitList()->objectAtIndex(0));
    RZAdUnit* second = RZAdUnit::create();
    kit()->clickedToInstallAdUnit(kAdTypeFeatured, first);
    kit()->clickedToInstallAdUnit(kAdTypeFeatured, nullptr);
    // Another record of the same game.
    engine::CCDictionary* record = engine::CCDictionary::create();
    // This unit has the same store id but no name, so it is another object under the same key. The
    // pointer comparison below then tells which of the two was kept.
    record->setObject(CCString::create(std::string("1")), "AppID");
    second = RZAdUnit::create(record);
    kit()->clickedToInstallAdUnit(kAdTypePointWall, second);
    ASSERT_EQ(kit()->getClickedUnits()->count(), 1u);
    EXPECT_EQ(kit()->getClickedUnits()->objectForKey("1"), first);
    // A unit without a store id is not kept.
    kit()->clickedToInstallAdUnit(kAdTypeFeatured, RZAdUnit::create());
    // The store id is the key of the clicked units, so a unit without one cannot be filed, and the
    // count stays at 1.
    EXPECT_EQ(kit()->getClickedUnits()->count(), 1u);
}

TEST_F(FeaturedKitTest, StaticCallsNeedAnInstance) {
    RZAdKitHelper::saveAdKitData();
    RZAdKitHelper::checkReward();
    struct stat info;
    // No file appears because neither static call makes a helper; without one there is nothing to
    // save or check.
    EXPECT_NE(stat(statePath().c_str(), &info), 0);
}

}  // namespace

namespace {

// Batches of units of the kit's points notifications, as store ids.
class UnitBatches : public engine::CCObject {
public:
    UnitBatches() {
        engine::CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(UnitBatches::onUnits), kNotificationDidReceivePointUnitsFromWall,
            nullptr);
    }
    ~UnitBatches() override {
        // The observer is registered by its address, so it has to be taken out before the object
        // is gone.
        engine::CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    }
    // An object that is not an array becomes null and is recorded as an empty batch, so an odd
    // notification still shows up in the count.
    void onUnits(engine::CCObject* object) { batches.push_back(idsOf(dynamic_cast<CCArray*>(object))); }
    std::vector<std::vector<std::string>> batches;
};

class InstalledGamesTest : public FeaturedKitTest {
protected:
    void SetUp() override {
        FeaturedKitTest::SetUp();
        // The configuration is shared by the whole process. It is reset here and again in
        // TearDown, so that schemes marked by one test do not count as installed in the next.
        Configuration::shared().reset();
        Configuration::shared().setHeadless(true);
        batches = new UnitBatches();
    }
    void TearDown() override {
        // Gives up the observer first, so it is off the notification centre before the base
        // TearDown purges the helper.
        batches->release();
        Configuration::shared().reset();
        FeaturedKitTest::TearDown();
    }
    // From this call on, units with the scheme count as installed. It can be called with a living
    // helper, as the rotation test does between two pop-ups.
    void install(const std::string& scheme) { Configuration::shared().markSchemeInstalled(scheme); }

    // A list whose games a..e have the schemes "sa".."se".
    void writeFiveGames(const std::string& extra = "") {
        std::string list;
        for (const char* id : {"a", "b", "c", "d", "e"}) {
            if (!list.empty()) list += ",";
            list += unitRecord(id, std::string("Game ") + id, std::string("s") + id);
        }
        // The extra entries are pasted right behind the list, so they must begin with a comma.
        writeState("\"featureUnitList\":[" + list + "]" + extra);
    }

    UnitBatches* batches = nullptr;
};

TEST_F(InstalledGamesTest, InstalledGamesAreDroppedFromTheDownloadedList) {
    install("bgame");
    server.setBody(
        kPhonePath,
        R"({"FeaturedGames":[{"AppID":"1","UrlScheme":"agame"},{"AppID":"2","UrlScheme":"bgame"}]})");
    kit()->prepareFeatureGames();
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return kit()->getUpdateFeatureListDate() != nullptr; }));
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), std::vector<std::string>{"1"});
}

// The game shown next is the one after the last shown, whatever was dropped before it.
TEST_F(InstalledGamesTest, RotationOverAListWithInstalledGames) {
    writeFiveGames();
    install("sa");
    install("sb");
    EXPECT_EQ(showNext(), "c");
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(kit()->getFeatureCursor(), 1);
    EXPECT_EQ(showNext(), "d");
    // "c" is already behind the cursor, so the next walk shows "e" without meeting it. Only the
    // walk after that wraps to the start, drops "c" and shows "d".
    install("sc");
    EXPECT_EQ(showNext(), "e");
    EXPECT_EQ(showNext(), "d");
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), (std::vector<std::string>{"d", "e"}));
}

TEST_F(InstalledGamesTest, AllInstalledEmptiesTheListAndAsksForADownload) {
    writeFiveGames(",\"updateFeatureListDate\":" + dateRecord(1700000000 - 86400));
    for (const char* scheme : {"sa", "sb", "sc", "sd", "se"}) install(scheme);
    server.setBody(kPhonePath, R"({"FeaturedGames":[]})");
    EXPECT_EQ(showNext(), "");
    EXPECT_EQ(kit()->getFeatureUnitList()->count(), 0u);
    // The list's date is a day old, yet the call that empties the list asks for nothing. The
    // request comes with the next call, which finds the list empty from the start.
    EXPECT_EQ(kit()->getRequestManager(), nullptr);
    EXPECT_EQ(showNext(), "");
    ASSERT_NE(kit()->getRequestManager(), nullptr);
}

TEST_F(InstalledGamesTest, InstallIsRewardedOnceAcrossRestarts) {
    writeFiveGames();
    auto* c = static_cast<RZAdUnit*>(kit()->getFeatureUnitList()->objectAtIndex(2));
    kit()->clickedToInstallAdUnit(kAdTypeFeatured, c);
    kit()->clickedToInstallAdUnit(kAdTypeFeatured, c);
    // The game is clicked but not installed yet, so no reward is due and the click stays on
    // record.
    RZAdKitHelper::checkReward();
    EXPECT_TRUE(batches->batches.empty());
    // The click lives only in memory until it is saved, and without this call the purge would lose
    // it and the later reward with it.
    RZAdKitHelper::saveAdKitData();
    RZAdKitHelper::purgeSharedAdKitHelper();

    install("sc");
    RZAdKitHelper::checkReward();  // no kit yet: nothing
    kit()->check();
    EXPECT_EQ(batches->batches, std::vector<std::vector<std::string>>{{"c"}});
    EXPECT_EQ(kit()->getClickedUnits()->count(), 0u);
    // The test has not saved since the reward, so the file read here was written by check()
    // itself.
    const std::string saved = readState();
    EXPECT_NE(saved.find("\"rewardedUnitIDs\":[\"c\"]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"clickedUnits\":{}"), std::string::npos) << saved;
    // Tried once more in the same helper and then after a restart. The count below stays at 1
    // because the rewarded id is on file and the click is gone.
    kit()->check();
    RZAdKitHelper::purgeSharedAdKitHelper();
    kit()->check();
    EXPECT_EQ(batches->batches.size(), 1u);
    // Next time the list meets it, it goes.
    EXPECT_EQ(showNext(), "a");
    EXPECT_EQ(showNext(), "b");
    EXPECT_EQ(showNext(), "d");
    EXPECT_EQ(idsOf(kit()->getFeatureUnitList()), (std::vector<std::string>{"a", "b", "d", "e"}));
}

TEST_F(InstalledGamesTest, RewardWhoseRecordCannotBeSavedIsPaidLaterOnce) {
    writeFiveGames();
    kit()->clickedToInstallAdUnit(kAdTypeFeatured,
                                  static_cast<RZAdUnit*>(kit()->getFeatureUnitList()->objectAtIndex(0)));
    install("sa");
    // Nothing can replace the state file while a folder stands in its place.
    const std::string path = statePath();
    // The helper has already loaded the state. The file is renamed because a folder cannot be made
    // under a name still in use.
    ASSERT_EQ(std::rename(path.c_str(), (path + ".kept").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    kit()->check();
    // The reward is announced only after its record is saved. Announced first, it could be paid
    // again after a restart that knows nothing of it.
    EXPECT_TRUE(batches->batches.empty());
    // The failed save must leave memory as it was, with the click still there and the id not among
    // the rewarded. Otherwise the next check() would find nothing to pay.
    EXPECT_EQ(kit()->getClickedUnits()->count(), 1u);
    EXPECT_EQ(kit()->getRewardedUnitIDs()->count(), 0u);
    ASSERT_EQ(rmdir(path.c_str()), 0);
    kit()->check();
    kit()->check();
    EXPECT_EQ(batches->batches, std::vector<std::vector<std::string>>{{"a"}});
}

TEST_F(InstalledGamesTest, RewardedGameClickedAgainIsDroppedWithoutASecondReward) {
    writeFiveGames(",\"rewardedUnitIDs\":[\"a\"]");
    install("sa");
    kit()->clickedToInstallAdUnit(kAdTypeFeatured,
                                  static_cast<RZAdUnit*>(kit()->getFeatureUnitList()->objectAtIndex(0)));
    kit()->check();
    EXPECT_TRUE(batches->batches.empty());
    // The click is removed although nothing was paid; the rewarded id from the state file is what
    // stops a second reward.
    EXPECT_EQ(kit()->getClickedUnits()->count(), 0u);
}

}  // namespace

namespace {

class KitAnalyticsTest : public InstalledGamesTest {
protected:
    void SetUp() override {
        InstalledGamesTest::SetUp();
        // The service gets the address of the map, so later changes by setMode() reach it without
        // installing it again.
        auto service = std::make_unique<ParameterAnalytics>(&parameters);
        // The raw pointer is taken before the ownership moves to the analytics service. It stays
        // usable until TearDown installs null, so tests may read and clear its events.
        analytics = service.get();
        AnalyticsService::install(std::move(service));
    }
    void TearDown() override {
        AnalyticsService::install(nullptr);
        InstalledGamesTest::TearDown();
    }
    void setMode(const std::string& mode) { parameters["RZAdKitFeatureAlertDisplay"] = mode; }

    std::map<std::string, std::string> parameters;
    ParameterAnalytics* analytics = nullptr;
};

TEST_F(KitAnalyticsTest, DisplayModeIsReadOnceFromTheOnlineParameter) {
    // Only the exact texts "0" to "3" count, and anything else gives mode 1. "02" makes the
    // difference visible, as a lenient number parser would read it as 2.
    const std::vector<std::pair<std::string, int>> cases = {
        {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 1}, {"1 ", 1}, {"", 1}, {"02", 1}, {"-1", 1}};
    for (const auto& c : cases) {
        setMode(c.first);
        // The mode is read when the helper is made, so each case needs a new one.
        RZAdKitHelper::purgeSharedAdKitHelper();
        EXPECT_EQ(kit()->getFeatureAlertDisplayMode(), c.second) << "\"" << c.first << "\"";
    }
    parameters.clear();
    RZAdKitHelper::purgeSharedAdKitHelper();
    EXPECT_EQ(kit()->getFeatureAlertDisplayMode(), 1);
    // A change under a living helper must have no effect: the mode stays 1 until the helper is
    // made again.
    setMode("0");
    EXPECT_EQ(kit()->getFeatureAlertDisplayMode(), 1);
}

struct ModeCase {
    const char* mode;
    long long sinceLastPopUp;  // seconds; negative: a stamp in the future
    bool shown;
};

class DisplayModeTest : public KitAnalyticsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeTest, PopUpAtTheTimeEdges) {
    setMode(GetParam().mode);
    // The stamp is now minus the given age: 3599 gives 1699996401, one second short of an hour,
    // and -60 gives a stamp a minute ahead of the clock.
    writeFiveGames(",\"showFeatureAlertDate\":" + dateRecord(1700000000 - GetParam().sinceLastPopUp));
    EXPECT_EQ(showNext(), GetParam().shown ? "a" : "");
}

// Mode 0 shows nothing however long ago the last pop-up was, and mode 1 shows one even in the same
// second. Modes 2 and 3 wait 3600 and 86400 seconds, with the exact limit already enough. A stamp
// in the future does not block, so setting the clock back cannot silence the pop-ups.
INSTANTIATE_TEST_SUITE_P(Edges, DisplayModeTest,
                         ::testing::Values(ModeCase{"0", 999999, false}, ModeCase{"1", 0, true},
                                           ModeCase{"2", 3599, false}, ModeCase{"2", 3600, true},
                                           ModeCase{"2", -60, true}, ModeCase{"3", 86399, false},
                                           ModeCase{"3", 86400, true}, ModeCase{"3", -86400, true}));

TEST_F(KitAnalyticsTest, RewardFlowEventsInOrderAndOnce) {
    writeFiveGames();
    EXPECT_EQ(showNext(), "a");
    auto* a = static_cast<RZAdUnit*>(kit()->getFeatureUnitList()->objectAtIndex(0));
    kit()->clickedToInstallAdUnit(kAdTypeFeatured, a);
    // The game is not installed yet, so this check must add no event between the click and the
    // install.
    kit()->check();
    install("sa");
    kit()->check();
    kit()->check();
    RZAdKitHelper::purgeSharedAdKitHelper();
    kit()->check();
    // check() ran four times, once before the install, twice after it and once after a restart.
    // The install and point-wall events still appear once, both from the first check that found
    // the game installed.
    EXPECT_EQ(analytics->events,
              (std::vector<std::string>{"RZAdKitFeatured|Game a_Display", "RZAdKitFeatured|Game a_Click",
                                        "RZAdKitFeatured|Game a_Install", "PointWall|Razorbill"}));
    EXPECT_EQ(batches->batches.size(), 1u);
    // A point-wall unit's events go under the other id; a missing name is empty.
    analytics->events.clear();
    // This unit has neither name nor store id. It is not kept as clicked, but the click is still
    // reported, with nothing before "_Click".
    kit()->clickedToInstallAdUnit(kAdTypePointWall, RZAdUnit::create());
    EXPECT_EQ(analytics->events, std::vector<std::string>{"RZAdKitPointWall|_Click"});
}

}  // namespace
