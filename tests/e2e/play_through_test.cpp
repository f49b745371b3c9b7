// Whole play-throughs of the real program, headless, as a player goes through them: each runs a
// control script of tests/e2e/scripts and checks the journal, the save and the screenshots.
#include "play_through.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/mix_capture.h"

namespace {

using lfe2e::contains;
using lfe2e::journalField;
using lfe2e::journalLines;
using lfe2e::Launch;
using lfe2e::ProgramRun;

std::string describe(const ProgramRun& run) {
    return "status " + std::to_string(run.status) + "\n" + run.err.substr(0, 4000);
}

// The frame of the program's last journal line: where it ended.
int endFrame(const ProgramRun& run) {
    const std::vector<std::string> ends = journalLines(run.journal, "shell", "end");
    return ends.size() == 1 ? std::atoi(journalField(ends[0], "frame").c_str()) : -1;
}

lftest::RgbaImage picture(const std::string& path) {
    lftest::RgbaImage image;
    std::string error;
    EXPECT_TRUE(lftest::readPng(path, &image, &error)) << error;
    return image;
}

// The pixels of a rectangle, row by row.
std::vector<std::uint8_t> crop(const lftest::RgbaImage& image, int left, int top, int width, int height) {
    std::vector<std::uint8_t> out;
    for (int y = top; y < top + height && y < image.height; ++y) {
        for (int x = left; x < left + width && x < image.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
            out.insert(out.end(), image.pixels.begin() + at, image.pixels.begin() + at + 4);
        }
    }
    return out;
}

// The lowest row of the orange pet's fur in the left of a 568x320 play frame above the jump
// button; -1 when no fur shows (behind a dimmed panel).
int orangePetBottom(const lftest::RgbaImage& image) {
    int bottom = -1;
    for (int y = 40; y < 250 && y < image.height; ++y) {
        for (int x = 20; x < 150 && x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            if (p[0] > 200 && p[1] > 100 && p[1] < 190 && p[2] < 110) bottom = y;
        }
    }
    return bottom;
}

// ---------------------------------------------------------------------------------------------
// The first start, in English and Chinese on the phone and on the tablet.

struct FirstStartCase {
    const char* name;
    const char* referenceSet;
    const char* script;
    std::vector<std::string> arguments;
    int lastFrame;
};

class FirstStart : public lfe2e::PlayThroughTest, public ::testing::WithParamInterface<FirstStartCase> {};

// Splash, menu, play, two jumps, a fall: the game-over panel with a new best time, stored in the
// save and reported to the leaderboard; the restart (the third entry, with its full-frame
// advertisement), a pause and the way back to the menu.
TEST_P(FirstStart, PlaysToANewBestTimeAndBackToTheMenu) {
    const FirstStartCase& c = GetParam();
    const ProgramRun result = runScript(c.script, c.arguments);
    ASSERT_TRUE(result.exitedCleanly()) << describe(result);
    EXPECT_EQ(endFrame(result), c.lastFrame);

    const int best = savedNumber("TopTime");
    EXPECT_GT(best, 100) << savedText();
    const std::vector<std::string> reports = journalLines(result.journal, "leaderboard", "report");
    ASSERT_EQ(reports.size(), 1u) << result.journal;
    EXPECT_EQ(journalField(reports[0], "score"), std::to_string(best));
    // Answered on the leaderboard's own thread, and still on the next frame however busy the
    // machine: the virtual clock waits for it.
    const std::vector<std::string> accepted = journalLines(result.journal, "leaderboard", "report-accepted");
    ASSERT_EQ(accepted.size(), 1u) << result.journal;
    EXPECT_EQ(std::atoi(journalField(accepted[0], "frame").c_str()),
              std::atoi(journalField(reports[0], "frame").c_str()) + 1);
    EXPECT_EQ(journalLines(result.journal, "ads", "interstitial-shown").size(), 1u);
    EXPECT_EQ(journalLines(result.journal, "ads", "interstitial-closed").size(), 1u);
    EXPECT_EQ(savedNumber("playGameTimes"), 2) << "two entries into the menu";
    expectReferenceShots(c.referenceSet, c.script);
}

INSTANTIATE_TEST_SUITE_P(
    PlayThrough, FirstStart,
    ::testing::Values(
        FirstStartCase{"English", "first_start", "first_start.txt", {}, 681},
        FirstStartCase{"Chinese", "first_start-zh", "first_start.txt", {"--lang", "zh"}, 681},
        FirstStartCase{
            "Tablet", "first_start-tablet", "first_start_tablet.txt", {"--device", "tablet"}, 691}),
    [](const ::testing::TestParamInfo<FirstStartCase>& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------

class PlayThrough : public lfe2e::PlayThroughTest {
protected:
    using Device = lftest::MixCapture::Device;

    // A launch whose sound is captured one wave file per device: MIX.0, MIX.1, ...
    static Launch mixingInto(const std::string& mix) {
        Launch launch;
        launch.environment = lftest::MixCapture(mix).environment();
        return launch;
    }
    static std::vector<Device> measure(const std::string& mix) { return lftest::MixCapture(mix).measure(); }
};

// Music and sound switched off in the settings stay off in the next run, and that run (menu
// buttons, jumps, a new best time) leaves the mix at zero. The effects and the music share one
// device. The run that switched them off was heard: the lobby music for seconds before it was
// switched off, where the effects (three button taps of 90 ms) are heard for a fraction of a
// second; and a run with the music off and the sound on hears its effects. So the silence is the
// switches' doing.
TEST_F(PlayThrough, SoundSwitchedOffStaysOffAndSilentAfterARestart) {
    Launch switching = mixingInto(temp / "on.wav");
    switching.fixedDelta = false;  // the music must play for a while in real time
    const ProgramRun on = runScript("settings_switch_off.txt", {}, switching);
    ASSERT_TRUE(on.exitedCleanly()) << describe(on);
    const std::vector<Device> heard = measure(temp / "on.wav");
    ASSERT_EQ(heard.size(), 1u) << "one device for the effects and the music";
    EXPECT_GT(heard[0].peakDecibels, -50.0) << "switched on, it is heard";
    EXPECT_GT(heard[0].audibleSeconds, 1.0) << "the lobby music plays until it is switched off";
    const std::string save = savedText();
    EXPECT_TRUE(contains(save, "\"isBackgroundSoundOn\":false")) << save;
    EXPECT_TRUE(contains(save, "\"isEffectSoundOn\":false")) << save;

    const ProgramRun off = runScript("settings_still_off.txt", {}, mixingInto(temp / "off.wav"));
    ASSERT_TRUE(off.exitedCleanly()) << describe(off);
    EXPECT_EQ(journalLines(off.journal, "leaderboard", "report").size(), 1u)
        << "a new best time, its fanfare muted";
    const std::vector<Device> silent = measure(temp / "off.wav");
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_GT(silent[0].seconds, 0.0) << "the device mixed";
    EXPECT_EQ(silent[0].peakDecibels, -INFINITY) << "switched off, nothing is heard";
    expectReferenceShots("settings_still_off", "settings_still_off.txt");

    // The same game with only the music switched off: its buttons and jumps are heard.
    Launch effectsOnly = mixingInto(temp / "effects.wav");
    effectsOnly.workFolder = temp / "effects";
    effectsOnly.dataFolder = temp / "effects/data";
    std::system(("mkdir -p " + lfe2e::quoted(effectsOnly.dataFolder + "/Documents")).c_str());
    ASSERT_TRUE(lftest::writeArchive(
        effectsOnly.dataFolder + "/Documents/userdata.bin",
        "{\"appSetting\":" + lftest::codedRecord(R"("isBackgroundSoundOn":false,"isEffectSoundOn":true)") +
            "}"));
    const ProgramRun effects = runScript("settings_still_off.txt", {}, effectsOnly);
    ASSERT_TRUE(effects.exitedCleanly()) << describe(effects);
    const std::vector<Device> effectsHeard = measure(temp / "effects.wav");
    ASSERT_EQ(effectsHeard.size(), 1u);
    EXPECT_GT(effectsHeard[0].peakDecibels, -50.0) << "the effects are heard";
}

// A finger on the orange jump button from before a pause to after the resume: the pause
// freezes the pet in the air and the clock, the resume lands it, the finger's late lift
// does no harm, and the button answers the next finger.
TEST_F(PlayThrough, PauseAndResumeMidJumpWithAFingerHeld) {
    const ProgramRun result = runScript("pause_held_jump.txt");
    ASSERT_TRUE(result.exitedCleanly()) << describe(result);
    EXPECT_EQ(endFrame(result), 381);

    const lftest::RgbaImage midJump = picture(temp / "0206-mid-jump.png");
    const lftest::RgbaImage paused = picture(temp / "0250-paused.png");
    const lftest::RgbaImage stillPaused = picture(temp / "0300-still-paused.png");
    const lftest::RgbaImage landed = picture(temp / "0360-landed.png");
    const lftest::RgbaImage jumpsAgain = picture(temp / "0376-jumps-again.png");
    // The clock in the top left stands still while paused, and runs again after.
    EXPECT_EQ(crop(paused, 0, 0, 130, 40), crop(stillPaused, 0, 0, 130, 40)) << "the time ran while paused";
    EXPECT_NE(crop(stillPaused, 0, 0, 130, 40), crop(landed, 0, 0, 130, 40));
    // Image rows grow downwards: a pet in the air has its lowest fur higher up.
    const int ground = orangePetBottom(landed);
    EXPECT_GT(ground, 0);
    EXPECT_LT(orangePetBottom(midJump), ground - 5) << "the held finger made the pet jump";
    EXPECT_LT(orangePetBottom(jumpsAgain), ground - 5) << "a new finger makes it jump again";
    expectReferenceShots("pause_held_jump", "pause_held_jump.txt");
}

// The back key on each screen: on the splash nothing, on the rate prompt, the settings panel
// and the full-frame advertisement it closes them, in play it pauses, on the pause panel it
// leads to the menu, on the game-over panel it starts a new run, on the menu it ends the
// program through the close path.
TEST_F(PlayThrough, TheBackKeyOnEveryScreen) {
    writeSave(R"({"appInfo":{"CodingClass":"RZCoder","CodingValue":{"playGameTimes":4}}})");
    const ProgramRun result = runScript("back_keys.txt");
    ASSERT_TRUE(result.exitedCleanly()) << describe(result);
    EXPECT_EQ(endFrame(result), 1100) << "the menu's back key ends the program";
    EXPECT_EQ(journalLines(result.journal, "app", "will-terminate").size(), 1u);
    EXPECT_EQ(journalLines(result.journal, "ads", "interstitial-closed").size(), 1u);
    EXPECT_EQ(savedNumber("playGameTimes"), 7) << "the menu was entered three times";
    expectReferenceShots("back_keys", "back_keys.txt");
}

// The window closed in the middle of a game: the best time and the switches set before are
// there in the next run, whose shorter game shows the earlier best.
TEST_F(PlayThrough, TheWindowClosedDuringPlayKeepsTheBestTimeAndSettings) {
    const ProgramRun first = runScript("close_during_play.txt");
    ASSERT_TRUE(first.exitedCleanly()) << describe(first);
    EXPECT_EQ(endFrame(first), 640);
    for (const char* event : {"will-resign-active", "did-enter-background", "will-terminate"}) {
        const std::vector<std::string> lines = journalLines(first.journal, "app", event);
        ASSERT_EQ(lines.size(), 1u) << event;
        EXPECT_EQ(journalField(lines[0], "frame"), "640") << event;
    }
    const int best = savedNumber("TopTime");
    EXPECT_GT(best, 100);

    const ProgramRun next = runScript("close_during_play_next.txt");
    ASSERT_TRUE(next.exitedCleanly()) << describe(next);
    EXPECT_TRUE(journalLines(next.journal, "leaderboard", "report").empty()) << "no new best time";
    EXPECT_EQ(savedNumber("TopTime"), best);
    const std::string save = savedText();
    EXPECT_TRUE(contains(save, "\"isBackgroundSoundOn\":false")) << save;
    EXPECT_TRUE(contains(save, "\"isEffectSoundOn\":true")) << save;
    expectReferenceShots("close_during_play", "close_during_play.txt");
    expectReferenceShots("close_during_play_next", "close_during_play_next.txt");
}

// The same script and seed twice: byte-identical screenshots, the same journal apart from its
// wall-clock field, the same stored best time. (Seed 7 lays other gaps than the references'.)
TEST_F(PlayThrough, ASeededRunReplaysExactly) {
    std::vector<std::string> journals;
    std::vector<int> bests;
    for (const char* side : {"a", "b"}) {
        Launch launch;
        launch.workFolder = temp / side;
        launch.dataFolder = temp / side + std::string("/data");
        const ProgramRun result = runScript("first_start.txt", {"--seed", "7"}, launch);
        ASSERT_TRUE(result.exitedCleanly()) << describe(result);
        std::string kept;
        std::istringstream lines(result.journal);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string clock = "\"monotonic\":\"" + journalField(line, "monotonic") + "\"";
            const std::size_t at = line.find(clock);
            if (at != std::string::npos) line.erase(at, clock.size());
            kept += line + "\n";
        }
        journals.push_back(kept);
        bests.push_back(savedNumber("TopTime", launch.dataFolder));
    }
    EXPECT_EQ(journals[0], journals[1]);
    EXPECT_EQ(bests[0], bests[1]);
    EXPECT_GT(bests[0], 0);
    for (const std::string& shot : lfe2e::scriptScreenshots(lfe2e::kScripts + "first_start.txt")) {
        const std::vector<unsigned char> a = lftest::readFile(temp / "a/" + shot);
        EXPECT_FALSE(a.empty()) << shot;
        EXPECT_TRUE(a == lftest::readFile(temp / "b/" + shot)) << shot << " differs between the runs";
    }
}

}  // namespace
