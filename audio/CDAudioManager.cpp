/*
 * Runs the application's sound from one shared manager, which turns a mode into a session category
 * and a decision on whether music may play. Music requests go through its left channel, whose file
 * player reports the end of a file back through the channel to the manager's listener. The manager
 * is made under s_classMutex, on first request or on a background thread, while s_state can be
 * read without waiting. Mute, enable and life-cycle changes pass down to both channels. An
 * interruption detaches the OpenAL context, and its end reactivates the session before attaching
 * the context again.
 */
#include "audio/CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/CDAudioThreads.h"
#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/CDSoundEngine.h"
#include "engine/platform/CCCountedWork.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCNotificationCenter.h"

namespace audio {

// Long-audio channel

CDLongAudioSource::~CDLongAudioSource() {
    // Detached first, so that nothing the player does during its own teardown reports to a channel
    // that is going away.
    if (player_) player_->setDelegate(nullptr);
}

bool CDLongAudioSource::init() {
    state_ = 0;
    volume_ = 1.0f;
    mute_ = false;
    enabled_ = true;
    return true;
}

// A null path changes nothing. After any other path state_ is 1, even when no player could be
// made, so a repeat of that path takes the short way and opens nothing.
void CDLongAudioSource::load(const char* filePath) {
    if (!filePath) return;
    if (state_ == 1 && filePath_ == filePath) {
        // Same file again: start over without reloading.
        pause();
        // Must follow pause(): rewind() clears paused_, so the channel ends at 0.0 and not paused.
        rewind();
        return;
    }
    if (state_ == 1) {
        // The old player is destroyed before the new one is created, so one channel never holds
        // two open files.
        filePath_.clear();
        player_.reset();
    }
    filePath_ = filePath;
    const std::string fullPath = CDUtilities::fullPathFromRelativePath(filePath);
    player_ = AudioFilePlayer::create(fullPath.c_str());
    if (player_) {
        player_->prepareToPlay();
        player_->setDelegate(this);
        // Told before volume and loops are applied, so values the delegate sets on the channel
        // here still reach the new player below.
        if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        // A muted channel stays silent with its new file.
        player_->setVolume(mute_ ? 0.0f : volume_);
        player_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = 1;
}

// Ignored while disabled. Clears both pause flags, so a later return to the foreground does not
// resume a channel that was started by hand.
void CDLongAudioSource::play() {
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    if (player_) player_->play();
}

void CDLongAudioSource::stop() {
    paused_ = false;
    if (player_) player_->stop();
}

// Sets paused_ even when nothing was playing, so a later resume() starts a channel that was loaded
// but never played.
void CDLongAudioSource::pause() {
    paused_ = true;
    if (player_) player_->pause();
}

// Leaves systemPaused_ alone; applicationDidBecomeActive() clears it after calling this.
void CDLongAudioSource::resume() {
    paused_ = false;
    if (player_) player_->play();
}

// Clears paused_ as well: after pause() and rewind(), the manager's resumeBackgroundMusic() does
// nothing and play() is needed.
void CDLongAudioSource::rewind() {
    paused_ = false;
    if (player_) player_->setCurrentTime(0.0);
}

bool CDLongAudioSource::isPlaying() const {
    if (state_ == 0 || !player_) return false;
    return player_->isPlaying();
}

// While muted only the stored value changes. With mute on, setVolume(0.5) keeps the player at 0,
// and setMute(false) then brings it to 0.5.
void CDLongAudioSource::setVolume(float volume) {
    if (std::isnan(volume)) volume = 0.0f;
    volume_ = volume;
    if (state_ == 1 && !mute_ && player_) player_->setVolume(volume);
}

// Stored even without a player, because load() applies the count to the next file.
void CDLongAudioSource::setNumberOfLoops(int loops) {
    if (player_) player_->setNumberOfLoops(loops);
    numberOfLoops_ = loops;
}

// Works through the player's volume alone, so a muted file keeps running and is further on when
// the sound returns.
void CDLongAudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (player_) player_->setVolume(mute ? 0.0f : volume_);
    mute_ = mute;
}

// Disabling leaves the channel at the start with paused_ false; enabling it again does not start
// playback.
void CDLongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) {
        pause();
        rewind();
    }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(AudioFilePlayer* player, bool successfully) {
    (void)player;
    (void)successfully;
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(AudioFilePlayer* player) { (void)player; }

void CDLongAudioSource::audioPlayerEndInterruption(AudioFilePlayer* player) {
    (void)player;
    if (!player_) return;
    if (backgroundMusic_) {
        // Asks for the existing manager so that the end of an interruption cannot create one. The
        // right channel skips this check, as it is not marked as background music.
        CDAudioManager* manager = CDAudioManager::existingManager();
        if (manager && !manager->willPlayBackgroundMusic()) return;
    }
    player_->play();
}

// Audio manager: class side

namespace {

// Guards s_sharedManager and its creation. s_state is atomic, so sharedManagerState() answers even
// while another thread holds this lock to build the manager.
std::mutex s_classMutex;
CDAudioManager* s_sharedManager = nullptr;
bool s_configured = false;
int s_configuredMode = kAMModeFxPlusMusicIfNoOtherAudio;
std::atomic<int> s_state{kAMStateUninitialised};

}  // namespace

CDAudioManager* CDAudioManager::sharedManager() {
    bool created = false;
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_classMutex);
        if (!s_sharedManager) {
            const int mode = s_configured ? s_configuredMode : kAMModeFxPlusMusicIfNoOtherAudio;
            s_sharedManager = new CDAudioManager();
            // Runs with s_classMutex held, and that mutex is not recursive: nothing init() calls
            // may come back to sharedManager() or existingManager() on this thread.
            s_sharedManager->init(mode);
            s_state.store(kAMStateInitialised);
            created = true;
        }
        manager = s_sharedManager;
    }
    // Posted after the lock is released, so a listener can call sharedManager() without blocking
    // on it.
    if (created) CDPostNotification(kCDN_AudioManagerInitialised);
    return manager;
}

CDAudioManager* CDAudioManager::existingManager() {
    std::lock_guard<std::mutex> lock(s_classMutex);
    return s_sharedManager;
}

// Affects only a manager made later; a living one changes through setMode(). Takes no lock, since
// initAsynchronously() calls it with s_classMutex already held.
void CDAudioManager::configure(int mode) {
    s_configuredMode = mode;
    s_configured = true;
}

void CDAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::mutex> lock(s_classMutex);
    // The first request wins: a second call while the manager is being made, or once it exists, is
    // dropped together with its mode.
    if (s_state.load() != kAMStateUninitialised) return;
    s_state.store(kAMStateInitialising);
    configure(mode);
    auto* initialiser = new CDAsynchInitialiser();
    initialiser->start();
    // Gives up the creator's reference; start() has taken another for the thread.
    initialiser->release();
}

int CDAudioManager::sharedManagerState() { return s_state.load(); }

// Joining comes before locking, because the background thread needs s_classMutex to finish and
// would otherwise never end. The configured mode survives for the next manager.
void CDAudioManager::end() {
    // A manager still being made in the background is finished first, then ended.
    CDJoinAudioThreads();
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_classMutex);
        manager = s_sharedManager;
        s_sharedManager = nullptr;
        s_state.store(kAMStateUninitialised);
    }
    // Released outside the lock, since a channel callback during teardown may ask for
    // existingManager().
    CC_SAFE_RELEASE(manager);
}

void CDAsynchInitialiser::start() {
    retain();  // the thread's reference
    // Made before the thread starts and copied into it, so the work is already counted when
    // start() returns.
    const engine::CCCountedWork counted;
    CDStartAudioThread([this, counted] {
        main();
        // The manager's "initialised" notification is queued for the main thread by now.
        counted.finish();
        // Comes last, because it may destroy this object.
        release();
    });
}

void CDAsynchInitialiser::main() { CDAudioManager::sharedManager(); }

// Audio manager: instance side

bool CDAudioManager::init(int mode) {
    CDAudioSession::sharedSession()->setDelegate(this);
    mute_ = false;
    resigned_ = false;
    interrupted_ = false;
    audioSessionActive_ = false;
    enabled_ = true;
    isObservingAppEvents_ = false;
    resignBehavior_ = kAMResignBehaviorNone;
    setMode(mode);
    soundEngine_ = new CDSoundEngine();
    soundEngine_->init();
    for (int i = 0; i < 2; ++i) {
        audioSourceChannels_[i] = new CDLongAudioSource();
        audioSourceChannels_[i]->init();
    }
    // Only the left channel gets the manager as delegate, so the end of a file on the right
    // channel never reaches the completion listener.
    audioSourceChannels_[kASC_Left]->setBackgroundMusic(true);
    audioSourceChannels_[kASC_Left]->setDelegate(this);
    // The engine's notification center and its autorelease pools belong to the main thread;
    // a manager made in the background starts observing at the main thread's next pump.
    if (CDIsMainThread()) {
        observeEngineNotifications();
    } else {
        // Keeps the manager alive until the queued call has run, even if end() drops the shared
        // reference first.
        retain();
        CDPerformOnMainThread([this] {
            observeEngineNotifications();
            release();
        });
    }
    return true;
}

void CDAudioManager::observeEngineNotifications() {
    engine::CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, callfuncO_selector(CDAudioManager::onBadAlContext), kCDN_BadAlContext, nullptr);
}

CDAudioManager::~CDAudioManager() {
    engine::CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    // The channels are null when init() never ran, and stopBackgroundMusic() would then
    // dereference null.
    if (audioSourceChannels_[kASC_Left]) stopBackgroundMusic();
    CC_SAFE_RELEASE(soundEngine_);
    for (CDLongAudioSource*& channel : audioSourceChannels_) CC_SAFE_RELEASE_NULL(channel);
    CDAudioSession* session = CDAudioSession::sharedSession();
    // Cleared only if it is still this object: a new manager may have registered itself while a
    // queued reference kept the old one alive.
    if (session->delegate() == this) session->setDelegate(nullptr);
    audioSessionSetActive(false);
}

// Stores the mode as given, so applicationDidBecomeActive() can decide again from it. Music that
// is already playing is not stopped here, even when willPlayBackgroundMusic_ becomes false.
void CDAudioManager::setMode(int mode) {
    mode_ = mode;
    const char* category = kCDAudioSessionCategorySoloAmbient;
    switch (mode) {
        case kAMModeFxOnly:
            category = kCDAudioSessionCategoryAmbient;
            willPlayBackgroundMusic_ = false;
            break;
        case kAMModeFxPlusMusic:
            category = kCDAudioSessionCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
            break;
        case kAMModeMediaPlayback:
            category = kCDAudioSessionCategoryPlayback;
            willPlayBackgroundMusic_ = true;
            break;
        case kAMModePlayAndRecord:
            category = kCDAudioSessionCategoryPlayAndRecord;
            willPlayBackgroundMusic_ = true;
            break;
        // Also takes any value outside the enum.
        default:  // music only when no other application plays audio
            if (isOtherAudioPlaying()) {
                category = kCDAudioSessionCategoryAmbient;
                willPlayBackgroundMusic_ = false;
            } else {
                category = kCDAudioSessionCategorySoloAmbient;
                willPlayBackgroundMusic_ = true;
            }
            break;
    }
    audioSessionCategory_ = category;
    audioSessionSetCategory(category);
}

bool CDAudioManager::audioSessionSetCategory(const char* category) {
    return CDAudioSession::sharedSession()->setCategory(category);
}

// audioSessionActive_ follows only accepted changes; a refused activation leaves the previous
// value.
bool CDAudioManager::audioSessionSetActive(bool active) {
    if (!CDAudioSession::sharedSession()->setActive(active)) return false;
    audioSessionActive_ = active;
    return true;
}

bool CDAudioManager::isOtherAudioPlaying() { return CDAudioSession::sharedSession()->isOtherAudioPlaying(); }

bool CDAudioManager::isDeviceMuted() { return CDAudioSession::sharedSession()->currentRoute().empty(); }

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
    return channel >= 0 && channel < 2 ? audioSourceChannels_[channel] : nullptr;
}

// Null means a channel other than 0 or 1. A file that fails to open still returns its channel.
CDLongAudioSource* CDAudioManager::audioSourceLoad(const char* filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void CDAudioManager::preloadBackgroundMusic(const char* filePath) { backgroundMusic()->load(filePath); }

// Loads even when music may not play. A path already preloaded is rewound, not reopened, and a
// null path keeps the current file. Started while muted, the music is loaded but not played, and
// unmuting alone does not start it.
void CDAudioManager::playBackgroundMusic(const char* filePath, bool loop) {
    CDLongAudioSource* music = backgroundMusic();
    music->load(filePath);
    // -1 repeats without end, 0 plays once.
    music->setNumberOfLoops(loop ? -1 : 0);
    if (willPlayBackgroundMusic_ && !mute_) music->play();
}

void CDAudioManager::stopBackgroundMusic() { backgroundMusic()->stop(); }
void CDAudioManager::pauseBackgroundMusic() { backgroundMusic()->pause(); }
void CDAudioManager::rewindBackgroundMusic() { backgroundMusic()->rewind(); }

void CDAudioManager::resumeBackgroundMusic() {
    if (!willPlayBackgroundMusic_ || mute_) return;
    if (backgroundMusic()->paused()) backgroundMusic()->resume();
}

bool CDAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic()->isPlaying(); }

void CDAudioManager::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    soundEngine_->setMute(mute);
    for (CDLongAudioSource* channel : audioSourceChannels_) channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (CDLongAudioSource* channel : audioSourceChannels_) channel->setEnabled(enabled);
}

// The listener must be replaced or cleared before it is destroyed. Null for either argument turns
// the callback off.
void CDAudioManager::setBackgroundMusicCompletionListener(engine::CCObject* listener,
                                                          engine::SEL_CallFunc selector) {
    completionListener_ = listener;
    completionSelector_ = selector;
}

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
    // Registers once, so repeated calls do not deliver an event twice. A later call with
    // autoHandle false changes the behavior but keeps the observers.
    if (autoHandle && !isObservingAppEvents_) {
        engine::CCNotificationCenter* center = engine::CCNotificationCenter::sharedNotificationCenter();
        center->addObserver(this, callfuncO_selector(CDAudioManager::onApplicationWillResignActive),
                            kCDN_ApplicationWillResignActive, nullptr);
        center->addObserver(this, callfuncO_selector(CDAudioManager::onApplicationDidBecomeActive),
                            kCDN_ApplicationDidBecomeActive, nullptr);
        center->addObserver(this, callfuncO_selector(CDAudioManager::onApplicationWillTerminate),
                            kCDN_ApplicationWillTerminate, nullptr);
        isObservingAppEvents_ = true;
    }
    resignBehavior_ = resignBehavior;
}

void CDAudioManager::applicationWillResignActive() {
    resigned_ = true;
    audioSessionSetCategory(kCDAudioSessionCategoryAmbient);
    // mode_ stays untouched, which lets setMode(mode_) restore the proper category on return.
    audioSessionCategory_ = kCDAudioSessionCategoryAmbient;
    switch (resignBehavior_) {
        case kAMResignBehaviorStop:
            for (CDLongAudioSource* channel : audioSourceChannels_) channel->stop();
            break;
        case kAMResignBehaviorPause:
            for (CDLongAudioSource* channel : audioSourceChannels_) {
                // Marks just the channels that were audible. With the left playing and the right
                // idle, only the left resumes later.
                if (channel->isPlaying()) {
                    channel->setSystemPaused(true);
                    channel->pause();
                } else {
                    channel->setSystemPaused(false);
                    channel->stop();
                }
            }
            break;
        default:
            break;
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    if (!resigned_) return;
    resigned_ = false;
    // Decides the category again: another application may have started playing meanwhile.
    setMode(mode_);
    // Uses the answer setMode() has just given: in the default mode, if another application now
    // plays audio, nothing resumes.
    if (resignBehavior_ == kAMResignBehaviorPause && willPlayBackgroundMusic_) {
        for (CDLongAudioSource* channel : audioSourceChannels_) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) {
    (void)audioSource;
    if (completionListener_ && completionSelector_) (completionListener_->*completionSelector_)();
}

void CDAudioManager::audioSessionInterrupted() {
    if (interrupted_) return;
    interrupted_ = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // Discards a pending error while there is still a context to read it from.
        alGetError();
        alcMakeContextCurrent(nullptr);
    }
}

void CDAudioManager::audioSessionResumed() {
    if (!interrupted_) return;
    interrupted_ = false;
    bool active = audioSessionSetActive(true);
    // Up to 11 attempts with 10 sleeps, blocking the calling thread for about 5 seconds at worst.
    // If three activations fail, the fourth succeeds after 1.5 seconds.
    for (int retry = 0; !active && retry < 10; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        active = audioSessionSetActive(true);
    }
    // Runs even if activation failed. A context that is already current is left in place.
    if (!alcGetCurrentContext() && soundEngine_->openALContext()) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        alGetError();
    }
}

// Acts only on a recorded interruption; once audioSessionResumed() has cleared the flag, further
// notifications do nothing.
void CDAudioManager::badAlContextHandler() {
    if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}

void CDAudioManager::onBadAlContext(engine::CCObject*) { badAlContextHandler(); }
void CDAudioManager::onApplicationWillResignActive(engine::CCObject*) { applicationWillResignActive(); }
void CDAudioManager::onApplicationDidBecomeActive(engine::CCObject*) { applicationDidBecomeActive(); }
void CDAudioManager::onApplicationWillTerminate(engine::CCObject*) { applicationWillTerminate(); }

// Life cycle from the platform shell

void CDApplicationWillResignActive() { CDPostNotification(kCDN_ApplicationWillResignActive); }
void CDApplicationDidBecomeActive() { CDPostNotification(kCDN_ApplicationDidBecomeActive); }
void CDApplicationWillTerminate() { CDPostNotification(kCDN_ApplicationWillTerminate); }

}  // namespace audio
