#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace {

const std::string kScripts = std::string(LF_TEST_SOURCE_DIR) + "/e2e/scripts/";
const std::string kArchiveTool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
const char* const kSaveKey = "kTorchLedgerCipherZ";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

struct ProgramRun {
    // The exit code, 128 + the signal that ended it, or lftest::ChildProgram::kTimedOut.
    int status = -1;
    std::string err;
    bool exitedCleanly() const { return status == 0; }
};

// The real program, headless, in its own home and data folders; the script's relative
// screenshot names land in the working folder `temp`.
class EndToEnd : public ::testing::Test {
protected:
    lftest::TempFolder temp{"lf_e2e"};

    std::string data() const { return temp / "data"; }

    // The program is killed with its process group should it overrun its deadline or the test
    // end early; a run without its own frame limit gets one.
    ProgramRun run(const std::vector<std::string>& arguments) {
        const std::string home = temp / "home";
        std::vector<std::string> args = {LF_LANTERNFALL_PROGRAM, "--headless", "--fixed-dt", "--lang", "en",
                                         "--data-dir",           data()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        if (std::find(arguments.begin(), arguments.end(), "--frames") == arguments.end())
            args.insert(args.end(), {"--frames", "2000"});
        lftest::ChildProgram program;
        ProgramRun result;
        if (program.start(args,
                          {{"HOME", home},
                           {"XDG_CONFIG_HOME", home + "/config"},
                           {"XDG_DATA_HOME", home + "/data"},
                           {"XDG_CACHE_HOME", home + "/cache"}},
                          temp / "out.txt", temp / "err.txt", temp.path())) {
            result.status = program.wait(240);
        }
        result.err = readText(temp / "err.txt");
        return result;
    }

    // The stored save, decoded by the independent archive tool.
    std::string savedText() {
        const std::string hex = output("/usr/bin/python3 " + quoted(kArchiveTool) + " decode " +
                                       quoted(data() + "/Documents/userdata.bin") + " " + kSaveKey);
        std::string text;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return text;
    }
};

// The exit path frees every phone-service helper exactly once: a plain run ends with status
// 0, never with an abort from the allocator (seen in Release only).
TEST_F(EndToEnd, APlainRunExitsNormally) {
    const ProgramRun result = run({"--frames", "120", "--seed", "1"});
    EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.err.find("double free"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("corrupted"), std::string::npos) << result.err;
}

// Leaving from the menu with the back key ends the director first; the audio engine still
// closes its OpenAL devices, or the library's own exit cleanup races its mixer threads and
// aborts now and then.
TEST_F(EndToEnd, TheBackKeyFromTheMenuExitsNormallyWithTheAudioDevicesClosed) {
    const ProgramRun result = run({"--seed", "1", "--script", kScripts + "back_key_exit.txt"});
    EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.err.find("devices not closed"), std::string::npos) << result.err;
    const std::string journal = readText(data() + "/journal.jsonl");
    EXPECT_NE(journal.find("\"frame\":260,\"service\":\"shell\",\"event\":\"end\""), std::string::npos)
        << "the menu's back key did not close the program at its frame";
}

// A first start played to a fall: the game-over panel, the new best time stored in the save
// and reported to the leaderboard, and the restart's fresh run.
TEST_F(EndToEnd, AFirstStartPlayedToAFallStoresANewBestTime) {
    const ProgramRun result = run({"--seed", "1", "--script", kScripts + "first_start.txt"});
    ASSERT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;

    const std::string save = savedText();
    const std::size_t at = save.find("\"TopTime\":");
    ASSERT_NE(at, std::string::npos) << save;
    const int best = std::atoi(save.c_str() + at + 10);
    EXPECT_GT(best, 0);
    EXPECT_NE(save.find("\"playGameTimes\":"), std::string::npos);

    const std::string journal = readText(data() + "/journal.jsonl");
    EXPECT_NE(journal.find("\"score\":\"" + std::to_string(best) + "\""), std::string::npos) << journal;
    for (const char* shot : {"game-over.png", "restart.png"}) {
        EXPECT_EQ(output("/usr/bin/python3 -c 'from PIL import Image; import sys; "
                         "print(Image.open(sys.argv[1]).size)' " +
                         quoted(temp / shot)),
                  "(1136, 640)\n")
            << shot;
    }
}

}  // namespace
