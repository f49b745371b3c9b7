/*
 * Tests CDSoundEngine against a real OpenAL context: buffer loading and table growth, source
 * groups, play results, gains and the notification for a lost context. The fixture gives each test
 * a new engine, loadSilence() fills a buffer without touching a file, and the source ids that
 * playSound() returns are passed straight to OpenAL to read state, gain or attached buffer.
 * CDBufferManager is tested on top of the same engine. Tests count distinct ids in a set to learn
 * how many sources a group really has. The last test makes its own engines, because it changes the
 * static pool limit.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "audio_test_support.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"

using namespace audio;
using audiotest::fixture;

namespace {

// Needs a working audio device or a backend that stands in for one; without it SetUp fails and the
// test body is not run.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new CDSoundEngine();
        engine->init();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override {
        // Sound sources left in the pool are released before the engine they came from.
        engine::CCPoolManager::sharedPoolManager()->pop();
        engine->release();
        // Observers are registered under this fixture's address. They go before the pump because
        // one of them writes to a local variable of its test, which no longer exists here.
        CDRemoveObserver(this);
        CDPumpMainThread();
    }

    // One second of silence at 44100 Hz, mono 16-bit, in buffer `id`.
    bool loadSilence(int id, int bytes = 88200) {
        // The samples die on return, so the tests rely on the engine having taken its own copy by
        // then. 88200 bytes / 2 / 44100 Hz = 1 second.
        std::vector<char> pcm(static_cast<size_t>(bytes), 0);
        return engine->loadBufferFromData(id, pcm.data(), CD_FORMAT_MONO16, bytes, 44100);
    }

    ALint sourceState(unsigned int source) {
        // 0 is not an OpenAL source state, so a failed query, which leaves the variable alone,
        // cannot pass for a real one.
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    CDSoundEngine* engine = nullptr;
};

}  // namespace

TEST_F(SoundEngineTest, StartsWithAFullPoolOneGroupAndSixtyFourBuffers) {
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    // The mixer rate went to the context as its frequency.
    ALCint frequency = 0;
    // The frequency is an attribute of the device, so the query goes through the context's device.
    alcGetIntegerv(alcGetContextsDevice(engine->openALContext()), ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(frequency, 44100);
}

TEST_F(SoundEngineTest, DurationSizeAndRateOfALoadedBuffer) {
    ASSERT_TRUE(loadSilence(3));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(3), 88200);
    EXPECT_EQ(engine->bufferFrequencyInHertz(3), 44100);
    // Below the range, inside the table but never loaded, just past the last of 64 entries, and
    // far past it.
    for (int invalid : {-1, 2, 64, 1000}) {
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(invalid), -1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(invalid), -1);
        EXPECT_FALSE(engine->validateBufferId(invalid));
    }
    ASSERT_TRUE(engine->loadBuffer(4, fixture("tone_stereo16.wav").c_str()));
    // 2205 frames at 22050 Hz last 0.1 s; a stereo frame counts once, not once per channel.
    EXPECT_NEAR(engine->bufferDurationInSeconds(4), 0.1f, 1e-4);
}

TEST_F(SoundEngineTest, BufferIdsBeyondTheTableGrowItInStepsOfSixteen) {
    ASSERT_TRUE(loadSilence(64));
    // Id 64 needs 65 entries, so 64 grows by one step to 80. Id 100 needs 101, so 80 grows by two
    // steps to 112.
    EXPECT_EQ(engine->bufferTotal(), 80);
    ASSERT_TRUE(loadSilence(100));
    EXPECT_EQ(engine->bufferTotal(), 112);
    // Ids the table will not grow to, and negative ids, are refused without touching it.
    EXPECT_FALSE(loadSilence(CD_BUFFERS_LIMIT));
    // Adding 1 to this id to get the needed table size would overflow an int.
    EXPECT_FALSE(loadSilence(std::numeric_limits<int>::max()));
    EXPECT_FALSE(loadSilence(-1));
    EXPECT_EQ(engine->bufferTotal(), 112);
    // Loaded before the second growth, so it shows that growing keeps existing buffers.
    EXPECT_TRUE(engine->validateBufferId(64));
}

TEST_F(SoundEngineTest, BufferManagerGivesTheSixtyFifthFileIdSixtyFourAndKeepsTheOthers) {
    audiotest::TempDir dir;
    engine::CCObject* holder = nullptr;
    (void)holder;
    CDBufferManager* manager = new CDBufferManager();
    manager->initWithEngine(engine);
    std::vector<std::string> files;
    for (int i = 0; i < 65; ++i) {
        // Links give 65 different paths to one sound. Ids go by path, so each link gets its own
        // although the content is the same.
        files.push_back(dir.file("effect" + std::to_string(i) + ".wav"));
        ASSERT_EQ(symlink(fixture("tone_mono16.wav").c_str(), files.back().c_str()), 0);
    }
    // Ids are handed out in order from 0, and the last one, 64, forces the table to grow while the
    // others are loaded.
    for (int i = 0; i < 65; ++i) ASSERT_EQ(manager->bufferForFile(files[i].c_str(), true), i);
    EXPECT_EQ(engine->bufferTotal(), 80);
    for (int i = 0; i < 65; ++i) {
        EXPECT_TRUE(engine->validateBufferId(i));
        // 5512 samples of 2 bytes each.
        EXPECT_EQ(engine->bufferSizeInBytes(i), 11024);
    }
    // Known files answer from the table, without loading again.
    EXPECT_EQ(manager->bufferForFile(files[10].c_str(), false), 10);
    // With false an unknown file is only looked up, not loaded, and the answer is -1.
    EXPECT_EQ(manager->bufferForFile(dir.file("unknown.wav").c_str(), false), -1);

    // Releasing a file frees its id for the next new file.
    manager->releaseBufferForFile(files[7].c_str());
    EXPECT_FALSE(engine->validateBufferId(7));
    EXPECT_EQ(manager->bufferForFile(files[7].c_str(), false), -1);
    EXPECT_EQ(manager->bufferForFile(fixture("tone_mono8.wav").c_str(), true), 7);
    // The new size shows that id 7 now holds the 8-bit file and not the 11024 bytes it had before.
    EXPECT_EQ(engine->bufferSizeInBytes(7), 2205);

    // A file that cannot be decoded gets no id; its id goes back for the next request.
    EXPECT_EQ(manager->bufferForFile(fixture("not_audio.wav").c_str(), true), -1);
    // 0 to 64 are in use again, so the refused file was given 65 and returned it; otherwise this
    // one would get 66.
    EXPECT_EQ(manager->bufferForFile(fixture("tone_stereo16.wav").c_str(), true), 65);
    // Released here so that it goes before its engine, which TearDown releases.
    manager->release();
}

TEST_F(SoundEngineTest, RefusedPlaysReturnMutedAndMissingSourcesNoSource) {
    ASSERT_TRUE(loadSilence(0));
    EXPECT_FALSE(engine->loadBuffer(1, fixture("tone_24bit.wav").c_str()));  // marks it failed
    EXPECT_EQ(engine->playSound(1, 0, 1, 0, 1, false), kCDSoundMuted);
    EXPECT_EQ(engine->playSound(2, 0, 1, 0, 1, false), kCDSoundMuted);  // never loaded
    EXPECT_EQ(engine->playSound(-5, 0, 1, 0, 1, false), kCDSoundMuted);
    EXPECT_EQ(engine->playSound(500, 0, 1, 0, 1, false), kCDSoundMuted);
    EXPECT_EQ(engine->playSound(0, 1, 1, 0, 1, false), kCDSoundMuted);  // no such group
    EXPECT_EQ(engine->playSound(0, -1, 1, 0, 1, false), kCDSoundMuted);

    engine->setSourceGroupEnabled(0, true);  // YES switches the group off
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);

    engine->setEnabled(false);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);
    engine->setEnabled(true);

    // These plays loop, so they do not end by themselves, and the group may not cut one off. After
    // 32 of them the next play finds no source.
    engine->setSourceGroupNonInterruptible(0, true);
    std::set<unsigned int> playing;
    for (int i = 0; i < 32; ++i) playing.insert(engine->playSound(0, 0, 1, 0, 1, true));
    EXPECT_EQ(playing.size(), 32u);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, true), kCDSoundNoSource);
}

TEST_F(SoundEngineTest, InterruptibleGroupTakesSourcesInTurnAndCutsOffTheOldest) {
    ASSERT_TRUE(loadSilence(0));
    std::vector<unsigned int> ids;
    for (int i = 0; i < 33; ++i) ids.push_back(engine->playSound(0, 0, 1, 0, 1, true));
    // The first 32 plays each get a different source; only then does the turn wrap round to the
    // first.
    EXPECT_EQ(std::set<unsigned int>(ids.begin(), ids.begin() + 32).size(), 32u);
    EXPECT_EQ(ids[32], ids[0]);  // the 33rd play took the first play's source
    // This includes ids[0], which now plays the 33rd sound.
    for (unsigned int id : ids) EXPECT_EQ(sourceState(id), AL_PLAYING);
    engine->stopAllSounds();
    EXPECT_EQ(sourceState(ids[5]), AL_STOPPED);
}

TEST_F(SoundEngineTest, BadGroupDefinitionsAreRefusedAndTheOldGroupsStay) {
    ASSERT_TRUE(loadSilence(0));
    // No groups, a negative count, more than the 32 sources, a sum of 20 + 13 = 33, and a sum that
    // overflows an int, which must not wrap to a small or negative total that passes.
    const std::vector<std::vector<int>> bad = {
        {}, {-1, 4}, {33}, {20, 13}, {std::numeric_limits<int>::max(), 1}};
    for (const auto& counts : bad) {
        EXPECT_FALSE(engine->defineSourceGroups(counts));
        EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    }
    EXPECT_FALSE(engine->defineSourceGroups(nullptr, 2));
    // Group 0 still works, so a refused definition leaves no half-changed state.
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);

    // A source held by a sound-source object stays held across a new definition.
    CDSoundSource* held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(engine->defineSourceGroups({8, 0, 24}));
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(engine->playSound(0, 1, 1, 0, 1, false), kCDSoundNoSource);  // an empty group
    // The groups take 8 + 0 + 24 = 32 sources, one of them held. Whichever group has it offers one
    // fewer and repeats a source within its plays, so the two sets together hold 31 ids.
    std::set<unsigned int> group0, group2;
    for (int i = 0; i < 8; ++i) group0.insert(engine->playSound(0, 0, 1, 0, 1, false));
    for (int i = 0; i < 24; ++i) group2.insert(engine->playSound(0, 2, 1, 0, 1, false));
    EXPECT_EQ(group0.count(held->sourceId()) + group2.count(held->sourceId()), 0u);
    EXPECT_EQ(group0.size() + group2.size(), 31u);
}

TEST_F(SoundEngineTest, GroupsFromAnArrayOfBoxedNumbers) {
    ASSERT_TRUE(loadSilence(0));
    engine::CCArray* counts = engine::CCArray::create();
    counts->addObject(engine::CCInteger::create(4));
    counts->addObject(engine::CCString::create("not a number"));  // counts 0
    // 28.7 counts as 28, making 4 + 0 + 28 = 32. Rounded up to 29 the sum would be 33 and the
    // definition refused.
    counts->addObject(engine::CCFloat::create(28.7f));
    ASSERT_TRUE(engine->defineSourceGroups(counts));
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(engine->playSound(0, 1, 1, 0, 1, false), kCDSoundNoSource);
    std::set<unsigned int> group2;
    // 40 plays go round the group more than once, so the number of distinct ids is the group's
    // size.
    for (int i = 0; i < 40; ++i) group2.insert(engine->playSound(0, 2, 1, 0, 1, false));
    EXPECT_EQ(group2.size(), 28u);

    engine::CCArray* bad = engine::CCArray::create();
    bad->addObject(engine::CCInteger::create(-3));
    EXPECT_FALSE(engine->defineSourceGroups(bad));
    // The cast selects the overload that takes an array.
    EXPECT_FALSE(engine->defineSourceGroups(static_cast<engine::CCArray*>(nullptr)));
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
}

TEST_F(SoundEngineTest, UnloadingStopsAndDetachesTheSourcesThatPlayIt) {
    ASSERT_TRUE(loadSilence(0));
    const unsigned int source = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_EQ(sourceState(source), AL_PLAYING);
    // OpenAL refuses to delete a buffer still attached to a source, so the source has to be
    // stopped and its buffer detached first.
    ASSERT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    // Starts at -1 so that the 0 below, meaning no buffer, must have come from OpenAL.
    ALint attached = -1;
    alGetSourcei(source, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);
    EXPECT_FALSE(engine->unloadBuffer(64));
    // Reloading the emptied record works.
    EXPECT_TRUE(loadSilence(0));
}

// The master gain scales every effect's own gain; the listener, whose gain the music shares,
// stays at 1.
TEST_F(SoundEngineTest, GainsMuteAndNanVolumes) {
    ASSERT_TRUE(loadSilence(0));
    // Reads the gain OpenAL really applies, not the engine's record of it; -1 would show a failed
    // query.
    auto playedGain = [](unsigned int source) {
        ALfloat gain = -1.0f;
        alGetSourcef(source, AL_GAIN, &gain);
        return gain;
    };
    // A NaN gain does not refuse the play: it gets a source and sounds at gain 0.
    const unsigned int nanGain = engine->playSound(0, 0, 1.0f, 0.0f, std::nanf(""), false);
    ASSERT_NE(nanGain, kCDSoundNoSource);
    EXPECT_EQ(playedGain(nanGain), 0.0f);
    const unsigned int source = engine->playSound(0, 0, 1.0f, 0.0f, 0.5f, true);
    ASSERT_NE(source, kCDSoundNoSource);

    engine->setMasterGain(0.6f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    // The effect's own 0.5 times the master 0.6.
    EXPECT_FLOAT_EQ(playedGain(source), 0.3f);
    engine->setMute(true);
    engine->setMute(true);  // a second mute must not lose the gain
    EXPECT_EQ(playedGain(source), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    // While muted only the stored master gain changes. Unmuting then applies it to the effect's
    // own gain: 0.5 * 0.3 = 0.15.
    engine->setMasterGain(0.3f);  // remembered for the unmute
    EXPECT_EQ(playedGain(source), 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
    EXPECT_FLOAT_EQ(playedGain(source), 0.15f);
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 1.0f);
    engine->setMasterGain(std::nanf(""));
    EXPECT_EQ(engine->masterGain(), 0.0f);
    EXPECT_EQ(playedGain(source), 0.0f);
}

TEST_F(SoundEngineTest, PlayingWithoutAContextPostsBadContext) {
    ASSERT_TRUE(loadSilence(0));
    int posted = 0;
    // The count is checked right after the play with no pump between, so the observer has to run
    // inside the call.
    CDAddObserver(this, kCDN_BadAlContext, [&posted] { ++posted; });
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundNoSource);
    EXPECT_EQ(posted, 1);
    // Put back before anything else uses OpenAL, including the release of the engine in TearDown.
    alcMakeContextCurrent(engine->openALContext());
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundNoSource);
    // Still 1: a play that succeeds posts nothing.
    EXPECT_EQ(posted, 1);
}

// Without sources the engine exists but does not work. (Without a device: tests/audio/nodevice.)
TEST(SoundEngineSetUp, NotFunctioningWithoutSources) {
    // The limit is static and is set before init() so that the new engine is built with it.
    CDSoundEngine::setSourcePoolLimit(0);
    CDSoundEngine* engine = new CDSoundEngine();
    EXPECT_FALSE(engine->init());
    EXPECT_FALSE(engine->functioning());
    std::vector<char> pcm(100, 0);
    EXPECT_FALSE(engine->loadBufferFromData(0, pcm.data(), CD_FORMAT_MONO16, 100, 44100));
    EXPECT_FALSE(engine->loadBuffer(0, fixture("tone_mono16.wav").c_str()));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    EXPECT_FALSE(engine->defineSourceGroups({1}));
    engine->stopAllSounds();
    engine->release();

    // A small pool is enough to work: the engine functions with 3 sources.
    CDSoundEngine::setSourcePoolLimit(3);
    engine = new CDSoundEngine();
    EXPECT_TRUE(engine->init());
    EXPECT_EQ(engine->sourceTotal(), 3);
    engine->release();
    // Back to the 32 that other tests count on. The checks above are all EXPECTs, so a failed one
    // does not skip this line.
    CDSoundEngine::setSourcePoolLimit(32);
}
