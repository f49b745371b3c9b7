#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCString;
}

enum SoundBackground {
    kSoundBackgroundNone = 0,
    kSoundBackgroundLobby = 1,
};

enum SoundEffect {
    kSoundEffectButtonTap = 1,
    kSoundEffectJump = 2,
    kSoundEffectBreakRecord = 3,
};

// The game's one entry to sound: numbers to files, the player's music and effect switches,
// silence while another application plays audio, and the last music for resuming.
class GameSound : public engine::CCObject {
public:
    static GameSound* sharedGameSound();

    static engine::CCString* fileWithSoundBackground(SoundBackground background);
    static engine::CCString* fileWithSoundEffect(SoundEffect effect);

    void preloadBackground(SoundBackground background);
    void preloadEffect(SoundEffect effect);

    void playBackground(SoundBackground background);
    void stopBackground();
    // Resumes the last music after the application becomes active again.
    void playLastBackgroundSound();
    // The engine's sound id, or 0 when nothing was asked of the engine.
    unsigned int playEffect(SoundEffect effect, bool loop = false);

    // The music fade toward pendingBackground / targetVolume.
    void update(float dt) override;

    SoundBackground getCurrentBackground() const { return currentBackground; }
    SoundBackground getLastBackground() const { return lastBackground; }

private:
    GameSound() = default;

    SoundBackground currentBackground = kSoundBackgroundNone;
    SoundBackground pendingBackground = kSoundBackgroundNone;
    float targetVolume = 0.0f;
    SoundBackground lastBackground = kSoundBackgroundNone;
};
