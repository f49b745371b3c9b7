/*
 * Plays music and effects through the shared GameSound with real audio threads and checks what its
 * switches, the audio session and the application's state let through. The suite makes one folder
 * of sound files, while each fixture test gets its own data folder and thus fresh settings. Music
 * starts asynchronously, so tests wait for it with waitFor(), which also runs the work queued for
 * the main thread. GameSound, the settings record and the audio session are shared objects, which
 * is why set-up and tear-down both reset them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "GameSound/GameSound.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "audio/CDAudioManager.h"
#include "audio/CDAudioSession.h"
#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "support/temp_files.h"

using namespace audio;
using namespace engine;

namespace {

std::string fixture(const char* name) { return std::string(LF_TEST_SOURCE_DIR) + "/audio/data/" + name; }

// Waits for what the audio threads bring about, delivering main-thread work meanwhile. The
// bound only keeps a broken build from hanging.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Without this, a condition that depends on work queued for the main thread would not come
        // true, because the test itself occupies that thread.
        CDPumpMainThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool musicPlaying() { return SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying(); }

// The game's sound files, made from the audio tests' fixtures, in a resource folder of the
// process; and a data folder for the settings record.
class GameSoundTest : public ::testing::Test {
protected:
    // Made once for the suite, since the tests just read these files. The folder "Sound" must
    // exist before the files are written into it.
    static void SetUpTestSuite() {
        resources = new lftest::TempFolder("lf_gamesound_res");
        std::system(("mkdir -p '" + *resources / "Sound" + "'").c_str());
        const std::pair<const char*, const char*> files[] = {
            {"music_stereo.mp3", "lobby.mp3"},
            {"tone_mono16.wav", "button_tap.wav"},
            {"tone_stereo16.wav", "jump.wav"},
            {"tone_mono8.wav", "break_record.wav"},
        };
        for (const auto& [from, to] : files) {
            lftest::writeFile(*resources / (std::string("Sound/") + to), lftest::readFile(fixture(from)));
        }
        CCFileUtilsLinux::setResourceRoot(resources->path());
        // Lets a bare name such as "jump.wav" be found inside the folder "Sound" under the
        // resource root.
        CCFileUtils::sharedFileUtils()->setSearchPaths({"Sound"});
    }
    static void TearDownTestSuite() {
        delete resources;
        resources = nullptr;
    }

    // The record is purged after the data folder is set, so the next use of it loads from this
    // test's folder. Stopping the music clears a current or last number that an earlier test may
    // have left in the shared object.
    void SetUp() override {
        CDAudioSession::sharedSession()->reset();
        CCFileUtilsLinux::setDataDirectory(data.path());
        DataSource::purgeDataSource();
        sound = GameSound::sharedGameSound();
        sound->stopBackground();
    }
    // The music is stopped while the engine still exists; main-thread work is then pumped once
    // more after the engine ends, so that none is left for the next test. The session reset drops
    // the "other audio" flag some tests set.
    void TearDown() override {
        sound->stopBackground();
        DataSource::purgeDataSource();
        CCPoolManager::sharedPoolManager()->pop();
        SimpleAudioEngine_Linux::end();
        CDPumpMainThread();
        CDAudioSession::sharedSession()->reset();
        CCFileUtilsLinux::setDataDirectory("");
    }

    // Looked up on each call rather than stored, because a purge replaces the record and would
    // leave a stored pointer dangling.
    AppSetting* settings() { return DataSource::sharedDataSource()->getAppSetting(); }

    static lftest::TempFolder* resources;
    lftest::TempFolder data{"lf_gamesound_data"};
    GameSound* sound = nullptr;
};

lftest::TempFolder* GameSoundTest::resources = nullptr;

TEST(GameSoundTable, NumbersNameTheirFiles) {
    EXPECT_EQ(std::string(GameSound::fileWithSoundBackground(kSoundBackgroundLobby)->getCString()),
              "lobby.mp3");
    EXPECT_EQ(GameSound::fileWithSoundBackground(kSoundBackgroundNone), nullptr);
    // A number without a file gives null, the same answer as for "none", so callers have one case
    // to handle.
    EXPECT_EQ(GameSound::fileWithSoundBackground(static_cast<SoundBackground>(2)), nullptr);
    EXPECT_EQ(std::string(GameSound::fileWithSoundEffect(kSoundEffectButtonTap)->getCString()),
              "button_tap.wav");
    EXPECT_EQ(std::string(GameSound::fileWithSoundEffect(kSoundEffectJump)->getCString()), "jump.wav");
    EXPECT_EQ(std::string(GameSound::fileWithSoundEffect(kSoundEffectBreakRecord)->getCString()),
              "break_record.wav");
    EXPECT_EQ(GameSound::fileWithSoundEffect(static_cast<SoundEffect>(0)), nullptr);
    EXPECT_EQ(GameSound::fileWithSoundEffect(static_cast<SoundEffect>(4)), nullptr);
    // This test runs without the fixture, so it clears the autorelease pool itself.
    CCPoolManager::purgePoolManager();
}

TEST_F(GameSoundTest, EffectsPlayOnlyWhileTheirSwitchIsOn) {
    for (SoundEffect effect : {kSoundEffectButtonTap, kSoundEffectJump, kSoundEffectBreakRecord}) {
        SCOPED_TRACE(effect);
        sound->preloadEffect(effect);
        // A start can fail with 0, with the muted value or with the no-source value, so the id is
        // compared with all three.
        const unsigned int id = sound->playEffect(effect, false);
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, kCDSoundMuted);
        EXPECT_NE(id, kCDSoundNoSource);
    }
    EXPECT_EQ(sound->playEffect(static_cast<SoundEffect>(7), false), 0u);

    // Takes effect on the next play: the switch is read when an effect is asked for, and 0 is
    // returned as for an unknown effect.
    settings()->setIsEffectSoundOn(false);
    EXPECT_EQ(sound->playEffect(kSoundEffectJump, false), 0u);
}

// A refused request must not be remembered either, or music would start later without having been
// asked for.
TEST_F(GameSoundTest, MusicSwitchedOffChangesNothing) {
    settings()->setIsBackgroundSoundOn(false);
    sound->playBackground(kSoundBackgroundLobby);
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sound->getCurrentBackground(), kSoundBackgroundNone);
    EXPECT_EQ(sound->getLastBackground(), kSoundBackgroundNone);
}

TEST_F(GameSoundTest, MusicPlaysUntilStoppedAndIsRefusedWhileOtherAudioPlays) {
    CDAudioSession::sharedSession()->setOtherAudioPlaying(true);
    sound->playBackground(kSoundBackgroundLobby);
    EXPECT_FALSE(musicPlaying());
    // The refusal by other audio leaves no last music, so the request has to be made again once it
    // is quiet.
    EXPECT_EQ(sound->getLastBackground(), kSoundBackgroundNone);

    CDAudioSession::sharedSession()->setOtherAudioPlaying(false);
    sound->playBackground(kSoundBackgroundLobby);
    ASSERT_TRUE(waitFor(musicPlaying));
    EXPECT_EQ(sound->getCurrentBackground(), kSoundBackgroundLobby);
    EXPECT_EQ(sound->getLastBackground(), kSoundBackgroundLobby);

    // Asking for "none" acts as a stop. Silence is checked at once, without waitFor(), so the stop
    // must be complete when the call returns.
    sound->playBackground(kSoundBackgroundNone);
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sound->getCurrentBackground(), kSoundBackgroundNone);
    EXPECT_EQ(sound->getLastBackground(), kSoundBackgroundNone);
}

TEST_F(GameSoundTest, MusicStoppedByAResignComesBackWhenAskedAgain) {
    sound->playBackground(kSoundBackgroundLobby);
    ASSERT_TRUE(waitFor(musicPlaying));
    CDApplicationWillResignActive();
    ASSERT_FALSE(musicPlaying()) << "the resign behaviour stops all audio";

    // Another application plays when we come back: the last music stays off.
    CDAudioSession::sharedSession()->setOtherAudioPlaying(true);
    CDApplicationDidBecomeActive();
    sound->playLastBackgroundSound();
    EXPECT_FALSE(musicPlaying());

    // Once it is quiet, the menu's request for the same music plays it again.
    CDAudioSession::sharedSession()->setOtherAudioPlaying(false);
    CDApplicationWillResignActive();
    CDApplicationDidBecomeActive();
    // The number is the same as that of the music played before. A request skipped merely because
    // the number had not changed would leave the game silent.
    sound->playBackground(kSoundBackgroundLobby);
    EXPECT_TRUE(waitFor(musicPlaying));
    EXPECT_EQ(sound->getCurrentBackground(), kSoundBackgroundLobby);
}

TEST_F(GameSoundTest, BecomingActiveResumesTheLastMusicOnlyWhenSwitchedOnAndQuiet) {
    sound->playBackground(kSoundBackgroundLobby);
    ASSERT_TRUE(waitFor(musicPlaying));

    // The switch is turned off while the application is inactive, so the resumption must look at
    // its present value and not at the one from when the music began.
    CDApplicationWillResignActive();
    settings()->setIsBackgroundSoundOn(false);
    CDApplicationDidBecomeActive();
    sound->playLastBackgroundSound();
    EXPECT_FALSE(musicPlaying());

    settings()->setIsBackgroundSoundOn(true);
    // Works without another activation, which shows that the refused attempt above did not forget
    // the last music.
    sound->playLastBackgroundSound();
    EXPECT_TRUE(waitFor(musicPlaying));

    sound->stopBackground();
    EXPECT_FALSE(musicPlaying());
    sound->playLastBackgroundSound();
    EXPECT_FALSE(musicPlaying()) << "a stop forgets the last music";
}

}  // namespace
