// The game through the real program, run headless: what a player hears and what the machine keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace {

const std::string kTool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
const char* const kKey = "kTorchLedgerCipherZ";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard output of a shell command, or "<failed>".
std::string output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "<failed>";
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "<failed>";
}

std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string record(const std::string& fields) {
    return R"({"CodingClass":"RZCoder","CodingValue":{)" + fields + "}}";
}

class GameProgramTest : public ::testing::Test {
protected:
    std::string documents() const { return folder / "data/Documents/"; }
    std::string savePath() const { return documents() + "userdata.bin"; }

    // Runs the program headless for the given frames (it then closes its window, which saves);
    // its home and XDG folders lie in the temp folder. With a mix file, OpenAL Soft's wave
    // backend writes what the program played into it, in real time.
    // The program is killed with its process group should it overrun its deadline or the test
    // end early.
    int runProgram(int frames, const std::string& mixFile = std::string()) {
        const std::string home = folder / "home";
        std::vector<std::pair<std::string, std::string>> environment = {
            {"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_DATA_HOME", home + "/data"}};
        std::vector<std::string> args = {LF_LANTERNFALL_PROGRAM, "--headless"};
        if (!mixFile.empty()) {
            lftest::writeText(folder / "alsoft.conf", "[wave]\nfile = " + mixFile + "\n");
            environment.push_back({"ALSOFT_DRIVERS", "wave"});
            environment.push_back({"ALSOFT_CONF", folder / "alsoft.conf"});
        } else {
            args.push_back("--fixed-dt");
        }
        args.insert(args.end(), {"--frames", std::to_string(frames), "--data-dir", folder / "data"});
        lftest::ChildProgram program;
        if (!program.start(args, environment, folder / "log", folder / "log")) return -1;
        return program.wait(90);
    }
    // RMS amplitude of the mix from the given second on, measured by sox.
    static double rmsFrom(const std::string& mixFile, double second) {
        const std::string text =
            output("sox " + quoted(mixFile) + " -n trim " + std::to_string(second) + " stat 2>&1");
        const size_t at = text.find("RMS     amplitude:");
        return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + 18);
    }
    void writeSave(const std::string& json, const char* key = kKey) {
        std::system(("mkdir -p " + quoted(documents())).c_str());
        ASSERT_EQ(output("/usr/bin/python3 " + quoted(kTool) + " encode " + quoted(savePath()) + " " +
                         quoted(key) + " " + quoted(json)),
                  "");
    }
    std::string readSave() {
        return unhex(
            output("/usr/bin/python3 " + quoted(kTool) + " decode " + quoted(savePath()) + " " + kKey));
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    lftest::TempFolder folder{"lf_save_program"};
};

TEST_F(GameProgramTest, SwitchesBestTimeAndMenuCountSurviveARun) {
    writeSave("{\"appInfo\":" + record(R"("playGameTimes":1,"showRatePlayTimes":10,"didRate":false)") +
              ",\"appSetting\":" + record(R"("isBackgroundSoundOn":false,"isEffectSoundOn":false)") +
              ",\"gameUser\":" + record(R"("TopTime":4321)") + "}");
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
            writeSave("{\"gameUser\":" + record(R"("TopTime":999)") + "}", "someoneElsesKey1234");
        } else {
            std::system(("mkdir -p " + quoted(documents())).c_str());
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

TEST_F(GameProgramTest, LobbyMusicPlaysOnlyWhileSwitchedOn) {
    const std::string mix = folder / "mix.wav";
    ASSERT_EQ(runProgram(150, mix), 0);
    EXPECT_GT(rmsFrom(mix, 1.0), 0.005) << "the lobby music plays in the menu";

    writeSave("{\"appSetting\":" + record(R"("isBackgroundSoundOn":false)") + "}");
    ASSERT_EQ(runProgram(150, mix), 0);
    EXPECT_EQ(rmsFrom(mix, 0.0), 0.0) << "switched off, nothing is heard";
}

}  // namespace
