#include <AL/al.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/CDAudioManager.h"
#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "audio_test_support.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCCountedWork.h"

using namespace audio;
using audiotest::fixture;
using audiotest::waitFor;

namespace {

class SoundSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new CDSoundEngine();
        ASSERT_TRUE(engine->init());
        ASSERT_TRUE(engine->loadBuffer(0, fixture("tone_mono16.wav").c_str()));
        ASSERT_TRUE(engine->loadBuffer(1, fixture("tone_stereo16.wav").c_str()));
    }
    void TearDown() override {
        engine::CCPoolManager::sharedPoolManager()->pop();
        CDPumpMainThread();
        CDRemoveObserver(this);
        engine->release();
    }
    CDSoundEngine* engine = nullptr;
};

}  // namespace

TEST_F(SoundSourceTest, AHeldSourceIsNeverTakenByPlaySoundUntilReleased) {
    CDSoundSource* held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    held->retain();
    engine::CCPoolManager::sharedPoolManager()->pop();
    const unsigned int heldId = held->sourceId();
    std::set<unsigned int> taken;
    for (int i = 0; i < 64; ++i) taken.insert(engine->playSound(1, 0, 1, 0, 1, false));
    EXPECT_EQ(taken.size(), 31u);
    EXPECT_EQ(taken.count(heldId), 0u);

    held->release();
    taken.clear();
    for (int i = 0; i < 32; ++i) taken.insert(engine->playSound(1, 0, 1, 0, 1, false));
    EXPECT_EQ(taken.count(heldId), 1u);
}

TEST_F(SoundSourceTest, AnInvalidBufferGivesNoSourceAndLeavesNothingLocked) {
    for (int invalid : {-1, 5, 64, 1 << 30}) {
        EXPECT_EQ(engine->soundSourceForSound(invalid, 0), nullptr);
    }
    EXPECT_EQ(engine->soundSourceForSound(0, 3), nullptr);
    std::set<unsigned int> taken;
    for (int i = 0; i < 32; ++i) taken.insert(engine->playSound(1, 0, 1, 0, 1, false));
    EXPECT_EQ(taken.size(), 32u);
}

TEST_F(SoundSourceTest, PropertiesPlayingMuteAndBuffers) {
    CDSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->soundId(), 0);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FLOAT_EQ(source->pan(), 0.0f);
    EXPECT_FALSE(source->looping());
    EXPECT_NEAR(source->durationInSeconds(), 0.25f, 0.001f);

    source->setPan(-0.5f);
    source->setPitch(1.5f);
    source->setLooping(true);
    source->setGain(std::nanf(""));
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_TRUE(source->looping());
    EXPECT_EQ(source->gain(), 0.0f);
    source->setGain(0.8f);

    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->pause());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->rewind());
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->stop());
    EXPECT_FALSE(source->isPlaying());

    source->setMute(true);
    ALfloat gain = -1.0f;
    alGetSourcef(source->sourceId(), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.8f);
    source->setGain(0.2f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.2f);

    EXPECT_TRUE(source->setSoundId(1));
    EXPECT_NEAR(source->durationInSeconds(), 0.1f, 0.001f);
    EXPECT_FALSE(source->setSoundId(9));  // never loaded: the old buffer stays
    EXPECT_EQ(source->soundId(), 1);

    source->setEnabled(false);
    EXPECT_FALSE(source->play());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);
}

TEST_F(SoundSourceTest, InterruptTargetGroupsPassMuteAndEnabledOn) {
    CDSoundSource* a = engine->soundSourceForSound(0, 0);
    CDSoundSource* b = engine->soundSourceForSound(1, 0);
    auto* group = new CDAudioInterruptTargetGroup();
    auto* inner = new CDAudioInterruptTargetGroup();
    group->addAudioInterruptTarget(a);
    group->addAudioInterruptTarget(inner);
    inner->addAudioInterruptTarget(b);
    group->setMute(true);
    EXPECT_TRUE(a->mute());
    EXPECT_TRUE(b->mute());
    group->setEnabled(false);
    EXPECT_FALSE(b->enabled());
    EXPECT_FALSE(b->play());

    // A new member takes the group's state; a removed one keeps its own from then on.
    CDSoundSource* c = engine->soundSourceForSound(0, 0);
    group->addAudioInterruptTarget(c);
    EXPECT_TRUE(c->mute());
    EXPECT_FALSE(c->enabled());
    group->removeAudioInterruptTarget(c);
    group->setMute(false);
    EXPECT_TRUE(c->mute());
    EXPECT_FALSE(a->mute());
    group->removeAudioInterruptTarget(c);  // not a member any more: nothing
    inner->release();
    group->release();
}

TEST(Interpolation, Curves) {
    struct Case {
        int type;
        float start, end, t, expected;
    };
    const Case cases[] = {
        {kCDInterpolationLinear, 0, 1, 0.25f, 0.25f},
        {kCDInterpolationLinear, 2, 4, 0.5f, 3.0f},
        {kCDInterpolationSCurve, 0, 1, 0.5f, 0.5f},
        {kCDInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {kCDInterpolationExponential, 0, 1, 0.5f, 0.03025f},
        {kCDInterpolationExponential, 1, 0, 0.5f, 0.03125f},
        {kCDInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {kCDInterpolationExponential, 1, 0, 0.0f, 1.0f},
        // The curve's offset would give -0.000023 here; the fade never leaves its range.
        {kCDInterpolationExponential, 0, 1, 0.0001f, 0.0f},
        {kCDInterpolationExponential, 0.5f, 1, 0.0001f, 0.5f},
        {kCDInterpolationLinear, 0, 1, 1.0f, 1.0f},
        {kCDInterpolationExponential, 3, 7, 1.5f, 7.0f},
        {9, 0, 1, 0.5f, 0.0f},  // unknown curve
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.start << "->" << c.end << " at " << c.t);
        auto* interpolator = new CDFloatInterpolator();
        interpolator->init(c.type, c.start, c.end);
        EXPECT_NEAR(interpolator->interpolate(c.t), c.expected, 1e-5);
        interpolator->release();
    }
    // Everywhere on the exponential curve, both ways, the value stays between the end points.
    auto* up = new CDFloatInterpolator();
    up->init(kCDInterpolationExponential, 0.2f, 0.9f);
    auto* down = new CDFloatInterpolator();
    down->init(kCDInterpolationExponential, 0.9f, 0.2f);
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        EXPECT_GE(up->interpolate(t), 0.2f);
        EXPECT_LE(up->interpolate(t), 0.9f);
        EXPECT_GE(down->interpolate(t), 0.2f);
        EXPECT_LE(down->interpolate(t), 0.9f);
    }
    up->release();
    down->release();
}

TEST_F(SoundSourceTest, FadersSetTheirPropertyAndStopTheTargetAtTheEnd) {
    CDSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    source->setLooping(true);
    source->play();

    auto* fader = new CDSoundSourceFader();
    ASSERT_TRUE(fader->init(source, kCDInterpolationLinear, 1.0f, 0.0f));
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    fader->setEndValue(0.5f);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    fader->modify(1.0f);  // not told to stop
    EXPECT_FLOAT_EQ(source->gain(), 0.5f);
    EXPECT_TRUE(source->isPlaying());
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.2f);
    EXPECT_FALSE(source->isPlaying());
    fader->release();

    auto* panner = new CDSoundSourcePanner();
    ASSERT_TRUE(panner->init(source, kCDInterpolationSCurve, -1.0f, 1.0f));
    panner->modify(0.5f);
    EXPECT_NEAR(source->pan(), 0.0f, 1e-6);
    EXPECT_EQ(panner->interpolationType(), kCDInterpolationSCurve);
    panner->release();

    auto* bender = new CDSoundSourcePitchBender();
    ASSERT_TRUE(bender->init(source, kCDInterpolationLinear, 1.0f, 2.0f));
    bender->modify(0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    // A fader only takes its own kind of target.
    auto* wrong = new CDSoundSourcePitchBender();
    EXPECT_FALSE(wrong->init(engine, kCDInterpolationLinear, 1.0f, 2.0f));
    wrong->modify(0.5f);  // without a target: nothing
    wrong->release();
    bender->release();

    const unsigned int playing = engine->playSound(1, 0, 1, 0, 1, true);
    auto* master = new CDSoundEngineFader();
    ASSERT_TRUE(master->init(engine, kCDInterpolationExponential, 1.0f, 0.0f));
    master->setStopTargetWhenComplete(true);
    master->modify(0.5f);
    EXPECT_NEAR(engine->masterGain(), 0.03125f, 1e-5);
    master->modify(1.0f);
    EXPECT_EQ(engine->masterGain(), 0.0f);
    ALint state = 0;
    alGetSourcei(playing, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    master->release();
}

TEST(LongAudioFader, PausesTheChannelAtTheEnd) {
    CDAudioSession::sharedSession()->reset();
    // The mode a test before this one configured stays for the next manager: ask for music.
    CDAudioManager::configure(kAMModeFxPlusMusicIfNoOtherAudio);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    CDLongAudioSource* music = manager->backgroundMusic();
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    auto* fader = new CDLongAudioSourceFader();
    ASSERT_TRUE(fader->init(music, kCDInterpolationLinear, 1.0f, 0.0f));
    EXPECT_FALSE(fader->init(manager->soundEngine(), kCDInterpolationLinear, 1.0f, 0.0f));
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
    EXPECT_TRUE(music->isPlaying());
    fader->modify(1.0f);
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->paused());
    fader->release();
    CDAudioManager::end();
    CDPumpMainThread();
}

// The loader blocks opening a named pipe until the test opens its other end, so each step of
// the progress can be seen. A pipe is not a regular file: its load fails and the load goes on.
TEST_F(SoundSourceTest, BackgroundLoadingReportsProgressThenCompletesOnTheMainThread) {
    audiotest::TempDir dir;
    std::vector<std::string> pipes;
    for (int i = 0; i < 3; ++i) {
        pipes.push_back(dir.file("pipe" + std::to_string(i) + ".wav"));
        ASSERT_EQ(mkfifo(pipes.back().c_str(), 0600), 0);
    }
    int completions = 0;
    CDAddObserver(this, kCDN_AsynchLoadComplete, [&completions] {
        EXPECT_TRUE(CDIsMainThread());
        ++completions;
    });
    engine::CCArray* requests = engine::CCArray::create(
        CDBufferLoadRequest::create(5, fixture("tone_mono16.wav").c_str()),
        CDBufferLoadRequest::create(6, pipes[0].c_str()), CDBufferLoadRequest::create(70, pipes[1].c_str()),
        CDBufferLoadRequest::create(7, pipes[2].c_str()), nullptr);
    const int countedBefore = engine::CCCountedWork::underWay();
    engine->loadBuffersAsynchronously(requests);
    engine::CCPoolManager::sharedPoolManager()->pop();  // the loader holds its requests

    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitFor([&] { return engine->asynchLoadProgress() == expected[i]; }));
        // Meanwhile the main thread plays from the table the loader writes to.
        EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundMuted);
        EXPECT_EQ(completions, 0);
        // A frame on the virtual clock waits for the loading, however long it takes.
        EXPECT_EQ(engine::CCCountedWork::underWay(), countedBefore + 1);
        const int fd = open(pipes[i].c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // Once the count is done the completion is queued for the main thread, heard only when it
    // delivers its queue.
    ASSERT_TRUE(engine::CCCountedWork::waitUntilNone(60));
    EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
    ASSERT_GT(CDPendingMainThreadItems(), 0);
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_TRUE(engine->validateBufferId(5));
    EXPECT_FALSE(engine->validateBufferId(6));
    EXPECT_EQ(engine->bufferTotal(), 80);  // request 70 grew the table from the loader's thread
}

namespace {

// Records on which thread it was destroyed.
class WatchedEngine : public CDSoundEngine {
public:
    explicit WatchedEngine(std::atomic<int>* destroyedOn) : destroyedOn_(destroyedOn) {}
    ~WatchedEngine() override { destroyedOn_->store(CDIsMainThread() ? 1 : 2); }

private:
    std::atomic<int>* destroyedOn_;
};

}  // namespace

// An engine whose last reference is the loader's is torn down on the main thread once the
// loading ends: its teardown makes its OpenAL context current and then clears the current one,
// which from the loader's thread would pull the context from under the main thread.
TEST(BackgroundLoadingEnd, TheLoadersReferenceIsLetGoOnTheMainThread) {
    std::atomic<int> destroyedOn{0};
    CDSoundEngine* engine = new WatchedEngine(&destroyedOn);
    ASSERT_TRUE(engine->init());
    CDBufferLoadRequest* request = CDBufferLoadRequest::create(0, fixture("tone_mono16.wav").c_str());
    engine->loadBuffersAsynchronously(std::vector<CDBufferLoadRequest*>{request});
    engine::CCPoolManager::sharedPoolManager()->pop();
    engine->release();  // the loader holds the only reference now

    ASSERT_TRUE(waitFor([&] { return destroyedOn != 0; }));
    EXPECT_EQ(destroyedOn, 1);
}
