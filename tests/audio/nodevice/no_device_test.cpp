// Without any audio device everything still runs: effects are refused, music is silent.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio/CDAudioManager.h"
#include "audio/CDConfig.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "audio/audio_test_support.h"

using namespace audio;

TEST(NoDevice, EngineDoesNotFunctionAndEveryCallIsHarmless) {
    // Only a backend that does not exist: no device opens.
    setenv("ALSOFT_DRIVERS", "nonexistent", 1);
    // The first audio call comes after the variable is set, because OpenAL Soft reads it when it
    // chooses its backends.
    SimpleAudioEngine* facade = SimpleAudioEngine::sharedEngine();
    const std::string effect = audiotest::fixture("tone_mono16.wav");
    facade->preloadEffect(effect.c_str());
    EXPECT_EQ(facade->playEffect(effect.c_str()), kCDSoundMuted);

    CDAudioManager* manager = CDAudioManager::sharedManager();
    CDSoundEngine* engine = manager->soundEngine();
    // The manager still hands out an engine object, but one with no sources and no context, so
    // loads return false and source requests return null.
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 0);
    EXPECT_EQ(engine->openALContext(), nullptr);
    EXPECT_FALSE(engine->loadBuffer(0, effect.c_str()));
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    engine->stopAllSounds();
    engine->setMute(true);
    engine->setMute(false);

    facade->playBackgroundMusic(audiotest::fixture("music_stereo.mp3").c_str(), true);
    EXPECT_FALSE(facade->isBackgroundMusicPlaying());
    // No player exists here, so the volume and stop calls below run without one.
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    facade->setBackgroundMusicVolume(0.5f);
    facade->stopBackgroundMusic();

    // Nothing is checked from here on: getting through the interruption, the resumption and the
    // shutdown without a crash is the test.
    manager->audioSessionInterrupted();
    manager->audioSessionResumed();
    SimpleAudioEngine_Linux::end();
}
