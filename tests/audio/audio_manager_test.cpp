/*
 * Exercises the process-wide audio manager and its session through mode choice, creation in the
 * background, music playback, application and session interruptions, muting, disabling and
 * unusable files. The fixture resets the session and the configured mode, each test makes its
 * manager through the first shared call or the background path, and the fixture ends it before the
 * next test. Music advances on a player thread, so tests that need sound poll frame counts under a
 * deadline. Notifications and completion calls are delivered on the main thread, so a test has to
 * pump or wait before it can see them.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "audio/AudioFilePlayer.h"
#include "audio/CDAudioManager.h"
#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/CDSoundEngine.h"
#include "audio_test_support.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCCountedWork.h"
#include "engine/support/CCNotificationCenter.h"

using namespace audio;
using audiotest::fixture;
using audiotest::waitFor;

namespace {

// No manager exists when a test body starts, so a test can set the session's state, such as other
// audio playing, before the manager is made and first decides its category.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session()->reset();
        CDAudioManager::configure(kAMModeFxPlusMusicIfNoOtherAudio);
    }
    void TearDown() override {
        // The order matters. Ending the manager first and pumping next lets work still queued for
        // the main thread run inside this test and not in its successor. The pool is popped after
        // the pump, so objects autoreleased by that work go too, and the session is reset last,
        // when no manager is left to change it.
        CDAudioManager::end();
        CDPumpMainThread();
        CDRemoveObserver(this);
        engine::CCPoolManager::sharedPoolManager()->pop();
        session()->reset();
        // The mode a test chose outlives its manager: the next manager made in this process,
        // by whichever test, starts in the default again.
        CDAudioManager::configure(kAMModeFxPlusMusicIfNoOtherAudio);
    }
    static CDAudioSession* session() { return CDAudioSession::sharedSession(); }

    // Waits until the channel's player has handed some of its sound to the mixer.
    static bool waitForSound(CDLongAudioSource* channel, int64_t beyond = 0) {
        // The player is fetched anew at each poll, because loading a file can replace it and a
        // channel without a usable file has none. The comparison is strict, so the default of 0
        // asks for at least one frame.
        return waitFor([&] {
            AudioFilePlayer* player = channel->audioSourcePlayer();
            return player && player->framesPlayed() > beyond;
        });
    }
};

// Counts completion calls. It derives from the engine's base object because the manager takes its
// listener as such an object together with a member function selector.
struct Listener : engine::CCObject {
    void finished() { ++calls; }
    int calls = 0;
};

}  // namespace

TEST_F(AudioManagerTest, ModesDecideCategoryAndWhetherMusicMayPlay) {
    struct Case {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    };
    // The mode that looks at other audio appears with both answers: with none playing it gives
    // solo ambient and music, with some playing it gives ambient and no music. The last two rows
    // repeat that pair for numbers outside the known modes.
    const Case cases[] = {
        {kAMModeFxOnly, false, kCDAudioSessionCategoryAmbient, false},
        {kAMModeFxPlusMusic, true, kCDAudioSessionCategorySoloAmbient, true},
        {kAMModeFxPlusMusicIfNoOtherAudio, false, kCDAudioSessionCategorySoloAmbient, true},
        {kAMModeFxPlusMusicIfNoOtherAudio, true, kCDAudioSessionCategoryAmbient, false},
        {kAMModeMediaPlayback, true, kCDAudioSessionCategoryPlayback, true},
        {kAMModePlayAndRecord, false, kCDAudioSessionCategoryPlayAndRecord, true},
        {7, true, kCDAudioSessionCategoryAmbient, false},  // unknown modes behave as 2
        {-1, false, kCDAudioSessionCategorySoloAmbient, true},
    };
    CDAudioManager* manager = CDAudioManager::sharedManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Other audio has to be set before the mode, since changing it alone does not make the
        // manager decide again; setMode does. One manager runs through the whole table, so each
        // row also covers the switch from the row before.
        session()->setOtherAudioPlaying(c.otherAudio);
        manager->setMode(c.mode);
        // The category is read from the session as well as from the manager, which shows that it
        // was applied and not merely remembered.
        EXPECT_EQ(session()->category(), c.category);
        EXPECT_EQ(manager->audioSessionCategory(), c.category);
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music);
        EXPECT_EQ(manager->isOtherAudioPlaying(), c.otherAudio);
    }
    // Muting is read from the session's current route at the time of the question, so no call to
    // setMode is needed in between.
    session()->setCurrentRoute("");
    EXPECT_TRUE(manager->isDeviceMuted());
    session()->setCurrentRoute("Headphones");
    EXPECT_FALSE(manager->isDeviceMuted());
}

TEST_F(AudioManagerTest, CreationPostsInitialisedAndTheBackgroundPathGetsThere) {
    int posted = 0;
    // Registered before creation starts, so the notification cannot slip past. The plain counter
    // needs no lock, because the callback runs on the main thread, as it checks itself.
    CDAddObserver(this, kCDN_AudioManagerInitialised, [&posted] {
        EXPECT_TRUE(CDIsMainThread());
        ++posted;
    });
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    CDAudioManager::initAsynchronously(kAMModeFxOnly);
    // Counted until the notification is queued: a frame that waits for counted work finds the
    // manager made and hears of it.
    ASSERT_TRUE(engine::CCCountedWork::waitUntilNone(60));
    // The state changes on the background thread while the notification waits in the main thread's
    // queue. Until the pump the manager is therefore initialised and the count is still 0.
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_EQ(posted, 0);
    CDPumpMainThread();
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // The fixture configured a different mode, so this value can only have come from the
    // asynchronous call.
    EXPECT_EQ(manager->mode(), kAMModeFxOnly);
    EXPECT_TRUE(manager->soundEngine()->functioning());
    EXPECT_EQ(posted, 1);
}

// The background path makes the manager on a thread of its own, but what belongs to the main
// thread (the engine's notification center, the autorelease pools) is touched only there:
// the manager starts observing the engine's notifications at the main thread's next pump.
TEST_F(AudioManagerTest, TheBackgroundPathLeavesTheMainThreadsObjectsToTheMainThread) {
    engine::CCPoolManager* pools = engine::CCPoolManager::sharedPoolManager();
    // A fresh pool starts with a count of zero and becomes the current one, so anything
    // autoreleased during the background creation would show up in its count.
    pools->push();
    engine::CCAutoreleasePool* pool = pools->getCurReleasePool();
    CDAudioManager::initAsynchronously(kAMModeFxOnly);
    // Waits without delivering anything to the main thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polling the state alone keeps the main thread's queue untouched, which the pool check below
    // depends on. The deadline turns a stuck background thread into a failure instead of an
    // endless loop.
    while (CDAudioManager::sharedManagerState() != kAMStateInitialised &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_EQ(pool->count(), 0u) << "an object was autoreleased from the background thread";

    CDPumpMainThread();
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // Dropping the context first gives the notification something to repair. If the pump had not
    // registered the manager as an observer, the post would go unheard and the context would stay
    // null.
    manager->audioSessionInterrupted();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    CDPostNotification(kCDN_BadAlContext);  // heard through the engine's notification center
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
    pools->pop();
}

TEST_F(AudioManagerTest, MusicWaitsWhileAnotherApplicationPlays) {
    session()->setOtherAudioPlaying(true);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string music = fixture("music_stereo.mp3");
    manager->playBackgroundMusic(music.c_str(), true);
    CDLongAudioSource* channel = manager->backgroundMusic();
    // State 1 does not prove that the file opened, since an unusable file leaves the same state.
    // The player pointer tells the two apart, so it is checked as well.
    EXPECT_EQ(channel->state(), 1);
    ASSERT_NE(channel->audioSourcePlayer(), nullptr);
    // A true loop argument becomes -1, which stands for endless repetition.
    EXPECT_EQ(channel->numberOfLoops(), -1);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // A player of our own, playing, shows the mixer running meanwhile: by the time it has
    // handed over a tenth of a second, a started channel would have handed over some too.
    std::unique_ptr<AudioFilePlayer> witness = AudioFilePlayer::create(music.c_str());
    ASSERT_NE(witness, nullptr);
    ASSERT_TRUE(witness->play());
    ASSERT_TRUE(waitFor([&] { return witness->framesPlayed() > witness->sampleRate() / 10; }));
    // The count must be exactly 0: the music was loaded and prepared but never started, although
    // the mixer was demonstrably consuming sound from the witness.
    EXPECT_EQ(channel->audioSourcePlayer()->framesPlayed(), 0);
    witness->stop();
}

TEST_F(AudioManagerTest, MusicStreamsOnItsOwnWhileTheMainThreadDoesNothing) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    AudioFilePlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 1.0, 0.01);
    // No pumping, no frames: the player's own thread keeps feeding the mixer, past the end
    // of the one-second file because it loops.
    const auto start = std::chrono::steady_clock::now();
    // The limit is 33075 frames, one and a half times the 22050 frames of a one-second file, so it
    // can only be passed after the loop has wrapped around. The frame count therefore keeps
    // growing across the wrap.
    while (player->framesPlayed() <= 22050 * 3 / 2) {
        // Checked inside the loop so that a stalled player fails the test after a minute instead
        // of hanging it.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(manager->backgroundMusic()->paused());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, TheSameFileAgainRestartsWithoutReloading) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string music = fixture("music_stereo.mp3");
    manager->playBackgroundMusic(music.c_str(), true);
    AudioFilePlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_TRUE(waitForSound(manager->backgroundMusic(), 4096));
    // Halfway through the one-second loop; a restart comes back to the start, so afterwards the
    // player stands no further on than it has played since the call, however long the player
    // thread ran on between the call and the check.
    ASSERT_TRUE(waitFor([player] { return player->currentTime() > 0.5; }));
    // Taken before the call, so frames played around the restart are counted in the allowance. The
    // frame count is not reset by a restart, which is what makes the difference usable.
    const int64_t playedBefore = player->framesPlayed();
    manager->playBackgroundMusic(music.c_str(), true);
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), player);
    // The position is read before the frame count below, so sound played between the two reads can
    // only widen the allowance.
    const double position = player->currentTime();
    const double playedSince =
        static_cast<double>(player->framesPlayed() - playedBefore) / player->sampleRate();
    // Suppose 0.1 s was played since the call. A restarted player stands near 0.1, under the limit
    // of 0.35, while one that carried on from beyond 0.5 would stand past 0.6 and fail.
    EXPECT_LT(position, playedSince + 0.25);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Another file replaces the player.
    manager->playBackgroundMusic(fixture("tone_mono.mp3").c_str(), false);
    EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    // A new player could be placed at the old one's address, so the path shows the change where
    // comparing pointers might not.
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), fixture("tone_mono.mp3"));
}

TEST_F(AudioManagerTest, FinishedMusicTellsTheListenerOnTheMainThread) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    Listener listener;
    // Set before playback starts, so that even a very short file cannot finish unheard.
    manager->setBackgroundMusicCompletionListener(&listener, callfunc_selector(Listener::finished));
    manager->playBackgroundMusic(fixture("tone_mono.mp3").c_str(), false);
    ASSERT_TRUE(waitForSound(manager->backgroundMusic()));
    // The wait has to let main-thread work through, since the completion call arrives there and
    // not on the player's thread.
    ASSERT_TRUE(waitFor([&listener] { return listener.calls == 1; }));
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    AudioFilePlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    // Finishing rewinds the position but leaves the frame count standing, so the count still shows
    // that the file was played, here at least 6929 frames.
    EXPECT_GE(player->framesPlayed(), 11025 - 4096);
    EXPECT_EQ(player->currentTime(), 0.0);  // back at the start, ready to play again
}

TEST_F(AudioManagerTest, ResignStopsWithBehaviourTwoAndNothingComesBackByItself) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // The second argument makes the manager follow the application's notifications by itself, so
    // this test never calls its handlers directly.
    manager->setResignBehavior(kAMResignBehaviorStop, true);
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());

    CDApplicationWillResignActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Resigning falls back to the ambient category whatever the mode had chosen.
    EXPECT_EQ(session()->category(), kCDAudioSessionCategoryAmbient);

    // Another application started playing meanwhile: the category is decided again.
    session()->setOtherAudioPlaying(true);
    CDApplicationDidBecomeActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    EXPECT_EQ(session()->category(), kCDAudioSessionCategoryAmbient);

    // The change in other audio is not noticed by itself. It takes the full pair of resigning and
    // returning below to decide again, after which music is allowed but the stopped track stays
    // stopped.
    session()->setOtherAudioPlaying(false);
    CDApplicationDidBecomeActive();  // not resigned: nothing is decided again
    EXPECT_FALSE(manager->willPlayBackgroundMusic());

    CDApplicationWillResignActive();
    CDApplicationDidBecomeActive();
    EXPECT_TRUE(manager->willPlayBackgroundMusic());
    EXPECT_EQ(session()->category(), kCDAudioSessionCategorySoloAmbient);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ResignPausesWithBehaviourOneAndResumesOnReturn) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->setResignBehavior(kAMResignBehaviorPause, false);
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    // Without automatic handling the notifications are not followed.
    CDApplicationWillResignActive();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Called directly, the handlers work even though automatic handling is off; that switch
    // governs just the notifications.
    manager->applicationWillResignActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // This mark separates a pause made by the system from one asked for by the user, and it is
    // cleared on return. The right channel was not playing, so it is not marked and has nothing to
    // resume.
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    EXPECT_FALSE(manager->audioSourceForChannel(kASC_Right)->systemPaused());
    manager->applicationDidBecomeActive();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());

    manager->applicationWillTerminate();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, InterruptionsDropAndRestoreTheEffectsContext) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    ASSERT_EQ(alcGetCurrentContext(), context);
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);

    // Interruptions do not nest: after two beginnings a single end restores everything, with one
    // activation attempt, and the surplus end further down adds no other.
    session()->beginInterruption();
    session()->beginInterruption();
    EXPECT_TRUE(manager->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(session()->isActive());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());  // the system pauses its players

    session()->endInterruption();
    EXPECT_EQ(session()->activationAttempts(), 1);
    EXPECT_TRUE(session()->isActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());  // the music channel plays again
    session()->endInterruption();
    EXPECT_EQ(session()->activationAttempts(), 1);
}

TEST_F(AudioManagerTest, ResumingRetriesTheSessionAndRestoresTheContextAnyway) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    manager->audioSessionInterrupted();
    // The first two attempts fail and the third succeeds, which gives the count of 3 and two
    // sleeps.
    session()->failActivations(2);
    manager->audioSessionResumed();  // sleeps 0.5 s twice
    EXPECT_EQ(session()->activationAttempts(), 3);
    EXPECT_TRUE(session()->isActive());
    EXPECT_EQ(alcGetCurrentContext(), context);

    manager->audioSessionInterrupted();
    // More failures than the manager has retries, so activation never succeeds. One first attempt
    // and ten retries make 11, measured against the earlier count because the session keeps adding
    // up. The context is made current again even so.
    session()->failActivations(100);
    const int before = session()->activationAttempts();
    manager->audioSessionResumed();  // gives up after ten retries
    EXPECT_EQ(session()->activationAttempts() - before, 11);
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(AudioManagerTest, AnEffectPlayedDuringAnInterruptionRecoversTheContext) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    CDSoundEngine* effects = manager->soundEngine();
    // Loaded while the context is still there, so that the lost context is the one thing that can
    // make the play below fail.
    ASSERT_TRUE(effects->loadBuffer(0, fixture("tone_mono16.wav").c_str()));
    manager->audioSessionInterrupted();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // The failed play posts the bad-context notification; the manager resumes the session.
    EXPECT_EQ(effects->playSound(0, 0, 1, 0, 1, false), kCDSoundNoSource);
    EXPECT_FALSE(manager->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), effects->openALContext());
    EXPECT_NE(effects->playSound(0, 0, 1, 0, 1, false), kCDSoundNoSource);
}

TEST_F(AudioManagerTest, MuteSilencesMusicAndAMutedChannelStaysSilentWithANewFile) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // The channel stays the same object while loads swap the player inside it, so the channel
    // pointer can be kept but the player has to be asked for each time.
    CDLongAudioSource* music = manager->backgroundMusic();
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    music->setVolume(0.6f);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.6f);

    manager->setMute(true);
    EXPECT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    EXPECT_TRUE(manager->soundEngine()->mute());
    music->setVolume(0.4f);  // remembered, still silent
    EXPECT_EQ(music->audioSourcePlayer()->volume(), 0.0f);

    // The new player knows nothing of the mute, so the channel has to pass it on during loading,
    // or the new file would be heard.
    music->load(fixture("tone_mono.mp3").c_str());
    ASSERT_NE(music->audioSourcePlayer(), nullptr);
    EXPECT_EQ(music->audioSourcePlayer()->volume(), 0.0f);

    // Muted, the manager does not start music.
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    manager->setMute(false);
    // The volume of 0.4 was set while muted and reaches the player now, having outlasted two file
    // loads.
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.4f);
    // Comparisons with NaN are false, so it can pass through a plain range check. The channel
    // stores 0 for it.
    music->setVolume(std::nanf(""));
    EXPECT_EQ(music->volume(), 0.0f);
}

TEST_F(AudioManagerTest, DisablingPausesAndRewindsAndBlocksPlaying) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(fixture("music_stereo.mp3").c_str(), true);
    // The manager's switch reaches both the music channel and the effects engine. The channel
    // refuses on its own account too, as the direct play call below shows.
    manager->setEnabled(false);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->soundEngine()->enabled());
    manager->backgroundMusic()->play();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    manager->backgroundMusic()->play();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, AMusicFileThatCannotBeOpenedMakesEveryCallANoOp) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // Three ways to fail: content that is not audio, a file that does not exist and an empty path.
    // All go through the same manager and channel, so each failure must leave the channel fit for
    // the next.
    for (const std::string& path : {fixture("not_audio.mp3"), fixture("missing.mp3"), std::string("")}) {
        SCOPED_TRACE(path);
        manager->playBackgroundMusic(path.c_str(), true);
        CDLongAudioSource* music = manager->backgroundMusic();
        EXPECT_EQ(music->state(), 1);
        EXPECT_EQ(music->audioSourcePlayer(), nullptr);
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
        // With no player behind the channel, each of these calls has to cope with a null player;
        // reaching the check after them without a crash is part of the test.
        manager->pauseBackgroundMusic();
        manager->resumeBackgroundMusic();
        manager->rewindBackgroundMusic();
        manager->stopBackgroundMusic();
        music->setVolume(0.5f);
        music->setNumberOfLoops(3);
        music->setMute(true);
        music->setMute(false);
        music->setEnabled(false);
        music->setEnabled(true);
        EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    }
    manager->playBackgroundMusic(nullptr, true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Channel number 2 is refused with null even for a good file, while a valid number returns the
    // manager's own channel object and not a new one.
    EXPECT_EQ(manager->audioSourceLoad(fixture("tone_mono.mp3").c_str(), 2), nullptr);
    EXPECT_EQ(manager->audioSourceLoad(fixture("tone_mono.mp3").c_str(), kASC_Right),
              manager->audioSourceForChannel(kASC_Right));
}
