#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "play_through.h"

namespace {

using lfe2e::Launch;
using lfe2e::ProgramRun;

// Whether the kernel shows a sound card that plays (an ALSA playback node).
bool machineHasSoundCard() {
    DIR* dir = opendir("/dev/snd");
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') found = true;
    }
    closedir(dir);
    return found;
}

class EndToEnd : public lfe2e::PlayThroughTest {};

// The exit path frees every phone-service helper exactly once: a plain run ends with status
// 0, never with an abort from the allocator (seen in Release only).
TEST_F(EndToEnd, APlainRunExitsNormally) {
    const ProgramRun result = run({"--frames", "120"});
    EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.err.find("double free"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("corrupted"), std::string::npos) << result.err;
}

// Leaving from the menu with the back key ends the director first; the audio engine still
// closes its OpenAL devices, or the library's own exit cleanup races its mixer threads and
// aborts now and then.
TEST_F(EndToEnd, TheBackKeyFromTheMenuExitsNormallyWithTheAudioDevicesClosed) {
    const ProgramRun result = run({"--script", lfe2e::kScripts + "back_key_exit.txt"});
    EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.err.find("devices not closed"), std::string::npos) << result.err;
    EXPECT_TRUE(lfe2e::contains(result.journal, "\"frame\":260,\"service\":\"shell\",\"event\":\"end\""))
        << "the menu's back key did not close the program at its frame";
}

// Without an audio device the program says so in one line and plays on in silence: whether no
// backend of OpenAL Soft opens at all, or its defaults meet a machine without a sound card,
// where its ALSA backend would print a dozen lines of ALSA's own. Effects and music are asked
// for (buttons, the music switch) and refused quietly.
TEST_F(EndToEnd, WithoutAnAudioDeviceOneLineSaysSoAndTheGameRunsSilent) {
    struct Case {
        const char* name;
        const char* drivers;
    };
    for (const Case& c : {Case{"no backend opens", "nonexistent"}, Case{"defaults, no sound card", ""}}) {
        SCOPED_TRACE(c.name);
        if (!*c.drivers && machineHasSoundCard()) continue;  // this machine has a device to open
        Launch launch;
        launch.dataFolder = temp / (std::string(*c.drivers ? c.drivers : "defaults") + "/data");
        launch.environment = {{"ALSOFT_DRIVERS", c.drivers}};
        const ProgramRun result = runScript("settings_switch_off.txt", {}, launch);
        EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
        EXPECT_TRUE(lfe2e::contains(result.journal, "\"frame\":240,\"service\":\"shell\",\"event\":\"end\""))
            << "the game did not run to its end";
        // The engine's log goes to the standard output, the libraries' lines to the errors.
        const std::string log = lfe2e::readText(temp / "out.txt") + result.err;
        std::vector<std::string> audioLines;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            for (const char* word : {"ALSA", "AL lib", "OpenAL", "audio", "sound"}) {
                if (line.find(word) != std::string::npos) {
                    audioLines.push_back(line);
                    break;
                }
            }
        }
        ASSERT_EQ(audioLines.size(), 1u) << log;
        EXPECT_TRUE(lfe2e::contains(audioLines[0], "no audio device opens")) << audioLines[0];
        EXPECT_TRUE(lfe2e::contains(audioLines[0], "running silent")) << audioLines[0];
    }
}

// Events of one service, "event field=value" for the named field, in journal order.
std::vector<std::string> eventsOf(const std::string& journal, const std::string& service, const char* field) {
    std::vector<std::string> found;
    std::istringstream lines(journal);
    std::string line;
    while (std::getline(lines, line)) {
        if (lfe2e::journalField(line, "service") != service) continue;
        std::string text = lfe2e::journalField(line, "event");
        const std::string value = lfe2e::journalField(line, field);
        if (!value.empty()) text += " " + value;
        found.push_back("@" + lfe2e::journalField(line, "frame") + " " + text);
    }
    return found;
}

// The keyboard plays as two thumbs would: the start key starts the run, each thumb key holds
// its jump button down until released, and on the menu they press nothing. The journal alone
// tells the run: the screens, the start, each jump, the fall with its time and the new best.
TEST_F(EndToEnd, TheKeyboardsThumbsPlayAndTheJournalTellsTheRun) {
    const ProgramRun result = runScript("keys_play.txt");
    ASSERT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    std::vector<std::string> screens;
    for (const std::string& line : lfe2e::journalLines(result.journal, "screen", "shown"))
        screens.push_back(lfe2e::journalField(line, "screen"));
    EXPECT_EQ(screens, (std::vector<std::string>{"SplashLayer", "MainMenuLayer", "GameLayer"}));
    const std::vector<std::string> game = eventsOf(result.journal, "game", "pet");
    ASSERT_GE(game.size(), 5u) << ::testing::PrintToString(game);
    EXPECT_EQ(std::vector<std::string>(game.begin(), game.begin() + 3),
              (std::vector<std::string>{"@200 start", "@220 jump left", "@280 jump right"}));
    const std::vector<std::string> falls = lfe2e::journalLines(result.journal, "game", "fall");
    // The run's time stops at the first fall; the other pet may fall after it.
    ASSERT_GE(falls.size(), 1u) << ::testing::PrintToString(game);
    const std::string time = lfe2e::journalField(falls[0], "time");
    EXPECT_EQ(time.size(), 8u) << time;  // 00:05.67
    const std::vector<std::string> best = lfe2e::journalLines(result.journal, "game", "new-best");
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(lfe2e::journalField(best[0], "time"), time);
    EXPECT_EQ(lfe2e::journalLines(result.journal, "game", "game-over").size(), 1u);
}

}  // namespace
