#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_program.h"
#include "support/program_run.h"
#include "support/temp_files.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

// The real program, headless, plays one game to a new record and shares from the game-over
// panel: the report reaches the local board and the share sheet's files the shared folder.
TEST(PhoneServicesProgram, ANewRecordIsReportedAndTheGameOverShareWritesItsFiles) {
    lftest::TempFolder temp("lf_services_program");
    lftest::writeText(temp / "script.txt",
                      "at 120 tap 193 480\n"  // menu: play
                      "at 180 tap 568 320\n"  // the first tap starts the run; no jumps, so a pet falls
                      "at 700 tap 567 454\n"  // game over: share
                      "at 760 quit\n");
    const std::string home = temp / "home";
    // The frame limit bounds the run should the quit never come; the program is killed with its
    // process group if it overruns the deadline (shorter than the test runner's limit) or the
    // test ends early.
    lftest::ChildProgram program;
    ASSERT_TRUE(
        program.start({LF_LANTERNFALL_PROGRAM, "--headless", "--fixed-dt", "--frames", "900", "--seed", "1",
                       "--lang", "en", "--data-dir", temp / "data", "--script", temp / "script.txt"},
                      lftest::programHome(home), temp / "out.txt", temp / "out.txt"));
    const int status = program.wait(lftest::kProgramDeadlineSeconds);
    if (status != 0) {
        std::string output;
        for (const std::string& line : lines(temp / "out.txt")) output += line + "\n";
        FAIL() << "status " << status << " (" << lftest::ChildProgram::kTimedOut
               << ": overran the deadline)\n"
               << output;
    }

    std::string reported;
    bool accepted = false;
    bool presented = false;
    for (const std::string& line : lines(temp / "data/journal.jsonl")) {
        if (line.find("\"service\":\"leaderboard\",\"event\":\"report\"") != std::string::npos) {
            const std::size_t at = line.find("\"score\":\"") + 9;
            reported = line.substr(at, line.find('"', at) - at);
        }
        accepted = accepted || line.find("\"event\":\"report-accepted\"") != std::string::npos;
        presented =
            presented || line.find("\"service\":\"share-sheet\",\"event\":\"present\"") != std::string::npos;
    }
    ASSERT_FALSE(reported.empty()) << "no report in the journal";
    EXPECT_GT(std::stoi(reported), 0);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(lines(temp / "data/leaderboard-board.txt"),
              std::vector<std::string>{"org.lanternfall.game.toptime " + reported});

    EXPECT_TRUE(presented);
    const std::vector<std::string> text = lines(temp / "data/Shared/share-text.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), "https://apps.example.org/app/id100000001?mt=8");
    std::string size;
    if (FILE* pipe = popen(("/usr/bin/python3 -c 'from PIL import Image; import sys; "
                            "print(Image.open(sys.argv[1]).size)' '" +
                            (temp / "data/Shared/share-image.png") + "'")
                               .c_str(),
                           "r")) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, pipe)) size += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(size, "(1136, 640)\n");
}

// Online parameters in the config folder (an update and an in-house promotion) are there at
// once, yet a first launch's start-up step reads only the cache of earlier runs: none. The
// values arrive after that step and are cached; the next launch on the same data folder shows
// both prompts as it starts.
TEST(PhoneServicesProgram, OnlineParametersReachOnlyTheNextLaunch) {
    lftest::TempFolder temp("lf_online_program");
    const std::string home = temp / "home";
    ASSERT_EQ(std::system(("mkdir -p '" + home + "/config/lanternfall'").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/python3 -c 'import json, plistlib, sys; plistlib.dump({"
                           "\"NewVersion\": json.dumps({\"English\": {\"UpdateVersion\": \"99.0\", "
                           "\"UpdateAppId\": \"777\"}}), "
                           "\"InHouseAd\": json.dumps({\"English\": {\"AppId\": \"12345\"}})}, "
                           "open(sys.argv[1], \"wb\"))' '" +
                           home + "/config/lanternfall/online-config.plist'")
                              .c_str()),
              0);
    struct Launch {
        std::vector<std::string> alerts;  // the tags shown
        int finishedFrame = -1;           // where the fetched values were taken
        int menuFrame = -1;               // where the first screen after the launch screen settled
    };
    auto launch = [&]() {
        lftest::ChildProgram program;
        Launch seen;
        EXPECT_TRUE(program.start({LF_LANTERNFALL_PROGRAM, "--headless", "--fixed-dt", "--frames", "60",
                                   "--lang", "en", "--data-dir", temp / "data"},
                                  {{"HOME", home},
                                   {"XDG_CONFIG_HOME", home + "/config"},
                                   {"XDG_DATA_HOME", home + "/data"},
                                   {"XDG_CACHE_HOME", home + "/cache"},
                                   {"XDG_STATE_HOME", home + "/state"}},
                                  temp / "out.txt", temp / "out.txt"));
        EXPECT_EQ(program.wait(240), 0);
        auto frameOf = [](const std::string& line) { return std::atoi(line.c_str() + line.find(':') + 1); };
        for (const std::string& line : lines(temp / "data/journal.jsonl")) {
            if (line.find("\"service\":\"alert\",\"event\":\"show\"") != std::string::npos) {
                const std::size_t at = line.find("\"tag\":\"") + 7;
                seen.alerts.push_back(line.substr(at, line.find('"', at) - at));
            }
            if (line.find("\"event\":\"online-config-finished\"") != std::string::npos)
                seen.finishedFrame = frameOf(line);
            if (line.find("\"screen\":\"MainMenuLayer\"") != std::string::npos && seen.menuFrame < 0)
                seen.menuFrame = frameOf(line);
        }
        return seen;
    };
    const Launch first = launch();
    EXPECT_TRUE(first.alerts.empty()) << "a first launch reads no parameter: " << first.alerts.front();
    EXPECT_GT(first.menuFrame, 0);
    EXPECT_EQ(first.finishedFrame, first.menuFrame) << "taken once the start-up step has run";

    const Launch next = launch();
    EXPECT_EQ(next.alerts, (std::vector<std::string>{"1004", "1003"})) << "the update, then the promotion";
}

}  // namespace
