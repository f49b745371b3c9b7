/*
 * Runs the process-wide audio back end: one shared object in front of the CDAudioManager
 * singleton, its sound engine and a buffer manager owned here. init() fills the file-level
 * pointers that the playback methods rely on, so sharedEngine() has to come before them. Music
 * goes to the audio manager; an effect's path is first turned into a buffer id, which the sound
 * engine then plays.
 */
#include "audio/SimpleAudioEngine_Linux.h"

#include <mutex>

#include "audio/CDAudioManager.h"
#include "audio/CDConfig.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "engine/platform/CCPlatformMacros.h"

namespace audio {

namespace {

std::mutex s_classMutex;
SimpleAudioEngine_Linux* s_sharedEngine = nullptr;
CDAudioManager* s_audioManager = nullptr;
CDSoundEngine* s_soundEngine = nullptr;
CDBufferManager* s_bufferManager = nullptr;  // owned

}  // namespace

SimpleAudioEngine_Linux* SimpleAudioEngine_Linux::sharedEngine() {
    std::lock_guard<std::mutex> lock(s_classMutex);
    // init() runs under the lock, so no second thread gets the object from here before the
    // file-level pointers are set.
    if (!s_sharedEngine) {
        s_sharedEngine = new SimpleAudioEngine_Linux();
        s_sharedEngine->init();
    }
    return s_sharedEngine;
}

void SimpleAudioEngine_Linux::end() {
    s_audioManager = nullptr;
    CDAudioManager::end();
    CC_SAFE_RELEASE_NULL(s_bufferManager);
    SimpleAudioEngine_Linux* instance = nullptr;
    {
        // The pointer is taken out under the lock but released after it, so the destructor runs
        // with the mutex free. A later sharedEngine() call then builds a new object.
        std::lock_guard<std::mutex> lock(s_classMutex);
        instance = s_sharedEngine;
        s_sharedEngine = nullptr;
    }
    CC_SAFE_RELEASE(instance);
}

bool SimpleAudioEngine_Linux::init() {
    s_audioManager = CDAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    // A repeated init() replaces the buffer manager, so the old one is given up first.
    CC_SAFE_RELEASE(s_bufferManager);
    s_bufferManager = new CDBufferManager();
    s_bufferManager->initWithEngine(s_soundEngine);
    mute_ = false;
    enabled_ = true;
    return true;
}

SimpleAudioEngine_Linux::~SimpleAudioEngine_Linux() {
    s_audioManager = nullptr;
    s_soundEngine = nullptr;
    // When end() has already released the manager the pointer is null and this does nothing.
    CC_SAFE_RELEASE_NULL(s_bufferManager);
}

void SimpleAudioEngine_Linux::preloadBackgroundMusic(const char* filePath) {
    s_audioManager->preloadBackgroundMusic(filePath);
}

// Loops, unlike SimpleAudioEngine::playBackgroundMusic, whose loop argument defaults to false.
void SimpleAudioEngine_Linux::playBackgroundMusic(const char* filePath) {
    s_audioManager->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine_Linux::playBackgroundMusic(const char* filePath, bool loop) {
    s_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine_Linux::stopBackgroundMusic() { s_audioManager->stopBackgroundMusic(); }
void SimpleAudioEngine_Linux::pauseBackgroundMusic() { s_audioManager->pauseBackgroundMusic(); }
void SimpleAudioEngine_Linux::resumeBackgroundMusic() { s_audioManager->resumeBackgroundMusic(); }
void SimpleAudioEngine_Linux::rewindBackgroundMusic() { s_audioManager->rewindBackgroundMusic(); }
bool SimpleAudioEngine_Linux::isBackgroundMusicPlaying() {
    return s_audioManager->isBackgroundMusicPlaying();
}
bool SimpleAudioEngine_Linux::willPlayBackgroundMusic() { return s_audioManager->willPlayBackgroundMusic(); }

unsigned int SimpleAudioEngine_Linux::playEffect(const char* filePath, bool loop) {
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int SimpleAudioEngine_Linux::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                                 float gain) {
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    // -1 means there is no buffer for the file, so nothing is played and the caller gets
    // kCDSoundMuted in place of an id.
    if (soundId == -1) return kCDSoundMuted;
    return s_soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine_Linux::stopEffect(unsigned int soundId) { s_soundEngine->stopSound(soundId); }
void SimpleAudioEngine_Linux::pauseEffect(unsigned int soundId) { s_soundEngine->pauseSound(soundId); }
void SimpleAudioEngine_Linux::resumeEffect(unsigned int soundId) { s_soundEngine->resumeSound(soundId); }
void SimpleAudioEngine_Linux::pauseAllEffects() { s_soundEngine->pauseAllSounds(); }
void SimpleAudioEngine_Linux::resumeAllEffects() { s_soundEngine->resumeAllSounds(); }
void SimpleAudioEngine_Linux::stopAllEffects() { s_soundEngine->stopAllSounds(); }

void SimpleAudioEngine_Linux::preloadEffect(const char* filePath) {
    // The same lookup as in playEffect with the id dropped: a file that gives no buffer goes
    // unreported here and shows up as kCDSoundMuted when played.
    s_bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine_Linux::unloadEffect(const char* filePath) {
    s_bufferManager->releaseBufferForFile(filePath);
}

void SimpleAudioEngine_Linux::setMute(bool mute) {
    // Compares with the last value set through this object, so a change made directly on the audio
    // manager is not noticed.
    if (mute == mute_) return;
    mute_ = mute;
    s_audioManager->setMute(mute);
}

void SimpleAudioEngine_Linux::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    s_audioManager->setEnabled(enabled);
}

float SimpleAudioEngine_Linux::backgroundMusicVolume() { return s_audioManager->backgroundMusic()->volume(); }

void SimpleAudioEngine_Linux::setBackgroundMusicVolume(float volume) {
    // No limits are applied here; SimpleAudioEngine clamps to 0..1 before calling.
    s_audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine_Linux::effectsVolume() { return s_soundEngine->masterGain(); }

// The master gain multiplies each source's own gain, so it also scales the sources handed out by
// soundSourceForFile.
void SimpleAudioEngine_Linux::setEffectsVolume(float volume) { s_soundEngine->setMasterGain(volume); }

CDSoundSource* SimpleAudioEngine_Linux::soundSourceForFile(const char* filePath) {
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    return s_soundEngine->soundSourceForSound(soundId, 0);
}

}  // namespace audio
