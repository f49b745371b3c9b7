// The real program, run headless as a player's machine would run it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/screenshot_compare.h"
#include "support/temp_files.h"

namespace {

using lftest::kProgramDeadlineSeconds;
using lftest::ProgramRun;
using lftest::readText;

bool pathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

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

// An X server of the test's own: Xvfb on a free display, ended with the object (or the test
// process).
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number of its display once it accepts connections.
        std::string number;
        char ch = 0;
        while (pid_ > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number.push_back(ch);
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Empty when Xvfb did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class ProgramTest : public lftest::ProgramFixture {
protected:
    ProgramTest() : ProgramFixture("lf_program") {}

    // Starts the program with the given arguments after the launcher's words (env -u ...).
    void start(const std::vector<std::string>& args) { startProgram(launcher, args); }
    ProgramRun finish() { return finishProgram(); }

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

    // Words run before the program, e.g. {"/usr/bin/env", "-u", "DISPLAY"}.
    std::vector<std::string> launcher;
};

TEST_F(ProgramTest, HelpListsEveryFlag) {
    const ProgramRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* flag :
         {"--help", "--version", "--headless", "--fixed-dt", "--frames", "--seed", "--size", "--device",
          "--lang", "--data-dir", "--resources", "--settings", "--script", "--screenshot-at"}) {
        EXPECT_NE(result.out.find(flag), std::string::npos) << flag;
    }
    // and the keys that play
    for (const char* key : {"Escape", "Left, A or Z", "Right, L or M", "Space or Enter"})
        EXPECT_NE(result.out.find(key), std::string::npos) << key;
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
    auto settings = [&](const std::string& name, const std::string& body) {
        lftest::writeText(temp / name,
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>");
        return temp / name;
    };
    const std::string services = "<key>Services</key><dict><key>ads</key><dict>";
    lftest::writeText(temp / "set.txt", "at 5 service waps set Conect ok\n");
    lftest::writeText(temp / "far.txt", "at 5 tap 99999 99999\n");
    lftest::writeText(temp / "edge.txt", "at 5 tap 1136 10\n");
    lftest::writeText(temp / "wide.txt", "at 5 tap 8193 10\n");
    lftest::writeText(temp / "garbage.txt", "at 5 \x1b[2J\xff\xfe\x01\n");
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
        // the settings the program reads have one kind of value each; services read only known names
        {{"--settings", settings("host.plist", "<key>kFeaturedGamesHost</key><integer>5</integer>")},
         temp / "host.plist: kFeaturedGamesHost: expected a string naming a host"},
        {{"--settings",
          settings("delay.plist", services + "<key>LoadDelay</key><string>fast</string></dict></dict>")},
         temp / "delay.plist: Services.ads.LoadDelay: expected a number from 0 to 3600, found a string"},
        {{"--settings",
          settings("misspelt.plist", services + "<key>BanerError</key><string>x</string></dict></dict>")},
         temp / "misspelt.plist: Services.ads.BanerError: no stand-in service reads"},
        {{"--settings", settings("data.plist", "<key>kAppID</key><data>AAEC</data>")},
         temp / "data.plist: kAppID: expected a string, found data"},
        // keys come only from the settings: one emptied stops the start
        {{"--settings", settings("nokey.plist", "<key>gameSaveCipherKey</key><string></string>")},
         temp / "nokey.plist: gameSaveCipherKey: expected a non-empty string (a key the program cannot start "
                "without), found an empty string"},
        // script lines: names and points are checked, bad bytes shown escaped
        {{"--script", temp / "set.txt"}, "\"Conect\" is not an answer of waps"},
        {{"--script", temp / "far.txt"}, "the point 99999 99999 is outside the 1136x640 frame"},
        {{"--script", temp / "edge.txt"}, "the point 1136 10 is outside the 1136x640 frame"},
        {{"--size", "8192x100", "--script", temp / "wide.txt"},
         "the point 8193 10 is outside the 8192x100 frame"},
        {{"--script", temp / "garbage.txt"}, "bad script line \"at 5 \\x1b[2J\\xff\\xfe\\x01\""},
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
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "raw control bytes reached the terminal";
        EXPECT_TRUE(result.out.empty());
        EXPECT_FALSE(pathExists(data())) << "the data folder was made";
        EXPECT_FALSE(pathExists(temp / "home")) << "the home folder was written";
    }
    // Without --data-dir the services' files would go to the home's folders; a script refused
    // after the services were installed writes nothing there either.
    for (const char* script : {"bad-script.txt", "set.txt", "far.txt"}) {
        SCOPED_TRACE(script);
        const ProgramRun result = run({"--headless", "--fixed-dt", "--script", temp / script});
        EXPECT_EQ(result.status, 2);
        EXPECT_FALSE(pathExists(temp / "home")) << "the home folder was written";
    }
    // A command-line fault points to the usage in one more line instead of printing it.
    const ProgramRun bogus = run(headless({"--bogus"}));
    EXPECT_EQ(bogus.err.substr(bogus.err.find('\n') + 1), "see lanternfall --help\n") << bogus.err;
}

// The back key on the menu ends the director, and with it the program through the close path
// (the game saves), in a window as headless. In a window the hidden window's focus loss used
// to wake a new director that ran on at four frames a second for good.
TEST_F(ProgramTest, TheBackKeyOnTheMenuEndsTheProgramThroughTheClosePath) {
    lftest::writeText(temp / "back.txt", "at 150 key back   # the menu\n");
    XServer xserver;
    ASSERT_FALSE(xserver.display().empty()) << "Xvfb did not start";
    struct Case {
        const char* name;
        std::vector<std::string> launcher;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"window",
         {"/usr/bin/env", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + xserver.display(),
          "SDL_VIDEO_X11_FORCE_EGL=1"},
         {"--fixed-dt", "--data-dir", data()}},
        {"headless", {}, headless({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + data() + "'").c_str());
        launcher = c.launcher;
        std::vector<std::string> args = c.args;
        // The frame limit only bounds a run whose back key never ends it.
        args.insert(args.end(), {"--frames", "100000", "--script", temp / "back.txt"});
        start(args);
        // Far less than the frame limit takes, even in real time at four frames a second.
        const int status = program.wait(kProgramDeadlineSeconds);
        ASSERT_EQ(status, 0) << readText(temp / "stderr");
        EXPECT_TRUE(pathExists(data() + "/Documents/userdata.bin")) << "the menu's back key saves";
        const std::vector<std::string> seen = events({"app", "shell"});
        ASSERT_GE(seen.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(seen.end() - 5, seen.end()),
                  (std::vector<std::string>{"shell director-ended", "app will-resign-active",
                                            "app did-enter-background", "app will-terminate", "shell end"}));
        const std::vector<std::string> lines = readLines(journal());
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("\"frame\":150,"), std::string::npos) << lines.back();
    }
}

// A program that cannot show anything says why in one line and ends with 1 before it writes
// anything: no video driver, no display at all where SDL would fall back to drawing
// offscreen, unseen, or a driver that makes no OpenGL ES 2.0 context (Mesa told to offer
// only 1.0).
TEST_F(ProgramTest, AWindowThatCannotBeOpenedEndsTheProgramBeforeItWrites) {
    struct Case {
        const char* name;
        std::vector<std::string> launcher;
        std::string reason;  // in the first line
        bool hint;           // "use --headless" follows
        std::vector<std::string> args;
        bool engineLog;  // the engine logs the context it could not make on stdout
    };
    const Case cases[] = {
        {"no such driver", {"/usr/bin/env", "SDL_VIDEODRIVER=nosuchdriver"}, "nosuchdriver", true, {}, false},
        {"no display",
         {"/usr/bin/env", "-u", "SDL_VIDEODRIVER", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"},
         "no display",
         true,
         {},
         false},
        {"no GL context",
         {"/usr/bin/env", "MESA_GLES_VERSION_OVERRIDE=1.0"},
         "no OpenGL ES 2.0 context",
         false,
         {"--headless"},
         true},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& more :
             {std::vector<std::string>{"--frames", "5"}, std::vector<std::string>{}}) {
            SCOPED_TRACE(std::string(c.name) + (more.empty() ? "" : " --frames 5"));
            launcher = c.launcher;
            std::vector<std::string> args{"--fixed-dt", "--data-dir", data()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.insert(args.end(), more.begin(), more.end());
            const ProgramRun result = run(args);
            EXPECT_EQ(result.status, 1);
            const std::string first = result.err.substr(0, result.err.find('\n'));
            EXPECT_EQ(first.rfind("lanternfall: cannot open the window: ", 0), 0u) << result.err;
            EXPECT_NE(first.find(c.reason), std::string::npos) << first;
            EXPECT_EQ(result.err.find("use --headless") != std::string::npos, c.hint) << result.err;
            if (!c.engineLog) {
                EXPECT_TRUE(result.out.empty()) << result.out;
            }
            EXPECT_FALSE(pathExists(data())) << "the data folder was made";
        }
    }
    // Asked for, headless wins over a driver named in the environment.
    launcher = {"/usr/bin/env", "SDL_VIDEODRIVER=nosuchdriver"};
    EXPECT_EQ(run(headless({"--frames", "2"})).status, 0);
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

// On the virtual clock each frame waits for the answers other threads work out. A worker that
// never answers (an HTTP request to a server that takes the connection and never replies)
// ends the run with the reason, journaled, instead of silently costing 10 s a frame.
TEST_F(ProgramTest, AWorkerThatNeverAnswersEndsAFixedStepRunWithTheReason) {
    // Listening, never accepting: the connection is made and the request waits for ever.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    lftest::writeText(temp / "settings.plist",
                      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>kOnlineConfigUrl</key>"
                      "<string>http://127.0.0.1:" +
                          std::to_string(ntohs(address.sin_port)) + "/config.plist</string></dict></plist>");
    const ProgramRun result = run(headless({"--frames", "100000", "--settings", temp / "settings.plist"}));
    ::close(silent);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find("lanternfall: Shell::beforeFrame(): 1 piece(s) of work for the main thread still "
                        "under way after 10 s"),
        std::string::npos)
        << result.err;
    const std::vector<std::string> shell = events({"shell"});
    ASSERT_GE(shell.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(shell.end() - 2, shell.end()),
              (std::vector<std::string>{"shell worker-wait-timeout", "shell end"}));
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

// A square window shows the landscape game letterboxed in a 4:3 frame across its middle, as the
// phone's frame: bars of the clear colour above and below, the menu's banner at the picture's
// foot below the title, and a tap on the play button in the picture starts the game.
TEST_F(ProgramTest, ASquareWindowShowsTheGameLetterboxedAndTapsLandInIt) {
    lftest::writeText(temp / "square.txt", "at 120 screenshot " + (temp / "menu.png") +
                                               "\n"
                                               "at 130 tap 125 533   # the play button, inside the picture\n"
                                               "at 200 quit\n");
    const ProgramRun result =
        run(headless({"--size", "800x800", "--lang", "en", "--seed", "1", "--script", temp / "square.txt"}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(readText(data() + "/journal.jsonl").find("\"screen\":\"GameLayer\""), std::string::npos)
        << "the tap did not reach the play button";
    lftest::RgbaImage menu;
    std::string error;
    ASSERT_TRUE(lftest::readPng(temp / "menu.png", &menu, &error)) << error;
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 800);
    auto rowIsBlack = [&](int y) {
        for (int x = 0; x < menu.width; ++x) {
            const unsigned char* p = &menu.pixels[(static_cast<size_t>(y) * menu.width + x) * 4];
            if (p[0] > 8 || p[1] > 8 || p[2] > 8) return false;
        }
        return true;
    };
    // The 800x533 picture of a 480x320 design at the middle of the 800x600 frame: 133 rows of bar
    // above and below.
    for (int y : {0, 66, 132, 668, 733, 799}) EXPECT_TRUE(rowIsBlack(y)) << "row " << y;
    for (int y : {135, 400, 665}) EXPECT_FALSE(rowIsBlack(y)) << "row " << y;
}

}  // namespace
