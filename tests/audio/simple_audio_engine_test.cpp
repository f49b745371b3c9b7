/*
 * Tests the SimpleAudioEngine facade together with SimpleAudioEngine_Linux, on which the facade's
 * settings can also be made, and looks at CDAudioManager directly to see what reached it. These
 * are shared objects, so the fixture shuts the engine down and resets the audio session after each
 * of its tests. Effects are judged by the returned id or sentinel, music by its playing state,
 * player and file path. The string hash and the path lookup of CDUtilities are tested without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "audio/CDAudioManager.h"
#include "audio/CDConfig.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "audio_test_support.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"

using namespace audio;
using audiotest::fixture;

namespace {

class SimpleAudioEngineTest : public ::testing::Test {
protected:
    // Reset before as well as after, so a test does not depend on an earlier one that ran outside
    // this fixture.
    void SetUp() override { CDAudioSession::sharedSession()->reset(); }
    void TearDown() override {
        // The pool goes first, so sound sources a test left in it are released while the engine
        // still exists. The pump then delivers work still queued for the main thread, which would
        // otherwise run during the next test.
        engine::CCPoolManager::sharedPoolManager()->pop();
        SimpleAudioEngine_Linux::end();
        CDPumpMainThread();
        CDAudioSession::sharedSession()->reset();
    }
    SimpleAudioEngine* facade() { return SimpleAudioEngine::sharedEngine(); }
};

}  // namespace

// The expected values follow hash = (hash * 16777619) ^ byte, starting from 0, with lower-case
// letters taken as upper case. "a" gives 0 ^ 65 = 65, and "ab" multiplies that 65 before mixing in
// 66. Null counts as the empty string.
TEST(TypeHash, UpperCasedBytesMultipliedAndMixed) {
    EXPECT_EQ(getHashCodeByString(""), 0u);
    EXPECT_EQ(getHashCodeByString("a"), 65u);
    EXPECT_EQ(getHashCodeByString("A"), 65u);
    EXPECT_EQ(getHashCodeByString("ab"), (65u * 16777619u) ^ 66u);
    EXPECT_EQ(getHashCodeByString("Ab"), getHashCodeByString("aB"));
    EXPECT_EQ(getHashCodeByString(nullptr), 0u);
    // Bytes above 127 (UTF-8) go through as unsigned bytes, not as negative characters.
    EXPECT_EQ(getHashCodeByString("\xe9"), 0xE9u);
    // A sign-extended second byte would mix in 0xFFFFFFA9 instead of 0xA9 and change the upper
    // bits.
    EXPECT_EQ(getHashCodeByString("\xc3\xa9"), (0xC3u * 16777619u) ^ 0xA9u);

    SimpleAudioEngine* facade = SimpleAudioEngine::sharedEngine();
    EXPECT_EQ(facade, SimpleAudioEngine::sharedEngine());
    // The text from typeid depends on the compiler, so the expected value is computed from the
    // same name instead of being written as a number.
    EXPECT_EQ(static_cast<unsigned int>(facade->getClassTypeInfo()),
              getHashCodeByString(typeid(SimpleAudioEngine).name()));
}

TEST_F(SimpleAudioEngineTest, MusicVolumeIsClampedOnTheWayIn) {
    // NaN compares false with both bounds, so a clamp made of plain comparisons can let it
    // through; it has to come out as 0.
    const std::vector<std::pair<float, float>> cases = {
        {1.7f, 1.0f},
        {-0.2f, 0.0f},
        {0.5f, 0.5f},
        {std::nanf(""), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        facade()->setBackgroundMusicVolume(in);
        // Exact comparison is fine because 0, 0.5 and 1 have exact float values.
        EXPECT_EQ(facade()->getBackgroundMusicVolume(), out);
    }
    // The platform side passes values through unclamped.
    SimpleAudioEngine_Linux::sharedEngine()->setBackgroundMusicVolume(1.5f);
    // Reading 1.5 back through the facade shows that its getter does not clamp; only its setter
    // does.
    EXPECT_EQ(facade()->getBackgroundMusicVolume(), 1.5f);
}

TEST_F(SimpleAudioEngineTest, EffectsPlayFromPreloadedBuffersOrReturnTheSentinels) {
    const std::string tap = fixture("tone_mono16.wav");
    facade()->preloadEffect(tap.c_str());
    // Two sentinels are told apart here: kCDSoundMuted when there is no usable sound, as for a
    // null, missing or refused file, and kCDSoundNoSource when the sound is loaded but no source
    // can be had.
    const unsigned int id = facade()->playEffect(tap.c_str());
    EXPECT_NE(id, kCDSoundMuted);
    EXPECT_NE(id, kCDSoundNoSource);
    EXPECT_EQ(facade()->playEffect(fixture("tone_24bit.wav").c_str()), kCDSoundMuted);
    EXPECT_EQ(facade()->playEffect(fixture("missing.wav").c_str()), kCDSoundMuted);
    EXPECT_EQ(facade()->playEffect(nullptr), kCDSoundMuted);

    // Every source of group 0 held by sound-source objects: no source for the effect.
    SimpleAudioEngine_Linux* platform = SimpleAudioEngine_Linux::sharedEngine();
    std::vector<CDSoundSource*> held;
    // 32 is the whole pool, so the request after the loop gets null.
    for (int i = 0; i < 32; ++i) {
        CDSoundSource* source = platform->soundSourceForFile(tap.c_str());
        ASSERT_NE(source, nullptr);
        held.push_back(source);
    }
    EXPECT_EQ(platform->soundSourceForFile(tap.c_str()), nullptr);
    EXPECT_EQ(facade()->playEffect(tap.c_str()), kCDSoundNoSource);
    // The objects belong to the pool, and held has only bare pointers to them, which must not be
    // used after this.
    engine::CCPoolManager::sharedPoolManager()->pop();  // releases them
    EXPECT_NE(facade()->playEffect(tap.c_str()), kCDSoundNoSource);

    platform->setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(platform->effectsVolume(), 0.25f);
    platform->unloadEffect(tap.c_str());
    EXPECT_NE(facade()->playEffect(tap.c_str(), true), kCDSoundMuted);  // loads it again
    platform->stopAllEffects();
}

TEST_F(SimpleAudioEngineTest, StoppingMusicIgnoresTheReleaseFlag) {
    const std::string music = fixture("music_stereo.mp3");
    for (bool releaseData : {true, false}) {
        SCOPED_TRACE(releaseData);
        facade()->playBackgroundMusic(music.c_str(), true);
        EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
        // Kept only to compare addresses after the second play.
        AudioFilePlayer* player = CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer();
        facade()->stopBackgroundMusic(releaseData);
        EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
        // Nothing was released: the same player comes back on the next play.
        facade()->playBackgroundMusic(music.c_str(), true);
        EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer(), player);
        facade()->stopBackgroundMusic();
    }
    // Preloading changes the current file but does not start it.
    facade()->preloadBackgroundMusic(fixture("tone_mono.mp3").c_str());
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->audioSourceFilePath(),
              fixture("tone_mono.mp3"));
}

// The platform class compares with its own copy of each flag, which starts as not muted and
// enabled. A change made directly on the manager therefore stays until the platform's own flag
// changes.
TEST_F(SimpleAudioEngineTest, MuteAndEnabledReachTheManagerOnlyWhenTheyChange) {
    SimpleAudioEngine_Linux* platform = SimpleAudioEngine_Linux::sharedEngine();
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->setMute(true);    // behind the platform class's back
    platform->setMute(false);  // unchanged for the platform class: nothing is sent
    EXPECT_TRUE(manager->mute());
    // Going to true and back makes two real changes; the second one clears the mute set directly
    // on the manager.
    platform->setMute(true);
    platform->setMute(false);
    EXPECT_FALSE(manager->mute());

    manager->setEnabled(false);
    platform->setEnabled(true);
    EXPECT_FALSE(manager->enabled());
    platform->setEnabled(false);
    platform->setEnabled(true);
    EXPECT_TRUE(manager->enabled());
    EXPECT_TRUE(platform->willPlayBackgroundMusic());
}

TEST_F(SimpleAudioEngineTest, ResourceNamesResolveThroughTheEngineFileLookup) {
    const std::string data = std::string(LF_TEST_SOURCE_DIR) + "/audio/data";
    // The root is set before the purge, so the lookup used after it works from the new folder.
    engine::CCFileUtilsLinux::setResourceRoot(data);
    engine::CCFileUtils::purgeFileUtils();
    EXPECT_NE(facade()->playEffect("tone_mono16.wav"), kCDSoundMuted);
    EXPECT_EQ(facade()->playEffect("no_such_effect.wav"), kCDSoundMuted);
    facade()->playBackgroundMusic("music_stereo.mp3", true);
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
    EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->audioSourceFilePath(),
              data + "/music_stereo.mp3");
    engine::CCFileUtils::purgeFileUtils();
}

TEST(Utilities, RelativePathsAreLookedUpUnderTheResourceFolder) {
    const std::string data = std::string(LF_TEST_SOURCE_DIR) + "/audio/data";
    CDUtilities::setResourceRoot(data.c_str());
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("tone_mono8.wav"), data + "/tone_mono8.wav");
    // A name not found under the root comes back unchanged, and so does an absolute path; null
    // gives an empty string.
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("missing.wav"), "missing.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("/abs/missing.wav"), "/abs/missing.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath(""), "");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath(nullptr), "");
    // The root is static and would carry over into later tests.
    CDUtilities::setResourceRoot(nullptr);
}
