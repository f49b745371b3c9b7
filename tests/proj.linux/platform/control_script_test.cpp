/*
 * Follows script lines such as "at 30 tap 300 120" from text to effect. parseLine() turns one line
 * into an event or a reason for refusing it, parse() does this for a whole text, and runFrame()
 * hands a frame's events to a target or, for service events, to a registered verb. The tests of
 * single lines pass the fixture's own registry, while parse() uses the shared one, which a test
 * must fill and clear itself. The frame size that limits points is static as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ControlScript.h"

using razorbill::ControlScript;
using razorbill::ScriptArgs;
using razorbill::ScriptCommand;
using razorbill::ScriptEvent;
using razorbill::ScriptRegistry;
using razorbill::ScriptServiceVerb;

namespace {

// Records what the events ask for, one text a call.
class RecordingTarget : public razorbill::ScriptTarget {
public:
    // Kept in call order, so comparing the whole vector checks the order as well as the arguments.
    std::vector<std::string> calls;
    void tap(int x, int y) override { calls.push_back("tap " + std::to_string(x) + " " + std::to_string(y)); }
    void touch(const std::string& phase, int64_t id, int x, int y) override {
        calls.push_back("touch " + phase + " " + std::to_string(id) + " " + std::to_string(x) + " " +
                        std::to_string(y));
    }
    void key(const std::string& name) override { calls.push_back("key " + name); }
    void app(const std::string& event) override { calls.push_back("app " + event); }
    void alert(int tag, int button) override {
        calls.push_back("alert " + std::to_string(tag) + " " + std::to_string(button));
    }
    void openUrl(const std::string& url) override { calls.push_back("open-url " + url); }
    void screenshot(const std::string& file) override { calls.push_back("screenshot " + file); }
    void quit() override { calls.push_back("quit"); }
};

// Registers verbs of one and two words with different argument rules. Their callbacks write to
// serviceCalls, which keeps service events apart from the calls a target receives.
class ControlScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptServiceVerb failed;
        failed.run = [this](const ScriptArgs&) { serviceCalls.push_back("ads banner-failed"); };
        registry.add("ads banner-failed", failed);
        ScriptServiceVerb installed;
        installed.minArgs = 1;
        installed.maxArgs = 1;
        installed.run = [this](const ScriptArgs& args) { serviceCalls.push_back("installed " + args[0]); };
        registry.add("scheme-installed", installed);
        ScriptServiceVerb score;
        score.minArgs = 1;
        score.maxArgs = -1;
        // An empty text accepts the arguments, and any other text is the reason for refusing them.
        // Reading args[0] relies on the minimum of one argument set above.
        score.check = [](const ScriptArgs& args) -> std::string {
            return args[0] == "ok" || args[0] == "fail" ? "" : "expected ok or fail";
        };
        score.run = [this](const ScriptArgs& args) { serviceCalls.push_back("report " + args[0]); };
        registry.add("leaderboard report", score);
    }

    ScriptRegistry registry;
    // The callbacks capture this fixture and append here, so no copy of a verb may run after the
    // fixture is gone.
    std::vector<std::string> serviceCalls;
};

TEST_F(ControlScriptTest, GoodLinesParseToTheirEvents) {
    struct Case {
        const char* line;
        ScriptCommand command;
        uint64_t frame;
        std::string word;
        int64_t id;
        int x, y;
    };
    // Values an event does not use are expected to be zero or empty. An alert keeps its tag in id
    // and its button in x: "alert 1001 1" gives id 1001, x 1, y 0. Touch ids may be negative and
    // wider than 32 bits. A # after a blank starts a comment, but the one inside the address stays
    // part of it. For a service, word holds the verb's name without the argument "foo".
    const Case cases[] = {
        {"at 30 tap 300 120", ScriptCommand::Tap, 30, "", 0, 300, 120},
        {"  at 31 touch down 1 300 120   # comment", ScriptCommand::Touch, 31, "down", 1, 300, 120},
        {"at 0 touch cancel -9000000000 0 0", ScriptCommand::Touch, 0, "cancel", -9000000000LL, 0, 0},
        {"at 90 key back", ScriptCommand::Key, 90, "back", 0, 0, 0},
        {"at 95 app memory-warning", ScriptCommand::App, 95, "memory-warning", 0, 0, 0},
        {"at 96 alert 1001 1", ScriptCommand::Alert, 96, "", 1001, 1, 0},
        {"at 97 service ads banner-failed", ScriptCommand::Service, 97, "ads banner-failed", 0, 0, 0},
        {"at 98 service scheme-installed foo", ScriptCommand::Service, 98, "scheme-installed", 0, 0, 0},
        {"at 99 open-url lanternfall://share-result#x", ScriptCommand::OpenUrl, 99,
         "lanternfall://share-result#x", 0, 0, 0},
        {"at 120 screenshot shots/menu.png", ScriptCommand::Screenshot, 120, "shots/menu.png", 0, 0, 0},
        {"at 600 quit", ScriptCommand::Quit, 600, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptEvent event;
        // Starts as the opposite of what is expected, so a parseLine() that leaves it unset fails
        // the check.
        bool empty = true;
        std::string why;
        ASSERT_TRUE(ControlScript::parseLine(c.line, &event, &empty, &why, registry)) << why;
        EXPECT_FALSE(empty);
        EXPECT_EQ(event.command, c.command);
        EXPECT_EQ(event.frame, c.frame);
        EXPECT_EQ(event.word, c.word);
        EXPECT_EQ(event.id, c.id);
        EXPECT_EQ(event.x, c.x);
        EXPECT_EQ(event.y, c.y);
    }
}

TEST_F(ControlScriptTest, BlankAndCommentLinesAreEmpty) {
    // Such lines succeed, because they are not bad; the empty flag is what tells the caller that
    // there is no event to keep. The text behind the # is not parsed, so "# at 3 quit" asks for
    // nothing.
    for (const char* line : {"", "   ", "# at 3 quit", "\t# only a comment"}) {
        ScriptEvent event;
        bool empty = false;
        std::string why;
        EXPECT_TRUE(ControlScript::parseLine(line, &event, &empty, &why, registry)) << line;
        EXPECT_TRUE(empty) << line;
    }
}

TEST_F(ControlScriptTest, BadLinesAreRefusedWithAReason) {
    const char* cases[] = {
        "tap 3 4",                                // no "at"
        "at",                                     // no frame
        "at 5",                                   // no event
        "at -1 quit",                             // negative frame
        "at 1.5 quit",                            // not whole
        "at 99999999999999999999999 quit",        // too large
        "at 3 jump",                              // unknown event
        "at 3 tap 1",                             // too few
        "at 3 tap 1 2 3",                         // too many
        "at 3 tap -1 2",                          // negative point
        "at 3 tap x 2",                           // not a number
        "at 3 touch press 1 2 3",                 // unknown phase
        "at 3 touch down one 2 3",                // bad id
        "at 3 key home",                          // unknown key
        "at 3 app sleep",                         // unknown app event
        "at 3 alert 1001",                        // no button
        "at 3 alert x 1",                         // bad tag
        "at 3 service",                           // no service
        "at 3 service ads banner-loaded",         // unregistered verb
        "at 3 service ads",                       // incomplete
        "at 3 service scheme-installed",          // missing argument
        "at 3 service scheme-installed a b",      // too many
        "at 3 service leaderboard report maybe",  // refused by the verb's check
        "at 3 open-url nothing",                  // no scheme
        "at 3 open-url 1http://x",                // bad scheme
        "at 3 screenshot",                        // no file
        "at 3 quit now",                          // extra word
    };
    for (const char* line : cases) {
        ScriptEvent event;
        bool empty = true;
        std::string why;
        EXPECT_FALSE(ControlScript::parseLine(line, &event, &empty, &why, registry)) << line;
        // Only the presence of a reason is checked here, so its wording can change without
        // touching this table.
        EXPECT_FALSE(why.empty()) << line;
    }
}

// Points of taps and touches lie inside the frame the program draws.
TEST_F(ControlScriptTest, PointsLieInsideTheFrame) {
    // The size is an exclusive limit: with 1136 by 640 the last point is 1135 639, and both 1136 0
    // and 0 640 are refused.
    ControlScript::setFrameSize(1136, 640);
    struct Case {
        const char* line;
        bool good;
    };
    const Case cases[] = {
        {"at 3 tap 0 0", true},
        {"at 3 tap 1135 639", true},
        {"at 3 touch down 1 1135 639", true},
        {"at 3 tap 1136 0", false},
        {"at 3 tap 0 640", false},
        {"at 3 tap 8193 10", false},
        {"at 3 tap 99999 99999", false},
        {"at 3 touch move 1 5000 1", false},
        {"at 3 tap 99999999999999999999 1", false},
    };
    for (const Case& c : cases) {
        ScriptEvent event;
        bool empty = true;
        std::string why;
        EXPECT_EQ(ControlScript::parseLine(c.line, &event, &empty, &why, registry), c.good) << c.line;
        // The last case's number is too long for a 64-bit integer, so it need not be refused with
        // the frame message. Its long run of nines picks it out; "99999 99999" has only five in a
        // row and must still name the frame.
        if (!c.good && std::string(c.line).find("999999999999") == std::string::npos) {
            EXPECT_NE(why.find("outside the 1136x640 frame"), std::string::npos) << why;
        }
    }
    // The size is static and outlives this test; without this call the smaller limit would also
    // apply to the tests that run later.
    ControlScript::setFrameSize(8192, 8192);
}

// A damaged file's bytes never reach the terminal raw: what is not printable UTF-8 is \xNN.
TEST_F(ControlScriptTest, BadBytesOfALineAreShownEscaped) {
    ControlScript script;
    std::string error;
    // The length of 16 is passed because the text holds a zero byte, at which a plain C string
    // would end.
    ASSERT_FALSE(script.parse(std::string("at 1 \x1b[2J\xff\xc3\xa9\\\0x\n", 16), "d\x07.txt", &error));
    // The file name is escaped as well as the line. The bytes 1b, ff and 00 become escapes, the
    // backslash is doubled so that it cannot be mistaken for the start of one, and c3 a9 stays
    // because it is a valid two-byte character.
    EXPECT_EQ(error.rfind("d\\x07.txt:1: bad script line \"at 1 \\x1b[2J\\xff\xc3\xa9\\\\\\x00x\": ", 0), 0u)
        << error;
    // UTF-8 forbids both later groups: ed a0 80 would encode a surrogate, and c0 af is an overlong
    // form of the slash. Each of their bytes is therefore escaped, while e4 b8 ad passes
    // unchanged.
    EXPECT_EQ(razorbill::escapeForTerminal("\xe4\xb8\xad \xed\xa0\x80 \xc0\xaf"),
              "\xe4\xb8\xad \\xed\\xa0\\x80 \\xc0\\xaf");
}

TEST_F(ControlScriptTest, AFileWithABadLineNamesFileLineAndText) {
    ControlScript script;
    std::string error;
    ASSERT_FALSE(script.parse("at 1 tap 2 3\n# fine\nat 2 fly away\n", "demo.txt", &error));
    // Comment lines count too, so the bad line is number 3.
    EXPECT_EQ(error.rfind("demo.txt:3: bad script line \"at 2 fly away\": ", 0), 0u) << error;
    EXPECT_TRUE(script.events().empty());
}

TEST_F(ControlScriptTest, FramesRunTheirEventsInFileOrder) {
    // The shared registry holds the verbs parse() looks up.
    ScriptRegistry::shared().add("ads banner-failed", *registry.find({"ads", "banner-failed"}, nullptr));
    ControlScript script;
    std::string error;
    ASSERT_TRUE(script.parse(
        "at 5 quit\nat 2 tap 1 2\nat 5 key back\nat 2 service ads banner-failed\nat 2 app resign\n", "s",
        &error))
        << error;
    RecordingTarget target;
    // The text need not be sorted by frame. No event is set for frame 0, so nothing runs yet.
    script.runFrame(0, target);
    EXPECT_TRUE(target.calls.empty());
    script.runFrame(2, target);
    // Events of one frame keep their order in the text, even though a line for frame 5 stands
    // between them. The service event goes to its verb and leaves no trace in the target.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"tap 1 2", "app resign"}));
    EXPECT_EQ(serviceCalls, (std::vector<std::string>{"ads banner-failed"}));
    // Only events that have not run yet are looked at: the quit waits for frame 5, the tap ran in
    // frame 2.
    EXPECT_TRUE(script.hasPending([](const ScriptEvent& e) { return e.command == ScriptCommand::Quit; }));
    EXPECT_FALSE(script.hasPending([](const ScriptEvent& e) { return e.command == ScriptCommand::Tap; }));
    script.runFrame(5, target);
    // A quit does not cut its frame short; the key that follows it in the text is still delivered.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"tap 1 2", "app resign", "quit", "key back"}));
    // The copied verb captures this fixture, so left in the shared registry it would point to a
    // destroyed object.
    ScriptRegistry::shared().clear();
}

TEST_F(ControlScriptTest, TwoWordNamesWinOverOneWordNames) {
    ScriptServiceVerb any;
    any.minArgs = 0;
    any.maxArgs = -1;
    any.run = [this](const ScriptArgs& args) {
        serviceCalls.push_back("ads any " + std::to_string(args.size()));
    };
    registry.add("ads", any);
    size_t words = 0;
    // Both "ads" and "ads banner-failed" fit, and the longer name wins. The count says how many
    // leading words form the name: 2 here, but 1 for "ads other x", which leaves two words as
    // arguments.
    const ScriptServiceVerb* found = registry.find({"ads", "banner-failed"}, &words);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(words, 2u);
    found = registry.find({"ads", "other", "x"}, &words);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(words, 1u);
    EXPECT_EQ(registry.find({"mail"}, &words), nullptr);
}

}  // namespace
