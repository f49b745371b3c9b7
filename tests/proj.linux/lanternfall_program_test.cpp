// The real program, run headless as a player's machine would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace {

// Long enough for a slow, loaded machine; shorter than the test runner's own limit, so an
// overrun is reported here and the program killed.
constexpr double kProgramDeadlineSeconds = 240;

bool pathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readText(const std::string& path) {
    const std::vector<unsigned char> bytes = lftest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value of a text field of a journal line.
std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const size_t start = line.find(key);
    if (start == std::string::npos) return std::string();
    const size_t end = line.find('"', start + key.size());
    return line.substr(start + key.size(), end - start - key.size());
}

class ProgramTest : public ::testing::Test {
protected:
    // Starts the program with the given arguments; its home and XDG folders are in the temp
    // folder, so nothing of the machine's user is read or written.
    void start(const std::vector<std::string>& args) {
        std::vector<std::string> all{LF_LANTERNFALL_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        const std::string home = temp / "home";
        ASSERT_TRUE(program.start(all,
                                  {{"HOME", home},
                                   {"XDG_CONFIG_HOME", home + "/config"},
                                   {"XDG_DATA_HOME", home + "/data"},
                                   {"XDG_CACHE_HOME", home + "/cache"},
                                   {"XDG_STATE_HOME", home + "/state"}},
                                  temp / "stdout", temp / "stderr"));
    }

    // Waits for the end of the program; one that overruns its deadline is killed and counts
    // as a failure.
    ProgramRun finish() {
        ProgramRun run;
        run.status = program.wait(kProgramDeadlineSeconds);
        run.out = readText(temp / "stdout");
        run.err = readText(temp / "stderr");
        EXPECT_NE(run.status, lftest::ChildProgram::kTimedOut) << "the program overran its deadline";
        return run;
    }

    ProgramRun run(const std::vector<std::string>& args) {
        start(args);
        return finish();
    }

    // The headless, fixed-step run of every test, with its data in data/.
    std::vector<std::string> headless(std::vector<std::string> more) {
        std::vector<std::string> args{"--headless", "--fixed-dt", "--data-dir", data()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::string data() { return temp / "data"; }
    std::string journal() { return temp / "data/journal.jsonl"; }

    // The journal's events of the given services, "service event" each.
    std::vector<std::string> events(const std::vector<std::string>& services) {
        std::vector<std::string> found;
        for (const std::string& line : readLines(journal())) {
            const std::string service = field(line, "service");
            for (const std::string& wanted : services) {
                if (service == wanted) found.push_back(service + " " + field(line, "event"));
            }
        }
        return found;
    }

    // Format, width, height and the number of distinct colours of a picture, read by ImageMagick.
    std::string describePng(const std::string& path) {
        const std::string out = temp / "png.txt";
        const std::string command =
            "identify -format '%m %w %h %k' '" + path + "' > '" + out + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return "unreadable";
        std::string text = readText(out);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    lftest::TempFolder temp{"lf_program"};
    // Declared after the folder, so the program is gone before its folder is removed.
    lftest::ChildProgram program;
};

TEST_F(ProgramTest, HelpListsEveryFlag) {
    const ProgramRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* flag :
         {"--help", "--version", "--headless", "--fixed-dt", "--frames", "--seed", "--size", "--device",
          "--lang", "--data-dir", "--resources", "--settings", "--script", "--screenshot-at"}) {
        EXPECT_NE(result.out.find(flag), std::string::npos) << flag;
    }
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(ProgramTest, VersionComesFromInfoPlist) {
    const ProgramRun result = run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Lanternfall 1.0\n");
}

TEST_F(ProgramTest, RefusedCommandLinesNameTheirFaultAndWriteNothing) {
    lftest::writeText(temp / "bad.plist", "<plist><dict><key>kAppID</key>");
    lftest::writeText(
        temp / "list.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
    lftest::writeText(temp / "bad-script.txt", "at 1 tap 10 10\nat 2 wobble\n");
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;  // what the first line of stderr holds
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--size", "0x0"}, "--size"},
        {{"--size", "640"}, "--size"},
        {{"--size", "9000x10"}, "--size"},
        {{"--device", "watch"}, "--device"},
        {{"--lang", "fr"}, "--lang"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--screenshot-at", "x.png"}, "--screenshot-at"},
        {{"--frames", "60", "--screenshot-at", "60:x.png"}, "--screenshot-at"},
        {{"--resources", temp / "nowhere"}, "--resources"},
        {{"--settings", temp / "bad.plist"}, temp / "bad.plist"},
        {{"--settings", temp / "missing.plist"}, temp / "missing.plist"},
        {{"--settings", temp / "list.plist"}, temp / "list.plist"},
        {{"--script", temp / "bad-script.txt"}, temp / "bad-script.txt:2: bad script line \"at 2 wobble\""},
        {{"--script", temp / "missing.txt"}, temp / "missing.txt"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const ProgramRun result = run(headless(c.args));
        EXPECT_EQ(result.status, 2);
        const std::string first = result.err.substr(0, result.err.find('\n'));
        EXPECT_EQ(first.rfind("lanternfall: ", 0), 0u) << first;
        EXPECT_NE(first.find(c.firstLine), std::string::npos) << first;
        EXPECT_TRUE(result.out.empty());
        EXPECT_FALSE(pathExists(data())) << "the data folder was made";
        EXPECT_FALSE(pathExists(temp / "home")) << "the home folder was written";
    }
    // A command-line fault also shows the usage.
    const ProgramRun bogus = run(headless({"--bogus"}));
    EXPECT_NE(bogus.err.find("--screenshot-at"), std::string::npos);
}

TEST_F(ProgramTest, ScreenshotOfTheLastFrameIsAFullFramePicture) {
    const ProgramRun result = run(headless({"--frames", "60", "--screenshot-at", "59:" + (temp / "x.png")}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string shot = describePng(temp / "x.png");
    EXPECT_EQ(shot.rfind("PNG 1136 640 ", 0), 0u) << shot;
    // Not blank: more than a handful of colours.
    EXPECT_GT(std::atoi(shot.substr(shot.rfind(' ') + 1).c_str()), 4) << shot;

    const ProgramRun tablet =
        run(headless({"--device", "tablet", "--frames", "2", "--screenshot-at", "1:" + (temp / "t.png")}));
    ASSERT_EQ(tablet.status, 0) << tablet.err;
    EXPECT_EQ(describePng(temp / "t.png").rfind("PNG 1024 768 ", 0), 0u);
}

TEST_F(ProgramTest, LifeCycleLinesFollowTheFixedOrder) {
    lftest::writeText(temp / "life.txt",
                      "at 3 app resign\n"
                      "at 4 app active\n"
                      "at 5 app background   # resigns first\n"
                      "at 7 app active       # enters the foreground first\n"
                      "at 8 app memory-warning\n");
    const ProgramRun result = run(headless({"--frames", "10", "--script", temp / "life.txt"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> expected{
        "app did-become-active",
        "notification UIApplicationDidBecomeActiveNotification",
        "app will-resign-active",
        "notification UIApplicationWillResignActiveNotification",
        "app did-become-active",
        "notification UIApplicationDidBecomeActiveNotification",
        "app will-resign-active",
        "notification UIApplicationWillResignActiveNotification",
        "app did-enter-background",
        "notification UIApplicationDidEnterBackgroundNotification",
        "app will-enter-foreground",
        "notification UIApplicationWillEnterForegroundNotification",
        "app did-become-active",
        "notification UIApplicationDidBecomeActiveNotification",
        "app did-receive-memory-warning",
        "notification UIApplicationDidReceiveMemoryWarningNotification",
        // the end of the frames closes the application
        "app will-resign-active",
        "notification UIApplicationWillResignActiveNotification",
        "app did-enter-background",
        "notification UIApplicationDidEnterBackgroundNotification",
        "app will-terminate",
        "notification UIApplicationWillTerminateNotification",
    };
    std::vector<std::string> seen;
    for (const std::string& event : events({"app", "notification"})) {
        if (event != "app did-finish-launching") seen.push_back(event);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ProgramTest, QuitClosesThroughBackgroundAtItsFrame) {
    lftest::writeText(temp / "quit.txt", "at 12 quit\n");
    const ProgramRun result = run(headless({"--frames", "600", "--script", temp / "quit.txt"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = readLines(journal());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"event\":\"end\""), std::string::npos);
    EXPECT_NE(lines.back().find("\"frames\":\"13\""), std::string::npos) << lines.back();
    const std::vector<std::string> seen = events({"app"});
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()),
              (std::vector<std::string>{"app will-resign-active", "app did-enter-background",
                                        "app will-terminate"}));
}

// The built-in settings name no featured-games server: the program asks nobody (no name is
// looked up) and journals once that the featured games are off.
TEST_F(ProgramTest, FeaturedGamesAreOffWithTheBuiltInSettings) {
    const ProgramRun result = run(headless({"--frames", "60"}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(events({"featured-games"}), std::vector<std::string>{"featured-games off"});
    EXPECT_EQ(result.out.find("CCHttpClient"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("CCHttpClient"), std::string::npos) << result.err;
}

// With --journal-memory each screen that settles in journals the program's live engine objects,
// cached textures and resident memory once, transitions skipped; without it nothing is journaled.
TEST_F(ProgramTest, MemoryFiguresAreJournaledOncePerSettledScreen) {
    lftest::writeText(temp / "play.txt", "at 120 tap 193 480\n");
    ASSERT_EQ(
        run(headless({"--frames", "200", "--seed", "3", "--journal-memory", "--script", temp / "play.txt"}))
            .status,
        0);
    std::vector<std::string> scenes;
    std::vector<long> objects;
    for (const std::string& line : readLines(journal())) {
        if (field(line, "event") != "memory") continue;
        scenes.push_back(field(line, "scene"));
        objects.push_back(std::atol(field(line, "objects").c_str()));
        EXPECT_GT(std::atol(field(line, "textures").c_str()), 0) << line;
        EXPECT_GT(std::atol(field(line, "rss-kib").c_str()), 10 * 1024) << line;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"SplashLayer", "MainMenuLayer", "GameLayer"}));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_GT(objects[0], 10);
    EXPECT_GT(objects[2], objects[0]);

    ASSERT_EQ(run(headless({"--frames", "60"})).status, 0);
    EXPECT_EQ(readText(journal()).find("\"memory\""), std::string::npos);
}

TEST_F(ProgramTest, InterruptAndTerminationSignalsTakeTheClosePathWhichSaves) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::system(("rm -rf '" + data() + "'").c_str());
        // Runs until the signal; the frame limit only bounds a run whose signal never comes.
        start(headless({"--frames", "1000000"}));
        const std::string save = data() + "/Documents/userdata.bin";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            shown = readText(journal()).find("first-frame") != std::string::npos;
            if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // On failing here the fixture's program is killed with its process group.
        ASSERT_TRUE(shown) << "no frame shown";
        ASSERT_FALSE(pathExists(save)) << "saved before the close";
        program.signal(signal);
        const ProgramRun result = finish();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(pathExists(save)) << "entering the background saves";
        const std::vector<std::string> seen = events({"app", "shell"});
        ASSERT_GE(seen.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(seen.end() - 5, seen.end()),
                  (std::vector<std::string>{"shell stop-signal", "app will-resign-active",
                                            "app did-enter-background", "app will-terminate", "shell end"}));
    }
}

TEST_F(ProgramTest, TheSameScriptGivesTheSameFrames) {
    lftest::writeText(temp / "play.txt",
                      "at 5 tap 300 200\n"
                      "at 9 touch down 1 500 300\n"
                      "at 12 touch move 1 520 310\n"
                      "at 14 touch up 1 520 310\n"
                      "at 30 screenshot " +
                          (temp / "a.png") + "\n");
    ASSERT_EQ(run(headless({"--frames", "31", "--seed", "7", "--script", temp / "play.txt"})).status, 0);
    const std::vector<unsigned char> first = lftest::readFile(temp / "a.png");
    ASSERT_FALSE(first.empty());
    std::rename((temp / "a.png").c_str(), (temp / "first.png").c_str());
    ASSERT_EQ(run(headless({"--frames", "31", "--seed", "7", "--script", temp / "play.txt"})).status, 0);
    EXPECT_EQ(lftest::readFile(temp / "a.png"), first);
}

TEST_F(ProgramTest, IncomingUrlsReachTheMessagingClientOnlyUnderItsScheme) {
    lftest::writeText(temp / "settings.plist",
                      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                      "<key>kWeChatAppID</key><string>wx1234</string></dict></plist>");
    lftest::writeText(temp / "urls.txt",
                      "at 2 open-url lanternfall://share-result\n"
                      "at 3 service messaging response -2 cancelled by user\n"
                      "at 4 open-url wx1234://platformId=wechat\n");
    const ProgramRun result = run(
        headless({"--frames", "8", "--settings", temp / "settings.plist", "--script", temp / "urls.txt"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> seen = events({"app", "messaging", "share"});
    const std::vector<std::string> wanted{"messaging register", "app open-url-ignored", "app open-url",
                                          "messaging handle-url", "share did-share-wechat"};
    std::vector<std::string> relevant;
    for (const std::string& event : seen) {
        if (event.rfind("messaging", 0) == 0 || event == "share did-share-wechat" ||
            event.find("open-url") != std::string::npos) {
            relevant.push_back(event);
        }
    }
    EXPECT_EQ(relevant, wanted);
    // Setting values never reach the journal.
    EXPECT_EQ(readText(journal()).find("wx1234"), std::string::npos);
    EXPECT_NE(readText(journal()).find("\"code\":\"-2\""), std::string::npos);
}

}  // namespace
