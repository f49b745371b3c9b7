/*
 * Declares the process-wide back end for music and effects. Its playback methods work on state
 * shared by all instances and filled in by init(), so callers should reach it through
 * sharedEngine(), which creates and initialises the object on first use.
 */
#pragma once
// The platform side of the simple audio interface: maps each operation onto the audio
// manager, its sound engine and a buffer manager. Paths arrive as full paths.

#include "engine/cocoa/CCObject.h"

namespace audio {

class CDSoundSource;

class SimpleAudioEngine_Linux : public engine::CCObject {
public:
    static SimpleAudioEngine_Linux* sharedEngine();
    // Shuts down the audio manager and drops the shared object; pointers from sharedEngine() must
    // not be used afterwards.
    static void end();

    SimpleAudioEngine_Linux() = default;
    ~SimpleAudioEngine_Linux() override;
    bool init();

    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    // The result is the id that stopEffect, pauseEffect and resumeEffect take.
    unsigned int playEffect(const char* filePath, bool loop);
    unsigned int playEffect(const char* filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned int soundId);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const char* filePath);
    void unloadEffect(const char* filePath);

    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    // Null when the file gives no buffer.
    CDSoundSource* soundSourceForFile(const char* filePath);

private:
    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace audio
