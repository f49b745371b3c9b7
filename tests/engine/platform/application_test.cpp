/*
 * Exercises the application object, its lifecycle, the language choice, the log and the clock
 * through their public calls, mostly by reading back the state those calls leave. Much of that
 * state is static and outlives any single application object, so the fixture resets it around each
 * of its tests. A small subclass counts the callbacks it receives and chooses whether launching
 * succeeds. Only one application may exist at a time, so tests that need a second one end the
 * first one's scope before making it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCTime.h"
#include "engine/platform/linux/CCApplicationLifecycle.h"
#include "engine/platform/linux/CCDirectorCaller.h"

using namespace engine;

namespace {

class TestApplication : public CCApplication {
public:
    explicit TestApplication(bool launches) : m_launches(launches) {}
    bool applicationDidFinishLaunching() override {
        ++launched;
        // run() returns 0 either way; this result only decides whether the display link is
        // started.
        return m_launches;
    }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }

    int launched = 0;
    int background = 0;
    int foreground = 0;

private:
    bool m_launches;
};

class ApplicationTest : public testing::Test {
protected:
    // Destroying first as well as last keeps a caller made by a test outside this fixture from
    // bringing its display link along.
    void SetUp() override { CCDirectorCaller::destroy(); }
    void TearDown() override {
        CCDirectorCaller::destroy();
        // These settings are static, so they would reach the next test even though the application
        // object is gone.
        CCApplication::setPreferredLanguage(nullptr);
        CCApplication::setTargetPlatform(kTargetIphone);
        CCApplicationLifecycle::reset();
    }
};

TEST_F(ApplicationTest, RunStartsTheDisplayLinkOnlyWhenLaunchingSucceeds) {
    {
        TestApplication app(false);
        EXPECT_EQ(CCApplication::sharedApplication(), &app);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launched, 1);
        EXPECT_FALSE(CCDirectorCaller::sharedDirectorCaller()->hasDisplayLink());
    }
    // The display link belongs to the shared caller, not to the application, so a fresh caller is
    // needed to show that the second run() started it.
    CCDirectorCaller::destroy();
    TestApplication app(true);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(CCDirectorCaller::sharedDirectorCaller()->hasDisplayLink());
}

TEST_F(ApplicationTest, AnimationIntervalGoesToTheDisplayLink) {
    TestApplication app(true);
    app.setAnimationInterval(0.25);
    // The interval is counted in sixtieths of a second: 0.25 * 60 = 15. For 1/120 the product is
    // 0.5, which would cut to 0, so it is raised to 1.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 15);
    app.setAnimationInterval(1.0 / 60);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 1);
    app.setAnimationInterval(1.0 / 120);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 1);
}

TEST_F(ApplicationTest, DefaultLifecycleForwardsBackgroundAndForeground) {
    TestApplication app(true);
    CCApplicationLifecycle::becomeActive();
    CCApplicationLifecycle::enterBackground();
    // Repeated on purpose: the application is told of a change of state, not of each call, so the
    // count stays at 1.
    CCApplicationLifecycle::enterBackground();
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(CCApplicationLifecycle::getState(), ApplicationState::Background);
    CCApplicationLifecycle::becomeActive();  // enters the foreground on the way
    EXPECT_EQ(app.foreground, 1);
    EXPECT_EQ(CCApplicationLifecycle::getState(), ApplicationState::Active);
}

TEST_F(ApplicationTest, ClosingBeforeAnyApplicationExistsStillTerminates) {
    // There is no application object here, and sharedApplication() asserts without one, so the
    // lifecycle has to change state without reaching for it.
    CCApplicationLifecycle::becomeActive();
    CCApplicationLifecycle::terminate();
    EXPECT_EQ(CCApplicationLifecycle::getState(), ApplicationState::Terminated);
    EXPECT_TRUE(CCDirectorCaller::isQuitRequested());
    // Nothing moves a terminated application any more.
    CCApplicationLifecycle::becomeActive();
    EXPECT_EQ(CCApplicationLifecycle::getState(), ApplicationState::Terminated);
}

TEST_F(ApplicationTest, LanguageOfLocaleIdentifiers) {
    // Only the part before a '-', '_', '.' or '@' selects the language, and it must match whole:
    // "zho" is not taken for "zh". Unknown, empty and "C" locales fall back to English.
    const struct {
        const char* locale;
        LanguageType language;
    } cases[] = {
        {"zh-Hans", kLanguageChinese},
        {"zh_CN.UTF-8", kLanguageChinese},
        {"en-GB", kLanguageEnglish},
        {"pt-BR", kLanguagePortuguese},
        {"pt_BR.UTF-8", kLanguagePortuguese},
        {"sv", kLanguageEnglish},
        {"fr_FR", kLanguageFrench},
        {"it", kLanguageItalian},
        {"de@euro", kLanguageGerman},
        {"es_ES", kLanguageSpanish},
        {"ru", kLanguageRussian},
        {"ko_KR", kLanguageKorean},
        {"ja_JP", kLanguageJapanese},
        {"hu", kLanguageHungarian},
        {"ar_EG", kLanguageArabic},
        {"C", kLanguageEnglish},
        {"", kLanguageEnglish},
        {"zho", kLanguageEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCApplication::languageForLocale(c.locale), c.language) << c.locale;
    }
    EXPECT_EQ(CCApplication::languageForLocale(nullptr), kLanguageEnglish);
}

TEST_F(ApplicationTest, LanguageComesFromTheFlagElseTheLocaleEnvironment) {
    TestApplication app(true);
    // An empty variable counts as unset, so the search passes LANGUAGE and LC_ALL and stops at
    // LC_MESSAGES; LANG comes last and its German is not used.
    setenv("LANGUAGE", "", 1);
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageJapanese);
    // LANGUAGE may hold a list separated by colons; its first entry wins, ahead of LC_MESSAGES.
    setenv("LANGUAGE", "zh_CN:en_US", 1);
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageChinese);
    CCApplication::setPreferredLanguage("ko");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageKorean);
    // An empty preference withdraws the earlier "ko", and the environment decides again.
    CCApplication::setPreferredLanguage("");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageChinese);
}

TEST_F(ApplicationTest, TargetPlatformIsPhoneUnlessTablet) {
    TestApplication app(true);
    EXPECT_EQ(app.getTargetPlatform(), kTargetIphone);
    // The numbers themselves are pinned, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 4);
    CCApplication::setTargetPlatform(kTargetIpad);
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 5);
}

TEST(ApplicationDeathTest, OnlyOneApplicationObject) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is an assertion, which this build leaves out";
#endif
    // This style runs the test program afresh for each death check instead of only forking, which
    // matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed assert prints its expression, so the pointer's name in the output shows that this
    // check ended the process and not some other crash.
    EXPECT_DEATH(
        {
            TestApplication first(true);
            TestApplication second(true);
        },
        "sm_pSharedApplication");
    EXPECT_DEATH(CCApplication::sharedApplication(), "sm_pSharedApplication");
}

TEST(EngineLog, LongMessagesAreCutTo16383Characters) {
    const std::string longText(20000, 'x');
    testing::internal::CaptureStdout();
    CCLog("%s", longText.c_str());
    CCLog("%d%%", 42);
    const std::string output = testing::internal::GetCapturedStdout();
    // The limit applies to the message alone: the prefix and the newline come on top of the 16383
    // characters.
    const std::string expected = "Engine: " + std::string(16383, 'x') + "\nEngine: 42%\n";
    EXPECT_EQ(output.size(), expected.size());
    // Compared as a plain condition so that a failure does not print two texts of 16 KB.
    EXPECT_TRUE(output == expected);
}

TEST(EngineClock, TimeOfDayIsMonotonicAndIgnoresAMissingValue) {
    EXPECT_EQ(CCTime::getTimeOfDay(nullptr, nullptr), 0);
    cc_timeval first{};
    cc_timeval second{};
    EXPECT_EQ(CCTime::getTimeOfDay(&first, nullptr), 0);
    EXPECT_EQ(CCTime::getTimeOfDay(&second, nullptr), 0);
    EXPECT_GE(CCTime::timersubCocos2d(&first, &second), 0.0);
    EXPECT_GE(first.tv_usec, 0);
    EXPECT_LT(first.tv_usec, 1000000);

    // It reads the monotonic clock, not the time of day that can be set back and forth.
    timespec before{};
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    cc_timeval now{};
    CCTime::getTimeOfDay(&now, nullptr);
    clock_gettime(CLOCK_MONOTONIC, &after);
    // The reading lies between two direct readings of the monotonic clock, so its whole seconds
    // must too.
    EXPECT_GE(now.tv_sec, before.tv_sec);
    EXPECT_LE(now.tv_sec, after.tv_sec);
    const double wall = double(std::time(nullptr));
    // Wall time counts from 1970 while the monotonic clock on Linux counts from about boot, so the
    // two lie far more than 1e6 seconds, some eleven days, apart.
    EXPECT_GT(std::abs(wall - double(now.tv_sec)), 1e6);
}

}  // namespace
