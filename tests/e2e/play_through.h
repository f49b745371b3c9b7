#pragma once
// The real program run headless through a control script, and what it leaves behind: its
// journal, its save (read by the independent archive tool), its screenshots against the
// reference PNGs in tests/e2e/reference/SET/.
//
// With LF_UPDATE_E2E_REFERENCES=1 in the environment the screenshots become the references
// instead (scripts/update-e2e-references); a regenerated reference is a reviewed change.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_program.h"
#include "support/program_run.h"
#include "support/save_archive.h"
#include "support/screenshot_compare.h"
#include "support/temp_files.h"

namespace lfe2e {

const std::string kScripts = std::string(LF_TEST_SOURCE_DIR) + "/e2e/scripts/";
const std::string kReferences = std::string(LF_TEST_SOURCE_DIR) + "/e2e/reference/";
const std::string kFailureOutput = std::string(LF_TEST_BINARY_DIR) + "/e2e-output/";
const std::string kArchiveTool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
using lftest::kSaveKey;

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard output of a shell command.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The journal's lines of one service's event, whole.
inline std::vector<std::string> journalLines(const std::string& journal, const std::string& service,
                                             const std::string& event) {
    const std::string key = "\"service\":\"" + service + "\",\"event\":\"" + event + "\"";
    std::vector<std::string> lines;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) {
        if (contains(line, key)) lines.push_back(line);
    }
    return lines;
}

// A text field of a journal line ("" when absent); "frame" gives the frame number.
inline std::string journalField(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::string();
    std::size_t from = at + key.size();
    if (from < line.size() && line[from] == '"') {
        const std::size_t end = line.find('"', from + 1);
        return line.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
    }
    std::size_t end = from;
    while (end < line.size() && line[end] != ',' && line[end] != '}') ++end;
    return line.substr(from, end - from);
}

// The screenshot files a control script saves, in its order.
inline std::vector<std::string> scriptScreenshots(const std::string& scriptPath) {
    std::vector<std::string> names;
    std::istringstream in(readText(scriptPath));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string at, frame, verb, file;
        if (words >> at >> frame >> verb >> file && at == "at" && verb == "screenshot") names.push_back(file);
    }
    return names;
}

inline bool updatingReferences() {
    const char* value = std::getenv("LF_UPDATE_E2E_REFERENCES");
    return value && std::string(value) == "1";
}

struct ProgramRun {
    // The exit code, 128 + the signal that ended it, or lftest::ChildProgram::kTimedOut.
    int status = -1;
    std::string err;
    std::string journal;
    bool exitedCleanly() const { return status == 0; }
};

struct Launch {
    // Where relative screenshot names land; the test's temp folder when empty.
    std::string workFolder;
    // The --data-dir; the temp folder's "data" when empty.
    std::string dataFolder;
    // Off for runs whose sound must be mixed in real time.
    bool fixedDelta = true;
    std::vector<std::pair<std::string, std::string>> environment;
};

class PlayThroughTest : public ::testing::Test {
protected:
    lftest::TempFolder temp{"lf_e2e"};

    std::string data() const { return temp / "data"; }

    // The program headless in its own home, English and seed 1 unless the arguments say
    // otherwise, with a frame limit; killed with its process group should it overrun its
    // deadline or the test end early.
    ProgramRun run(const std::vector<std::string>& arguments, const Launch& launch = Launch()) {
        const std::string home = temp / "home";
        const std::string dataFolder = launch.dataFolder.empty() ? data() : launch.dataFolder;
        const std::string workFolder = launch.workFolder.empty() ? temp.path() : launch.workFolder;
        std::vector<std::string> args = {LF_LANTERNFALL_PROGRAM, "--headless", "--data-dir", dataFolder};
        if (launch.fixedDelta) args.push_back("--fixed-dt");
        auto given = [&](const char* flag) {
            return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
        };
        if (!given("--lang")) args.insert(args.end(), {"--lang", "en"});
        if (!given("--seed")) args.insert(args.end(), {"--seed", "1"});
        if (!given("--frames")) args.insert(args.end(), {"--frames", "2000"});
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::pair<std::string, std::string>> environment = lftest::programHome(home);
        environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
        std::system(("mkdir -p " + quoted(workFolder)).c_str());
        lftest::ChildProgram program;
        ProgramRun result;
        if (program.start(args, environment, temp / "out.txt", temp / "err.txt", workFolder)) {
            result.status = program.wait(lftest::ChildProgram::kProgramDeadlineSeconds);
        }
        result.err = readText(temp / "err.txt");
        result.journal = readText(dataFolder + "/journal.jsonl");
        return result;
    }

    // Runs a script of tests/e2e/scripts at 568x320, the smallest phone frame, unless the
    // arguments give another size or device.
    ProgramRun runScript(const std::string& script, std::vector<std::string> arguments = {},
                         const Launch& launch = Launch()) {
        const bool sized = std::find(arguments.begin(), arguments.end(), "--size") != arguments.end() ||
                           std::find(arguments.begin(), arguments.end(), "--device") != arguments.end();
        if (!sized) arguments.insert(arguments.end(), {"--size", "568x320"});
        arguments.insert(arguments.end(), {"--script", kScripts + script});
        return run(arguments, launch);
    }

    // The stored save as JSON text, decoded by the independent archive tool.
    std::string savedText(const std::string& dataFolder = std::string()) {
        const std::string folder = dataFolder.empty() ? data() : dataFolder;
        return lftest::readArchive(folder + "/Documents/userdata.bin");
    }

    // A whole-number field of the save; -1 when missing.
    int savedNumber(const std::string& key, const std::string& dataFolder = std::string()) {
        const std::string save = savedText(dataFolder);
        const std::size_t at = save.find("\"" + key + "\":");
        return at == std::string::npos ? -1 : std::atoi(save.c_str() + at + key.size() + 3);
    }

    // Writes a save the program will find, through the independent archive tool.
    void writeSave(const std::string& json) {
        std::system(("mkdir -p " + quoted(data() + "/Documents")).c_str());
        ASSERT_TRUE(lftest::writeArchive(data() + "/Documents/userdata.bin", json));
    }

    // Every screenshot the script saved (in `folder`, the temp folder by default) matches its
    // reference in tests/e2e/reference/SET/, and the set holds no picture the script no longer
    // makes. A mismatch keeps the frame and a difference picture under the build's e2e-output/SET/.
    void expectReferenceShots(const std::string& set, const std::string& script,
                              const std::string& folder = std::string()) {
        const std::string from = folder.empty() ? temp.path() : folder + "/";
        const std::vector<std::string> shots = scriptScreenshots(kScripts + script);
        ASSERT_FALSE(shots.empty()) << script << " saves no screenshot";
        const std::string references = kReferences + set + "/";
        if (updatingReferences()) {
            std::system(
                ("mkdir -p " + quoted(references) + " && rm -f " + quoted(references) + "*.png").c_str());
            for (const std::string& shot : shots) {
                const std::vector<unsigned char> bytes = lftest::readFile(from + shot);
                ASSERT_FALSE(bytes.empty()) << from + shot;
                lftest::writeFile(references + shot, bytes);
            }
            std::printf("updated %zu references in %s\n", shots.size(), references.c_str());
            return;
        }
        const std::string output = kFailureOutput + set;
        std::system(("rm -rf " + quoted(output) + " && mkdir -p " + quoted(output)).c_str());
        for (const std::string& shot : shots) {
            const lftest::ScreenshotComparison result =
                lftest::compareScreenshot(from + shot, references + shot, output);
            EXPECT_TRUE(result.matches) << set << "/" << shot << ": " << result.message;
        }
        const std::set<std::string> made(shots.begin(), shots.end());
        std::istringstream listing(commandOutput("ls " + quoted(references)));
        std::string name;
        while (std::getline(listing, name)) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && !made.count(name))
                ADD_FAILURE() << references << name << " is no longer made by " << script;
        }
    }
};

}  // namespace lfe2e
