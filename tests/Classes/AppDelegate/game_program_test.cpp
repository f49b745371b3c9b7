// The game through the real program, run headless: what a player hears and what the machine keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/child_program.h"
#include "support/mix_capture.h"
#include "support/save_archive.h"
#include "support/temp_files.h"

namespace {

using lftest::codedRecord;
using lftest::shellQuoted;

class GameProgramTest : public ::testing::Test {
protected:
    std::string documents() const { return folder / "data/Documents/"; }
    std::string savePath() const { return documents() + "userdata.bin"; }

    // Runs the program headless for the given frames (it then closes its window, which saves);
    // its home and XDG folders lie in the temp folder. With a capture, what it plays is mixed
    // into wave files in real time; otherwise its clock is virtual.
    // The program is killed with its process group should it overrun its deadline or the test
    // end early.
    int runProgram(int frames, const lftest::MixCapture* capture = nullptr) {
        const std::string home = folder / "home";
        std::vector<std::pair<std::string, std::string>> environment = {
            {"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_DATA_HOME", home + "/data"}};
        std::vector<std::string> args = {LF_LANTERNFALL_PROGRAM, "--headless"};
        if (capture) {
            const auto mixing = capture->environment();
            environment.insert(environment.end(), mixing.begin(), mixing.end());
        } else {
            args.push_back("--fixed-dt");
        }
        args.insert(args.end(), {"--frames", std::to_string(frames), "--data-dir", folder / "data"});
        lftest::ChildProgram program;
        if (!program.start(args, environment, folder / "log", folder / "log")) return -1;
        return program.wait(lftest::ChildProgram::kProgramDeadlineSeconds);
    }
    void writeSave(const std::string& json, const char* key = lftest::kSaveKey) {
        std::system(("mkdir -p " + shellQuoted(documents())).c_str());
        ASSERT_TRUE(lftest::writeArchive(savePath(), json, key));
    }
    std::string readSave() { return lftest::readArchive(savePath()); }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    lftest::TempFolder folder{"lf_save_program"};
};

TEST_F(GameProgramTest, SwitchesBestTimeAndMenuCountSurviveARun) {
    writeSave("{\"appInfo\":" + codedRecord(R"("playGameTimes":1,"showRatePlayTimes":10,"didRate":false)") +
              ",\"appSetting\":" + codedRecord(R"("isBackgroundSoundOn":false,"isEffectSoundOn":false)") +
              ",\"gameUser\":" + codedRecord(R"("TopTime":4321)") + "}");
    ASSERT_EQ(runProgram(90), 0);
    const std::string text = readSave();
    EXPECT_TRUE(has(text, R"("isBackgroundSoundOn":false)")) << text;
    EXPECT_TRUE(has(text, R"("isEffectSoundOn":false)")) << text;
    EXPECT_TRUE(has(text, R"("TopTime":4321)")) << text;
    EXPECT_TRUE(has(text, R"("showRatePlayTimes":10)")) << text;
    EXPECT_TRUE(has(text, R"("playGameTimes":2)")) << "one entry into the menu: " << text;
}

TEST_F(GameProgramTest, UnreadableSaveStartsWithDefaultsAndIsKeptAside) {
    const std::vector<std::string> kinds = {"foreign key", "damaged"};
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        std::remove((documents() + "userdata.bin.unreadable").c_str());
        if (kind == "foreign key") {
            writeSave("{\"gameUser\":" + codedRecord(R"("TopTime":999)") + "}", "someoneElsesKey1234");
        } else {
            std::system(("mkdir -p " + shellQuoted(documents())).c_str());
            lftest::writeText(savePath(),
                              "<?xml version=\"1.0\"?><plist><dict><key>kRZKeyedArchiverKey</key>");
        }
        const std::vector<unsigned char> original = lftest::readFile(savePath());
        ASSERT_EQ(runProgram(60), 0);
        EXPECT_EQ(lftest::readFile(documents() + "userdata.bin.unreadable"), original);
        const std::string text = readSave();
        EXPECT_TRUE(has(text, R"("TopTime":0)")) << text;
        EXPECT_TRUE(has(text, R"("isBackgroundSoundOn":true)")) << text;
        EXPECT_TRUE(has(text, R"("playGameTimes":1)")) << text;
    }
}

// The one output device's mix is measured whole: the menu's music is heard while switched on;
// switched off, the device mixes silence, however long the run took.
TEST_F(GameProgramTest, LobbyMusicPlaysOnlyWhileSwitchedOn) {
    const lftest::MixCapture on(folder / "on.wav");
    ASSERT_EQ(runProgram(150, &on), 0);
    const std::vector<lftest::MixCapture::Device> heard = on.measure();
    ASSERT_EQ(heard.size(), 1u) << "one device for the effects and the music";
    EXPECT_GT(heard[0].rms, 0.005) << "the lobby music plays in the menu";

    writeSave("{\"appSetting\":" + codedRecord(R"("isBackgroundSoundOn":false)") + "}");
    const lftest::MixCapture off(folder / "off.wav");
    ASSERT_EQ(runProgram(150, &off), 0);
    const std::vector<lftest::MixCapture::Device> silent = off.measure();
    ASSERT_EQ(silent.size(), 1u) << "the device mixes";
    EXPECT_GT(silent[0].seconds, 0.0) << "the device mixed";
    EXPECT_EQ(silent[0].peakDecibels, -INFINITY) << "switched off, nothing is heard";
}

}  // namespace
