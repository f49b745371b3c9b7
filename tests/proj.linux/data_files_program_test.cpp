// The real program against what may sit in its data folders: pipes and links planted in
// place of its files, saves killed half-way, folders it cannot write, a disk that fills.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/pipe_rescue.h"
#include "support/program_run.h"
#include "support/temp_files.h"

namespace {

using lftest::ProgramRun;
using lftest::readText;

const char kPreferences[] = "Documents/Preferences/org.lanternfall.game.plist";

bool pathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

void makeFolder(const std::string& path) { ASSERT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0); }

class DataFilesProgramTest : public lftest::ProgramFixture {
protected:
    DataFilesProgramTest() : ProgramFixture("lf_data_files") {}

    // Runs the program headless with its data in data/; the wrapper, when given, runs before
    // it (the program's path and arguments follow it).
    ProgramRun run(std::vector<std::string> args, const std::vector<std::string>& wrapper = {}) {
        args.insert(args.begin(), {"--headless", "--fixed-dt", "--data-dir", data()});
        // A home that exists, as a player's does: the GL driver keeps its shader cache there.
        makeFolder(temp / "home");
        if (!startProgram(wrapper, args)) return ProgramRun();
        return finishProgram();
    }

    // Runs it with a limit on the size of every file it writes, as a full disk would stop
    // its writes (the signal that limit sends is ignored, as a full disk sends none). Its
    // output and errors, together in `out`, pass through a pipe the limit does not touch.
    ProgramRun runWithFileSizeLimit(size_t bytes, std::vector<std::string> args) {
        const std::string script =
            "trap '' XFSZ; status=$1; shift; { prlimit --fsize=" + std::to_string(bytes) +
            " -- \"$@\" 2>&1; echo $? > \"$status\"; } | cat; exit $(cat \"$status\")";
        return run(std::move(args), {"/bin/sh", "-c", script, "sh", temp / "status"});
    }

    std::string data() { return dataFolder; }
    std::string at(const std::string& name) { return data() + "/" + name; }

    std::string dataFolder = temp / "data";
};

// Named pipes in place of the save, the featured-games state, the leaderboard queue and the
// preferences: the start neither waits on them nor fails; each is set aside or replaced.
TEST_F(DataFilesProgramTest, PipesInPlaceOfDataFilesDoNotStopTheStart) {
    makeFolder(at("Documents/Preferences"));
    const std::vector<std::string> planted = {"Documents/userdata.bin", "Documents/rzadkitdata.bin",
                                              "Documents/leaderboard.arch", kPreferences};
    for (const std::string& name : planted) ASSERT_TRUE(lftest::makePipe(at(name))) << name;
    const ProgramRun result = run({"--frames", "30"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(isRegularFile(at("Documents/userdata.bin")));
}

// A settings file far past any real one is refused at start without being read.
TEST_F(DataFilesProgramTest, AnOversizedSettingsFileIsRefused) {
    const std::string settings = temp / "home/config/lanternfall/Settings.plist";
    makeFolder(temp / "home/config/lanternfall");
    lftest::writeText(settings, "");
    ASSERT_EQ(truncate(settings.c_str(), 80 << 20), 0);  // sparse: takes no room
    const ProgramRun result = run({"--frames", "2"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(settings + ": cannot read the file: larger than"), std::string::npos)
        << result.err;
}

// Links planted where the program writes are never written through.
TEST_F(DataFilesProgramTest, WritesNeverFollowPlantedLinks) {
    makeFolder(at("Documents/Preferences"));
    lftest::writeText(temp / "victim", "keep");
    for (const std::string& name : {std::string("journal.jsonl"), std::string(kPreferences) + ".tmp"})
        ASSERT_EQ(symlink((temp / "victim").c_str(), at(name).c_str()), 0) << name;
    const ProgramRun result = run({"--frames", "30"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(temp / "victim"), "keep");
    EXPECT_TRUE(isRegularFile(at("journal.jsonl")));
    EXPECT_NE(readText(at("journal.jsonl")).find("\"event\":\"start\""), std::string::npos);
}

// Temporary files of saves killed half-way (this build's and earlier builds') go at the next
// start; nothing else does.
TEST_F(DataFilesProgramTest, StaleTemporaryFilesOfKilledSavesAreRemovedAtStart) {
    makeFolder(at("Documents/Preferences"));
    makeFolder(at("Caches"));
    makeFolder(at("Shared"));
    lftest::writeText(at("Documents/leaderboard.arch"), "an old queue");
    const std::vector<std::string> stale = {
        "Documents/.userdata.bin.tmp-Ab12Cd", "Documents/leaderboard.arch.Qw3rTy",
        "Documents/Preferences/.org.lanternfall.game.plist.tmp-x1Y2z3",
        "Caches/.online-config-cache.plist.tmp-AAAAAA", "Shared/.share-text.txt.tmp-abc123"};
    const std::vector<std::string> kept = {"Documents/notes.txt", "Documents/leaderboard.arch.backup"};
    for (const std::string& name : stale) lftest::writeText(at(name), "half a save");
    for (const std::string& name : kept) lftest::writeText(at(name), "the player's");
    const ProgramRun result = run({"--frames", "10"});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string& name : stale) EXPECT_FALSE(pathExists(at(name))) << name;
    for (const std::string& name : kept) EXPECT_EQ(readText(at(name)), "the player's") << name;
}

// The last runs' journals are kept: the newest in journal.jsonl, three before it numbered.
TEST_F(DataFilesProgramTest, TheJournalsOfTheLastRunsAreKept) {
    for (int frames = 1; frames <= 5; ++frames)
        ASSERT_EQ(run({"--frames", std::to_string(frames)}).status, 0);
    for (const auto& [name, frames] : std::vector<std::pair<std::string, int>>{
             {"journal.jsonl", 5}, {"journal.1.jsonl", 4}, {"journal.2.jsonl", 3}, {"journal.3.jsonl", 2}}) {
        EXPECT_NE(readText(at(name)).find("\"event\":\"end\",\"frames\":\"" + std::to_string(frames) + "\""),
                  std::string::npos)
            << name;
    }
    EXPECT_FALSE(pathExists(at("journal.4.jsonl")));
}

// The journal is a diagnostic: one that cannot be made or written is said once, and the game
// plays and saves on.
TEST_F(DataFilesProgramTest, AJournalThatCannotBeWrittenIsSaidOnceAndTheGamePlaysOn) {
    // Every place of the journal and its earlier runs is taken by a folder that cannot move.
    for (const std::string name :
         {"journal.jsonl", "journal.1.jsonl", "journal.2.jsonl", "journal.3.jsonl"}) {
        makeFolder(at(name + "/x"));
    }
    ProgramRun result = run({"--frames", "30"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count(result.err, "cannot write the journal"), 1u) << result.err;
    EXPECT_NE(result.err.find(at("journal.jsonl") + ": cannot write the journal: " + std::strerror(EEXIST)),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(isRegularFile(at("Documents/userdata.bin")));

    // A journal that stops taking lines mid-run (here a file-size limit, as a full disk).
    std::system(("rm -rf '" + data() + "'").c_str());
    result = runWithFileSizeLimit(1024, {"--frames", "200"});  // the save fits, the journal does not
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(count(result.out, "cannot write the journal"), 1u) << result.out;
    EXPECT_NE(result.out.find(at("journal.jsonl") + ": cannot write the journal: " + std::strerror(EFBIG)),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(isRegularFile(at("Documents/userdata.bin")));
}

// A save that cannot be written says which file and why, is journaled, keeps the old file,
// and the game runs to its end.
TEST_F(DataFilesProgramTest, ASaveThatCannotBeWrittenSaysWhichFileAndWhy) {
    makeFolder(data());
    lftest::writeText(at("Documents"), "a file where the documents folder should be");
    ProgramRun result = run({"--frames", "30"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string save = at("Documents/userdata.bin");
    EXPECT_NE(result.out.find("DataSource::save(): " + save + ": " + std::strerror(ENOTDIR)),
              std::string::npos)
        << result.out;
    const std::string journal = readText(at("journal.jsonl"));
    EXPECT_NE(journal.find("\"service\":\"save\",\"event\":\"failed\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"file\":\"" + save + "\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"error\":\"" + std::string(std::strerror(ENOTDIR)) + "\""), std::string::npos)
        << journal;

    // A full disk: the save made by a first run stays as it was.
    std::system(("rm -rf '" + data() + "'").c_str());
    ASSERT_EQ(run({"--frames", "10"}).status, 0);
    const std::vector<unsigned char> before = lftest::readFile(save);
    ASSERT_GT(before.size(), 64u);
    result = runWithFileSizeLimit(64, {"--frames", "10"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("DataSource::save(): " + save + ": " + std::strerror(EFBIG)), std::string::npos)
        << result.out;
    EXPECT_EQ(lftest::readFile(save), before);
}

// A data folder that cannot be used is refused at start, naming it.
TEST_F(DataFilesProgramTest, AnUnusableDataFolderIsRefusedAtStart) {
    lftest::writeText(temp / "a-file", "x");
    struct Case {
        std::string folder;
        std::string reason;
    };
    std::vector<Case> cases = {{temp / "a-file", "not a folder"},
                               {temp / "a-file/data", "cannot make the folder"}};
    // The permission bits stop every user but the superuser.
    if (geteuid() != 0) {
        makeFolder(temp / "read-only");
        chmod((temp / "read-only").c_str(), 0500);
        cases.push_back({temp / "read-only", std::strerror(EACCES)});
    }
    for (const Case& c : cases) {
        dataFolder = c.folder;
        const ProgramRun result = run({"--frames", "2"});
        EXPECT_EQ(result.status, 2) << c.folder;
        EXPECT_EQ(result.err,
                  "lanternfall: " + c.folder + ": cannot use the data folder: " + c.reason + "\n");
        EXPECT_FALSE(pathExists(temp / "home/state")) << "the journal was written elsewhere";
    }
}

}  // namespace
