/*
 * Saves and reloads the game's records and compares the results with what a separate archive tool
 * reads and writes, so an error shared by the saving and loading code would still be noticed. Each
 * test has its own documents folder. Purging the shared DataSource drops the instance, and the
 * next sharedDataSource() loads the file again, which is how a restart is imitated. Tests
 * therefore prepare the file first, then purge, then read. A save that cannot be read is expected
 * to move to a second path, where its bytes stay unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "Model/GameData.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "support/pipe_rescue.h"
#include "support/save_archive.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace engine;
using namespace razorbill;

namespace {

using lftest::codedRecord;
using lftest::kSaveKey;

class DataSourceTest : public ::testing::Test {
protected:
    // The documents path is asked for after the data folder is set, because it depends on that
    // folder. The purge comes last, so the first use in a test loads from there.
    void SetUp() override {
        lftest::resetSettings();
        CCFileUtilsLinux::setDataDirectory(folder.path());
        documents = CCFileUtilsLinux::getDocumentsPath();
        DataSource::purgeDataSource();
    }
    // The instance is dropped while the test's folder is still in force, before the data folder
    // and the settings go back to their defaults.
    void TearDown() override {
        DataSource::purgeDataSource();
        CCFileUtilsLinux::setDataDirectory("");
        lftest::resetSettings();
        CCPoolManager::purgePoolManager();
    }

    std::string savePath() const { return documents + "userdata.bin"; }
    std::string asidePath() const { return documents + "userdata.bin.unreadable"; }

    // Writes a save file of the given JSON text with the independent tool.
    void writeSave(const std::string& json, const char* key = kSaveKey) {
        ASSERT_TRUE(lftest::writeArchive(savePath(), json, key));
    }
    // The plain text of the save file, read by the independent tool.
    std::string readSave() { return lftest::readArchive(savePath()); }

    // True for a folder or a pipe as well as for a file. It does not open the path, so a pipe
    // cannot block it.
    static bool exists(const std::string& path) {
        struct stat info = {};
        return ::stat(path.c_str(), &info) == 0;
    }

    lftest::TempFolder folder{"lf_datasource"};
    std::string documents;
};

TEST_F(DataSourceTest, FirstStartGivesDefaultsAndAdoptsTheRunningVersionWithoutWriting) {
    // The static save works on an existing instance and does not create one, so a save before the
    // first load cannot write defaults over a player's file.
    EXPECT_FALSE(DataSource::saveDataSource()) << "no instance yet: nothing is written";
    EXPECT_FALSE(exists(savePath()));

    DataSource* data = DataSource::sharedDataSource();
    AppInfo* info = data->getAppInfo();
    // With no file to read a version from, the running version is taken.
    EXPECT_EQ(std::string(info->localAppVersion()->getCString()),
              RZGameCommon::getAppVersion()->getCString());
    EXPECT_FALSE(info->getDidRate());
    EXPECT_EQ(info->getShowRatePlayTimes(), 5);
    EXPECT_EQ(info->getPlayGameTimes(), 0);
    EXPECT_TRUE(data->getAppSetting()->getIsBackgroundSoundOn());
    EXPECT_TRUE(data->getAppSetting()->getIsEffectSoundOn());
    EXPECT_EQ(data->getGameUser()->getTopTime(), 0);
    EXPECT_FALSE(exists(savePath())) << "loading saves nothing";
}

TEST_F(DataSourceTest, SavedRecordsAreReadByTheIndependentToolAndComeBackWhole) {
    DataSource* data = DataSource::sharedDataSource();
    data->getAppInfo()->setDidRate(true);
    data->getAppInfo()->setShowRatePlayTimes(10);
    data->getAppInfo()->setPlayGameTimes(7);
    data->getAppSetting()->setIsBackgroundSoundOn(false);
    data->getGameUser()->setTopTime(123456);
    // This and the advertisement index are set so that their absence from the file can be checked;
    // both belong to the current session.
    data->getGameUser()->setTime(99);
    data->getGameUser()->setShowInterstitialAdIndex(2);
    ASSERT_TRUE(DataSource::saveDataSource());

    const std::string version = RZGameCommon::getAppVersion()->getCString();
    const std::string text = readSave();
    EXPECT_NE(text.find(R"("didRate":true)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("showRatePlayTimes":10)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("playGameTimes":7)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("localAppVersion":")" + version + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(R"("isBackgroundSoundOn":false)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("isEffectSoundOn":true)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("isLocalNotificationOn":true)"), std::string::npos) << text;
    // The closing braces are part of the text searched for, so another key after TopTime, such as
    // the time of 99, would make the search fail.
    EXPECT_NE(text.find(R"("gameUser":{"CodingClass":"RZCoder","CodingValue":{"TopTime":123456}})"),
              std::string::npos)
        << "only the best time of the player record is kept: " << text;

    // Drops the instance holding the values, so those below can come just from the file.
    DataSource::purgeDataSource();
    data = DataSource::sharedDataSource();
    EXPECT_TRUE(data->getAppInfo()->getDidRate());
    EXPECT_EQ(data->getAppInfo()->getShowRatePlayTimes(), 10);
    EXPECT_EQ(data->getAppInfo()->getPlayGameTimes(), 7);
    EXPECT_FALSE(data->getAppSetting()->getIsBackgroundSoundOn());
    EXPECT_TRUE(data->getAppSetting()->getIsEffectSoundOn());
    EXPECT_EQ(data->getGameUser()->getTopTime(), 123456);
    // Back at the default instead of 99, because the value was not written.
    EXPECT_EQ(data->getGameUser()->getTime(), 0);
    EXPECT_EQ(data->getGameUser()->getShowInterstitialAdIndex(), 0);
}

TEST_F(DataSourceTest, DecodedValuesAreClampedAsUntrustedInput) {
    struct Case {
        std::string appInfo;
        std::string gameUser;
        int rateInterval;
        int played;
        int topTime;
    };
    // An interval of 0 or -3 becomes the default 5, 30 is cut to 20, and 1 stays. Negative counts
    // become 0, while 2147483647, the largest 32-bit int, is kept. A value of the wrong type, such
    // as "many" or [1], is treated as if it were absent.
    const std::vector<Case> cases = {
        {R"("showRatePlayTimes":0,"playGameTimes":4)", R"("TopTime":500)", 5, 4, 500},
        {R"("showRatePlayTimes":-3,"playGameTimes":-8)", R"("TopTime":-1)", 5, 0, 0},
        {R"("showRatePlayTimes":30)", R"("TopTime":2147483647)", 20, 0, 2147483647},
        {R"("showRatePlayTimes":1,"localAppVersion":"0.9")", R"("Other":3)", 1, 0, 0},
        {R"("showRatePlayTimes":"many","playGameTimes":[1])", R"("TopTime":"high")", 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appInfo + " / " + c.gameUser);
        // The record "stray" is unknown to the loader and must not stop the others from being
        // read.
        writeSave("{\"appInfo\":" + codedRecord(c.appInfo) + ",\"gameUser\":" + codedRecord(c.gameUser) +
                  R"(,"appSetting":)" + codedRecord(R"("isEffectSoundOn":false)") + R"(,"stray":{"x":1}})");
        DataSource::purgeDataSource();
        DataSource* data = DataSource::sharedDataSource();
        EXPECT_EQ(data->getAppInfo()->getShowRatePlayTimes(), c.rateInterval);
        EXPECT_EQ(data->getAppInfo()->getPlayGameTimes(), c.played);
        EXPECT_EQ(data->getGameUser()->getTopTime(), c.topTime);
        // False is not the default, so this shows that the file was really read, while the switch
        // left out of the file keeps its default of true.
        EXPECT_FALSE(data->getAppSetting()->getIsEffectSoundOn());
        EXPECT_TRUE(data->getAppSetting()->getIsBackgroundSoundOn());
        // The version read is replaced by the running one at once.
        EXPECT_EQ(std::string(data->getAppInfo()->localAppVersion()->getCString()),
                  RZGameCommon::getAppVersion()->getCString());
        // Values out of range do not make the file unreadable, so it is not set aside.
        EXPECT_FALSE(exists(asidePath()));
    }
}

TEST_F(DataSourceTest, RateIntervalSetterKeepsWithinOneToTwenty) {
    AppInfo* info = DataSource::sharedDataSource()->getAppInfo();
    // The two ends behave differently: above 20 the value is cut to 20, but 0 and below give the
    // default 5 and not the lower bound 1.
    const std::vector<std::pair<int, int>> cases = {{25, 20}, {10, 10}, {0, 5}, {-4, 5}, {20, 20}, {1, 1}};
    for (const auto& [in, out] : cases) {
        info->setShowRatePlayTimes(in);
        EXPECT_EQ(info->getShowRatePlayTimes(), out) << in;
    }
}

TEST_F(DataSourceTest, UnreadableFileStartsWithDefaultsAndIsKeptAside) {
    // Two entries have no bytes because the loop builds their archives with the tool; the third is
    // written as it stands.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"foreign key", ""},
        {"not an archive", "this is not a property list"},
        {"archive of no JSON", ""},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // The file kept by the previous round would otherwise still be there, and the later
        // comparison could not tell which round put it there.
        std::remove(asidePath().c_str());
        if (name == "foreign key") {
            // A well-formed record under another key. The best time of 777 must not appear, as it
            // would if the key were not checked.
            writeSave("{\"gameUser\":" + codedRecord(R"("TopTime":777)") + "}", "anotherKeyEntirely");
        } else if (name == "archive of no JSON") {
            ASSERT_TRUE(lftest::writeArchive(savePath(), "not json {"));
        } else {
            lftest::writeText(savePath(), bytes);
        }
        // Read before the load, which moves the file away.
        const std::vector<unsigned char> original = lftest::readFile(savePath());
        DataSource::purgeDataSource();
        DataSource* data = DataSource::sharedDataSource();
        EXPECT_EQ(data->getGameUser()->getTopTime(), 0);
        EXPECT_EQ(data->getAppInfo()->getShowRatePlayTimes(), 5);
        EXPECT_FALSE(exists(savePath()));
        EXPECT_EQ(lftest::readFile(asidePath()), original) << "the old bytes are kept whole";

        // The next save writes a good file beside the kept one.
        data->getGameUser()->setTopTime(42);
        // Reloading from the new file shows that the normal path is free again, and the kept bytes
        // must survive both the save and that load.
        ASSERT_TRUE(data->save());
        DataSource::purgeDataSource();
        EXPECT_EQ(DataSource::sharedDataSource()->getGameUser()->getTopTime(), 42);
        EXPECT_EQ(lftest::readFile(asidePath()), original);
    }
}

// A pipe in place of the save is not waited on: defaults, and the pipe is set aside.
TEST_F(DataSourceTest, APipeInPlaceOfTheSaveIsSetAside) {
    ASSERT_TRUE(lftest::makePipe(savePath()));
    DataSource::purgeDataSource();
    DataSource* data = nullptr;
    // The load runs inside the helper, which reports whether it returned without waiting on the
    // pipe. The instance comes out through the captured reference.
    EXPECT_TRUE(
        lftest::returnsWithoutWaitingOnPipe(savePath(), [&] { data = DataSource::sharedDataSource(); }));
    // Stops here if the load gave nothing, since the next line would use a null pointer.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getGameUser()->getTopTime(), 0);
    EXPECT_FALSE(exists(savePath()));
    EXPECT_TRUE(exists(asidePath()));
}

TEST_F(DataSourceTest, FailedSaveIsReportedAndTheRecordsStayForTheNextWrite) {
    DataSource* data = DataSource::sharedDataSource();
    data->getGameUser()->setTopTime(321);
    // A folder where the file belongs: the write cannot land.
    ASSERT_EQ(::mkdir(savePath().c_str(), 0700), 0);
    // Capturing begins just before the save, so the comparison below covers its whole output: one
    // line with the path and the system's text for EISDIR.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DataSource::saveDataSource());
    // Which file and why, in the system's words.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: DataSource::save(): " + savePath() + ": " + std::strerror(EISDIR) + "\n");
    EXPECT_EQ(data->getGameUser()->getTopTime(), 321) << "the records in memory stay";

    // rmdir removes just an empty folder, so its success also shows that the failed save left
    // nothing inside.
    ASSERT_EQ(::rmdir(savePath().c_str()), 0);
    // The same records are written with no new change made to them, so a failed save must not mark
    // them as saved.
    EXPECT_TRUE(DataSource::saveDataSource());
    DataSource::purgeDataSource();
    EXPECT_EQ(DataSource::sharedDataSource()->getGameUser()->getTopTime(), 321);
}

TEST_F(DataSourceTest, SaveKeyComesFromTheSettings) {
    // Set before the shared instance is created. Reading the archive back with this key shows that
    // the save used the setting and not the default key.
    RZSettings::setStringForKey(kRZSettingGameSaveCipherKey, "anOperatorsOwnKey19");
    DataSource::sharedDataSource()->getGameUser()->setTopTime(900);
    ASSERT_TRUE(DataSource::saveDataSource());
    const std::string text = lftest::readArchive(savePath(), "anOperatorsOwnKey19");
    EXPECT_NE(text.find(R"("TopTime":900)"), std::string::npos) << text;
}

}  // namespace
