#pragma once
// The owner of everything audible: the audio session, the effects engine and two long-audio
// channels (music). Decides from its mode whether music may play, mutes and disables
// everything at once, follows the application's life cycle and recovers the effects after an
// audio interruption.

#include <memory>
#include <mutex>
#include <string>

#include "audio/AudioFilePlayer.h"
#include "audio/CDAudioInterruptTarget.h"
#include "audio/CDAudioSession.h"

namespace audio {

class CDSoundEngine;
class CDLongAudioSource;

enum tAudioManagerMode {
    kAMModeFxOnly = 0,
    kAMModeFxPlusMusic = 1,
    kAMModeFxPlusMusicIfNoOtherAudio = 2,
    kAMModeMediaPlayback = 3,
    kAMModePlayAndRecord = 4,
};

enum tAudioManagerResignBehavior {
    kAMResignBehaviorNone = 0,
    kAMResignBehaviorPause = 1,
    kAMResignBehaviorStop = 2,
};

enum tAudioManagerState {
    kAMStateUninitialised = 0,
    kAMStateInitialising = 1,
    kAMStateInitialised = 2,
};

enum tAudioSourceChannel {
    kASC_Left = 0,
    kASC_Right = 1,
};

class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) { (void)audioSource; }
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) { (void)audioSource; }
};

// One long-audio channel around a file audio player. A file that cannot be opened leaves the
// channel loaded without a player: every player operation is then silently skipped.
class CDLongAudioSource : public CDAudioInterruptTarget, public AudioFilePlayerDelegate {
public:
    CDLongAudioSource() = default;
    ~CDLongAudioSource() override;
    bool init();

    void load(const char* filePath);
    void play();
    void stop();
    void pause();
    void resume();
    void rewind();
    bool isPlaying() const;

    float volume() const { return volume_; }
    void setVolume(float volume);  // NaN is 0
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    AudioFilePlayer* audioSourcePlayer() const { return player_.get(); }
    const std::string& audioSourceFilePath() const { return filePath_; }
    CDLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    bool paused() const { return paused_; }
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool systemPaused) { systemPaused_ = systemPaused; }
    int state() const { return state_; }

    void audioPlayerDidFinishPlaying(AudioFilePlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(AudioFilePlayer* player) override;
    void audioPlayerEndInterruption(AudioFilePlayer* player) override;

private:
    std::unique_ptr<AudioFilePlayer> player_;
    std::string filePath_;
    int numberOfLoops_ = 0;
    float volume_ = 1.0f;
    CDLongAudioSourceDelegate* delegate_ = nullptr;  // not retained
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool systemPaused_ = false;
    int state_ = 0;  // 0 nothing loaded, 1 loaded
};

class CDAudioManager : public CDAudioInterruptTarget,
                       public CDAudioSessionDelegate,
                       public CDLongAudioSourceDelegate {
public:
    static CDAudioManager* sharedManager();
    // The manager when it exists, without making one.
    static CDAudioManager* existingManager();
    static void configure(int mode);
    static void initAsynchronously(int mode);
    static int sharedManagerState();
    static void end();

    CDAudioManager() = default;
    ~CDAudioManager() override;
    bool init(int mode);

    void setMode(int mode);
    int mode() const { return mode_; }
    bool audioSessionSetCategory(const char* category);
    bool audioSessionSetActive(bool active);
    const std::string& audioSessionCategory() const { return audioSessionCategory_; }
    bool isOtherAudioPlaying();
    bool isDeviceMuted();

    CDSoundEngine* soundEngine() const { return soundEngine_; }
    CDLongAudioSource* backgroundMusic() const { return audioSourceChannels_[kASC_Left]; }
    CDLongAudioSource* audioSourceForChannel(int channel) const;
    CDLongAudioSource* audioSourceLoad(const char* filePath, int channel);
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }

    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    void setBackgroundMusicCompletionListener(engine::CCObject* listener, engine::SEL_CallFunc selector);
    // With autoHandle the manager follows the application's resign, become-active and
    // terminate events by itself (see the CDApplication... functions below).
    void setResignBehavior(int resignBehavior, bool autoHandle);
    int resignBehavior() const { return resignBehavior_; }

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;
    void beginInterruption() override { audioSessionInterrupted(); }
    void endInterruption() override { audioSessionResumed(); }
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();

    bool isInterrupted() const { return interrupted_; }

    // Notification-centre entries.
    void onBadAlContext(engine::CCObject* sender);
    void onApplicationWillResignActive(engine::CCObject* sender);
    void onApplicationDidBecomeActive(engine::CCObject* sender);
    void onApplicationWillTerminate(engine::CCObject* sender);

private:
    // Registers with the engine's notification center; main thread only.
    void observeEngineNotifications();

    CDSoundEngine* soundEngine_ = nullptr;                            // owned
    CDLongAudioSource* audioSourceChannels_[2] = {nullptr, nullptr};  // owned
    std::string audioSessionCategory_;
    int mode_ = kAMModeFxPlusMusicIfNoOtherAudio;
    engine::CCObject* completionListener_ = nullptr;  // not retained
    engine::SEL_CallFunc completionSelector_ = nullptr;
    bool willPlayBackgroundMusic_ = false;
    bool mute_ = false;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool enabled_ = true;
    bool isObservingAppEvents_ = false;
    int resignBehavior_ = kAMResignBehaviorNone;
};

// The platform shell calls these from the application's life-cycle events, on the main thread.
// They post the platform's notifications ("UIApplicationWillResignActiveNotification", ...) to
// the engine's notification centre, where a manager told to handle them automatically listens.
void CDApplicationWillResignActive();
void CDApplicationDidBecomeActive();
void CDApplicationWillTerminate();

}  // namespace audio

namespace audio {

// Creates the shared manager on a thread of its own, counted (engine::CCCountedWork) from
// start() until the manager's "initialised" notification is queued for the main thread.
class CDAsynchInitialiser : public engine::CCObject {
public:
    void start();
    void main();
};

}  // namespace audio
