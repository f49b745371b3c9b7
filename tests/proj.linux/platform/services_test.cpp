#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RZKit/RZSupport/RZSettings.h"
#include "platform/AlertService.h"
#include "platform/AudioSessionService.h"
#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/MessagingClient.h"
#include "platform/ServiceSlot.h"
#include "platform/StandInAlertService.h"
#include "platform/StandInUrlService.h"
#include "platform/UrlService.h"
#include "platform/UserDefaults.h"
#include "platform/ViewModel.h"
#include "support/pipe_rescue.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace razorbill;

using namespace std::string_literals;

namespace {

// The path is put in single quotes for the shell, so it must not contain one itself. With -p,
// missing parents are made and an existing folder is no error.
void makeFolder(const std::string& path) { std::system(("mkdir -p '" + path + "'").c_str()); }

// Reads the file anew on each call, so a test sees what has reached the disk by then. A file that
// cannot be opened gives an empty list, which the size checks in the tests catch.
std::vector<std::string> journalLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A journal in a fresh folder and a headless configuration for every test.
class ServiceTest : public ::testing::Test {
protected:
    // The configuration, queue and script are shared by the whole process, so whatever an earlier
    // test left there is dropped first. The frame number is fixed at 7 to make journal lines
    // predictable.
    void SetUp() override {
        Configuration::shared().reset();
        Configuration::shared().setHeadless(true);
        MainQueue::clear();
        ControlScript::shared().clear();
        ASSERT_TRUE(Journal::open(temp / "journal.jsonl"));
        Journal::setFrame(7);
    }
    // Clearing the queue matters because queued closures may hold references to locals of the test
    // that has just returned; run later, they would touch dead variables.
    void TearDown() override {
        Journal::close();
        MainQueue::clear();
        Configuration::shared().reset();
        lftest::resetSettings();
    }
    std::vector<std::string> lines() { return journalLines(temp / "journal.jsonl"); }

    // As a member it exists before SetUp() opens the journal in it and goes only after TearDown()
    // has closed the journal.
    lftest::TempFolder temp{"lf_services"};
};

TEST_F(ServiceTest, JournalLinesAreJsonObjectsWithFrameServiceAndEvent) {
    // The caller's "frame" field is dropped, so it cannot contradict the real frame number. The
    // quote and the newline are escaped, which keeps one record on one line, as journalLines()
    // needs.
    Journal::write("url", "open", {{"url", "https://a.example/\"q\"\n"}, {"frame", "ignored"}});
    const std::vector<std::string> written = lines();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(
        written[0],
        "{\"frame\":7,\"service\":\"url\",\"event\":\"open\",\"url\":\"https://a.example/\\\"q\\\"\\n\"}");
}

TEST_F(ServiceTest, UrlAllowListOpensOnlyWebAndMail) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"http://example.org/x", true},
        {"HTTPS://example.org", true},
        {"mailto:someone@example.org", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"weixin://app", false},
        {"mailto:", false},
        {"https://a.example/ b", false},
        {"https://a.example/\nx", false},
        {"", false},
        {"ftp://example.org", false},
        {"//example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlService::isOpenable(c.url), c.openable) << c.url;
    // The scheme comes back in lower case, and text without a colon has none.
    EXPECT_EQ(UrlService::schemeOf("WeiXin://x"), "weixin");
    EXPECT_EQ(UrlService::schemeOf("no scheme"), "");
}

TEST_F(ServiceTest, CanOpenUrlKnowsInstalledSchemes) {
    StandInUrlService urls;
    EXPECT_TRUE(urls.canOpenUrl("https://example.org"));
    EXPECT_FALSE(urls.canOpenUrl("weixin://x"));
    // Marked in mixed case and asked for in lower case: the two must still match.
    Configuration::shared().markSchemeInstalled("WeiXin");
    EXPECT_TRUE(urls.canOpenUrl("weixin://x"));
    EXPECT_FALSE(urls.openUrl("weixin://x"));  // probing is not opening
    EXPECT_TRUE(urls.openUrl("https://example.org/app"));
    const std::vector<std::string> written = lines();
    // Three probes and two open calls leave two lines, so canOpenUrl() writes nothing to the
    // journal.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].find("\"event\":\"refused\""), std::string::npos);
    EXPECT_NE(written[1].find("\"event\":\"open\",\"url\":\"https://example.org/app\""), std::string::npos);
}

// The store's addresses open as the game's store web page on the configured host: the
// identifier is all that is kept of them, so no address reaches the desktop unchecked.
TEST_F(ServiceTest, StoreAddressesOpenAsTheStoreWebPage) {
    struct Case {
        const char* url;
        const char* opened;  // null: refused
    };
    // The identifier may stand in an "id=" query field or in a path part such as "id42", and must
    // be digits alone. The fragment "#x" is cut off, "1%2F2" is not decoded but refused, and so is
    // a number of 21 digits.
    const Case cases[] = {
        {"itms-apps://store.example/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?type=Purple+Software&id=42",
         "https://apps.example/app/id42?mt=8"},
        {"itms-apps://store.example/app/id42", "https://apps.example/app/id42?mt=8"},
        {"ITMS-APPS://second.example/WebObjects/MZStore.woa/wa/viewSoftware?id=7#x",
         "https://apps.example/app/id7?mt=8"},
        {"itms-apps://store.example/app/lanternfall/id123456789?mt=8",
         "https://apps.example/app/id123456789?mt=8"},
        {"itms-apps://id99/app", nullptr},  // a host is no identifier
        {"itms-apps://store.example/app/idAPP_ID", nullptr},
        {"itms-apps://store.example/app?id=", nullptr},
        {"itms-apps://store.example/app?id=1%2F2", nullptr},
        {"itms-apps://store.example/app?id=123456789012345678901", nullptr},
        {"itms-apps://store.example/app id42", nullptr},
        {"itms://store.example/app/id42", nullptr},
        {"file:///app/id42", nullptr},
    };
    RZSettings::setStringForKey("kAppStoreWebHost", "apps.example");
    StandInUrlService urls;
    for (const Case& c : cases) {
        // Opening the journal again starts an empty file at the same path, so lines() holds only
        // what this one address caused.
        ASSERT_TRUE(Journal::open(temp / "journal.jsonl"));
        EXPECT_EQ(urls.openUrl(c.url), c.opened != nullptr) << c.url;
        const std::vector<std::string> written = lines();
        ASSERT_EQ(written.size(), 1u) << c.url;
        // The closing quote and brace are part of the expected text, so nothing may follow the
        // address or the scheme in the line.
        const std::string expected =
            c.opened ? std::string("\"event\":\"open\",\"url\":\"") + c.opened + "\"}"
                     : "\"event\":\"refused\",\"scheme\":\"" + UrlService::schemeOf(c.url) + "\"}";
        EXPECT_NE(written[0].find(expected), std::string::npos) << c.url << " wrote " << written[0];
    }
    // Without a web host the store's addresses go nowhere.
    RZSettings::setStringForKey("kAppStoreWebHost", "");
    EXPECT_FALSE(urls.openUrl("itms-apps://store.example/app/id42"));
}

TEST_F(ServiceTest, HeadlessAlertWithoutAScriptedPressIsCancelledNextFrame) {
    StandInAlertService alerts;
    std::vector<int> pressed;
    AlertRequest request;
    request.tag = 1001;
    request.title = "Rate";
    request.cancelButton = "Later";
    request.otherButtons = {"Rate now"};
    // The handler keeps a reference to the local list, so the queue has to be drained or cleared
    // before that list is gone.
    alerts.show(request, [&](int button) { pressed.push_back(button); });
    EXPECT_TRUE(pressed.empty());  // never inside the call
    EXPECT_TRUE(alerts.isOpen(1001));
    MainQueue::drain();
    // Button 0 is the cancel button; the other buttons count from 1.
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_FALSE(alerts.isOpen(1001));
}

TEST_F(ServiceTest, ScriptedAlertWaitsForItsPress) {
    std::string error;
    // A script line naming tag 1002 is enough to hold the alert open through a drain, where the
    // unscripted alert of the previous test was cancelled. The press itself is then made by hand.
    ASSERT_TRUE(ControlScript::shared().parse("at 9 alert 1002 1\n", "s", &error)) << error;
    StandInAlertService alerts;
    std::vector<int> pressed;
    AlertRequest request;
    request.tag = 1002;
    request.cancelButton = "No";
    request.otherButtons = {"Yes"};
    alerts.show(request, [&](int button) { pressed.push_back(button); });
    MainQueue::drain();
    EXPECT_TRUE(pressed.empty());
    // With one other button the valid numbers are 0 and 1, so 2 is refused, and a refused press
    // leaves the alert open for the real one.
    EXPECT_FALSE(alerts.press(1002, 2));  // no such button
    EXPECT_FALSE(alerts.press(77, 0));    // no such alert
    // The press is accepted at once, but its handler waits for the next drain, just as a
    // cancellation does.
    EXPECT_TRUE(alerts.press(1002, 1));
    EXPECT_TRUE(pressed.empty());
    MainQueue::drain();
    EXPECT_EQ(pressed, std::vector<int>{1});
    ControlScript::shared().clear();
}

TEST_F(ServiceTest, ASecondPresentIsRefusedAndJournaled) {
    ViewController root("root");
    auto share = std::make_shared<ViewController>("share");
    auto store = std::make_shared<ViewController>("store");
    int completions = 0;
    EXPECT_TRUE(root.presentViewController(share, true, [&]() { ++completions; }));
    // The refused call must also drop its completion: after the drain the counter stands at 1, not
    // 2.
    EXPECT_FALSE(root.presentViewController(store, true, [&]() { ++completions; }));
    EXPECT_EQ(root.presentedViewController(), share.get());
    EXPECT_EQ(completions, 0);
    MainQueue::drain();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(root.dismissViewController(false));
    EXPECT_FALSE(root.dismissViewController(false));
    EXPECT_TRUE(root.presentViewController(store, false));
    const std::vector<std::string> written = lines();
    // Five calls leave four lines. The refusal is at index 1, directly after the line of the first
    // present.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_NE(written[1].find("present-refused"), std::string::npos);
}

TEST_F(ServiceTest, MainQueueRunsPostsFromOtherThreadsOnTheDrainingThread) {
    std::vector<int> order;
    std::thread worker([&]() {
        // The number is captured by value because the loop variable changes and is gone before the
        // closures run.
        for (int i = 0; i < 3; ++i) MainQueue::post([&order, i]() { order.push_back(i); });
    });
    // Joining first makes the order certain: the worker's three posts are queued ahead of the one
    // below.
    worker.join();
    MainQueue::post([&]() { MainQueue::post([&order]() { order.push_back(99); }); });
    // The count is 4: three numbers and the outer closure. The inner closure, posted during this
    // drain, is left for the next one, so a closure that posts itself again cannot keep a drain
    // going for ever.
    EXPECT_EQ(MainQueue::drain(), 4u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(MainQueue::drain(), 1u);  // posted while draining: the next frame
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 99}));
}

TEST_F(ServiceTest, UserDefaultsSurviveAReloadAndAreWrittenWhole) {
    // The Preferences folder does not exist yet, so storing the first value has to create it.
    const std::string file = temp / "Preferences/org.test.plist";
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.reset();
        defaults.setFile(file);
        defaults.setString("RZShareKitLastSharePlatform", "3");
        defaults.setInteger("count", 42);
        defaults.setBool("music", true);
    }
    // Forgetting the values in memory forces the reads below to come from the file.
    UserDefaults::standard().reset();
    UserDefaults::standard().setFile(file);
    EXPECT_EQ(UserDefaults::standard().stringForKey("RZShareKitLastSharePlatform"), "3");
    EXPECT_EQ(UserDefaults::standard().integerForKey("count"), 42);
    EXPECT_TRUE(UserDefaults::standard().boolForKey("music"));
    // No bytes may be left under the temporary name once the values are stored.
    EXPECT_FALSE(lftest::readFile(file + ".tmp").size());
    // An independent reader sees a property list.
    const std::string command =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "sys.exit(0 if d['count']==42 and d['music'] is True else 1)\" '" +
        file + "'";
    // The "is True" test would reject a stored integer 1, so the flag must be written as a real
    // boolean. The exit status is 0 only if both values match.
    EXPECT_EQ(std::system(command.c_str()), 0);
    UserDefaults::standard().reset();
}

// A preferences file with a zero byte in a text (it once aborted the program) is refused with
// its reason; the defaults start empty and are written anew.
TEST_F(ServiceTest, UserDefaultsRefuseAFileWithAZeroInAText) {
    const std::string file = temp / "zero.plist";
    // The s suffix keeps the whole text including the zero byte; a plain literal would be cut off
    // after "a".
    lftest::writeText(file, "<plist><dict><key>name</key><string>a\0b</string></dict></plist>"s);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.reset();
    testing::internal::CaptureStdout();
    defaults.setFile(file);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("UserDefaults::load(): " + file + ": XML property list damaged: line 1: "),
              std::string::npos)
        << log;
    EXPECT_FALSE(defaults.hasKey("name"));
    defaults.setString("name", "b");
    // Without this reset the check below could be answered from memory instead of from the
    // rewritten file.
    defaults.reset();
    defaults.setFile(file);
    EXPECT_EQ(defaults.stringForKey("name"), "b");
    defaults.reset();
}

// The preferences file is read only when it is a regular file of ours: a pipe or a link in
// its place reads as empty at once; writes go through a new temporary file, never through a
// link planted at a fixed name.
TEST_F(ServiceTest, UserDefaultsNeitherWaitOnPipesNorWriteThroughLinks) {
    makeFolder(temp / "Preferences");
    const std::string file = temp / "Preferences/org.test.plist";
    lftest::writeText(temp / "victim", "keep");
    // A writer that opened the fixed ".tmp" name would follow this link and overwrite the victim
    // file.
    ASSERT_EQ(symlink((temp / "victim").c_str(), (file + ".tmp").c_str()), 0);
    ASSERT_TRUE(lftest::makePipe(file));
    UserDefaults& defaults = UserDefaults::standard();
    defaults.reset();
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open in
    // setFile() would hang here.
    EXPECT_TRUE(lftest::returnsWithoutWaitingOnPipe(file, [&] { defaults.setFile(file); }));
    EXPECT_FALSE(defaults.hasKey("count"));
    defaults.setInteger("count", 42);
    EXPECT_EQ(lftest::readFile(temp / "victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    struct stat info;
    // lstat does not follow links, so a regular file here means the pipe itself was replaced
    // rather than written into.
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));

    // The name has to be free first, because symlink fails when its target name exists.
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(symlink((temp / "victim").c_str(), file.c_str()), 0);
    defaults.reset();
    defaults.setFile(file);
    EXPECT_FALSE(defaults.hasKey("count"));
    defaults.reset();
}

// Earlier runs' journals move one place older, up to three; links at any of the names are
// moved, never written through.
TEST_F(ServiceTest, JournalKeepsTheLastRunsAndNeverWritesThroughALink) {
    // The journal opened by SetUp() is closed so that the runs below use only their own path.
    Journal::close();
    const std::string path = temp / "runs/journal.jsonl";
    makeFolder(temp / "runs");
    // The age goes before the extension of the last path part. The dot in the folder name "a.b" is
    // no extension, so there the age is simply appended.
    EXPECT_EQ(Journal::rotatedPath(path, 2), temp / "runs/journal.2.jsonl");
    EXPECT_EQ(Journal::rotatedPath(temp / "a.b/journal", 1), temp / "a.b/journal.1");
    lftest::writeText(temp / "victim", "keep");
    ASSERT_EQ(symlink((temp / "victim").c_str(), path.c_str()), 0);
    // The first open moves the planted link to age 1, and each later open moves it one further
    // until the fourth drops it. The fifth drops run 1, leaving runs 5, 4, 3 and 2 at ages 0 to 3.
    for (int run = 1; run <= 5; ++run) {
        ASSERT_TRUE(Journal::open(path));
        Journal::write("run", std::to_string(run));
        Journal::close();
    }
    EXPECT_EQ(lftest::readFile(temp / "victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    // Age 0 is the path itself. At age 3 the expected event is 5 - 3 = 2, the oldest run still
    // kept.
    for (int age = 0; age <= 3; ++age) {
        const std::vector<std::string> written = journalLines(Journal::rotatedPath(path, age));
        ASSERT_EQ(written.size(), 1u) << age;
        EXPECT_NE(written[0].find("\"event\":\"" + std::to_string(5 - age) + "\""), std::string::npos) << age;
    }
    struct stat info;
    // lstat would find even a dangling link, so its failure shows that nothing at all lies at age
    // 4.
    EXPECT_NE(lstat(Journal::rotatedPath(path, 4).c_str(), &info), 0);
}

// A journal that stops taking lines is closed with one notice; the caller goes on.
TEST_F(ServiceTest, AJournalThatCannotBeWrittenIsSaidOnce) {
    Journal::close();
    ASSERT_TRUE(Journal::open(temp / "full.jsonl"));
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with EFBIG instead, the error named in the expected notice.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges.
    struct rlimit small = before;
    // Room for a few lines (and for the notice in the captured error output).
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    // The text fields alone come to 30 * 60 = 1800 bytes, so the limit of 1000 is passed well
    // before the loop ends and the remaining writes meet a closed journal.
    for (int i = 0; i < 30; ++i) Journal::write("line", std::to_string(i), {{"text", std::string(60, 'x')}});
    const std::string said = testing::internal::GetCapturedStderr();
    // The limit holds for every file the process writes, so it is lifted before the checks, which
    // may have output of their own.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    // Comparing the whole captured text, not a part of it, is what proves the notice came once.
    EXPECT_EQ(said, "lanternfall: " + (temp / "full.jsonl") +
                        ": cannot write the journal: " + std::strerror(EFBIG) + "; playing on without it\n");
    EXPECT_FALSE(Journal::isOpen());
}

// A slot holds only what was installed: the program's wiring installs every stand-in, and a
// service asked for before (or after the services ended) stops the program naming it.
TEST(ServiceSlotDeathTest, AServiceWithNoneInstalledStopsTheProgramNamingIt) {
    // In this style the child process runs the test binary again from the start instead of
    // continuing from a fork, so the emptying of the slots below is repeated in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AlertService::install(nullptr);
    UrlService::install(nullptr);
    MessagingClient::install(nullptr);
    AudioSessionService::install(nullptr);
    struct Case {
        std::function<void()> ask;
        const char* said;
    };
    // The expected texts are regular expressions, hence the escaped parentheses.
    const Case cases[] = {
        {[] { AlertService::shared(); }, "AlertService::shared\\(\\): no alert service installed"},
        {[] { UrlService::shared(); }, "UrlService::shared\\(\\): no URL service installed"},
        {[] { MessagingClient::shared(); }, "MessagingClient::shared\\(\\): no messaging client installed"},
        {[] { AudioSessionService::shared(); },
         "AudioSessionService::shared\\(\\): no audio session installed"},
    };
    // The call ends only the child process, so the loop goes on to the next service.
    for (const Case& c : cases) EXPECT_DEATH(c.ask(), c.said);
}

// The program's parts end the installed services together, the last installed first, once.
TEST(ServiceSlotTest, InstalledServicesEndLastInstalledFirst) {
    // Declared before anything is installed because the services write into it from their
    // destructors; it must outlive them.
    std::vector<std::string> ended;
    // Writes its label to the log when destroyed, which turns the order of destruction into
    // something the test can compare.
    struct Recorded {
        Recorded(std::vector<std::string>* log, std::string label) : log_(log), label_(std::move(label)) {}
        ~Recorded() { log_->push_back(label_); }
        std::vector<std::string>* log_;
        std::string label_;
    };
    // A slot belongs to a type, so two distinct types are needed to fill two slots.
    struct First : Recorded {
        using Recorded::Recorded;
    };
    struct Second : Recorded {
        using Recorded::Recorded;
    };
    ServiceSlot<First>::install(std::make_unique<First>(&ended, "first"));
    ServiceSlot<Second>::install(std::make_unique<Second>(&ended, "second"));
    // Installed again: the one it replaces ends at once, and the slot is now the last.
    ServiceSlot<First>::install(std::make_unique<First>(&ended, "first again"));
    EXPECT_EQ(ended, std::vector<std::string>{"first"});
    // The slots now stand in the order Second, First, so "first again" ends before "second".
    uninstallServices();
    EXPECT_EQ(ended, (std::vector<std::string>{"first", "first again", "second"}));
    EXPECT_EQ(ServiceSlot<First>::get(), nullptr);
    EXPECT_EQ(ServiceSlot<Second>::get(), nullptr);
    // A second call finds the slots empty and must not end anything twice.
    uninstallServices();
    EXPECT_EQ(ended.size(), 3u);
}

}  // namespace
