/*
 * Maps sound numbers to files and passes them to the audio engine after checking the player's
 * switches and, for music, whether another application is playing. Two fields carry the music
 * state: currentBackground is what was last started, and lastBackground is what a resume would
 * start again. A deliberate stop clears both, while a stop caused by the application resigning
 * leaves them, which is what makes resuming possible.
 */
#include "GameSound/GameSound.h"

#include <string>

#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "audio/CDAudioManager.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/cocoa/CCString.h"

using audio::CDAudioManager;
using audio::SimpleAudioEngine;
using engine::CCString;

namespace {

GameSound* s_sharedGameSound = nullptr;

// Fetched anew each time, so a changed switch counts from the next request and no pointer outlives
// a purged DataSource. The first use may load the save file.
AppSetting* settings() { return DataSource::sharedDataSource()->getAppSetting(); }

bool otherAudioPlaying() { return CDAudioManager::sharedManager()->isOtherAudioPlaying(); }

// The file of each effect, named without making a string: effects play many times a minute.
const char* effectFileName(SoundEffect effect) {
    switch (effect) {
        case kSoundEffectButtonTap:
            return "button_tap.wav";
        case kSoundEffectJump:
            return "jump.wav";
        case kSoundEffectBreakRecord:
            return "break_record.wav";
        default:
            return nullptr;
    }
}

}  // namespace

GameSound* GameSound::sharedGameSound() {
    // The object is made once, but the resign behaviour below is set again on every access.
    if (!s_sharedGameSound) s_sharedGameSound = new GameSound();
    // All audio stops when the application resigns; music comes back only through
    // playLastBackgroundSound.
    CDAudioManager::sharedManager()->setResignBehavior(audio::kAMResignBehaviorStop, true);
    return s_sharedGameSound;
}

CCString* GameSound::fileWithSoundBackground(SoundBackground background) {
    switch (background) {
        case kSoundBackgroundLobby:
            return CCString::create(std::string("lobby.mp3"));
        default:
            return nullptr;
    }
}

CCString* GameSound::fileWithSoundEffect(SoundEffect effect) {
    const char* name = effectFileName(effect);
    return name ? CCString::create(std::string(name)) : nullptr;
}

void GameSound::preloadBackground(SoundBackground background) {
    // Preloading does not look at the player's switches, so a sound is ready if it is turned on
    // later.
    if (CCString* file = fileWithSoundBackground(background)) {
        SimpleAudioEngine::sharedEngine()->preloadBackgroundMusic(file->getCString());
    }
}

void GameSound::preloadEffect(SoundEffect effect) {
    if (CCString* file = fileWithSoundEffect(effect))
        SimpleAudioEngine::sharedEngine()->preloadEffect(file->getCString());
}

void GameSound::playBackground(SoundBackground background) {
    if (background == kSoundBackgroundNone) {
        stopBackground();
        return;
    }
    // A request refused here leaves lastBackground as it was, so a later resume does not pick up
    // the refused music. Switching music off does not silence what already plays; that takes
    // stopBackground.
    if (!settings()->getIsBackgroundSoundOn() || otherAudioPlaying()) return;
    // Refused only while that music really plays: after a resign stopped it, the same request
    // must start it again.
    if (background == currentBackground && SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying())
        return;
    lastBackground = background;
    if (CCString* file = fileWithSoundBackground(background)) {
        currentBackground = background;
        SimpleAudioEngine::sharedEngine()->playBackgroundMusic(file->getCString(), true);
    }
}

void GameSound::stopBackground() {
    // Comes first so that no scheduled update goes on changing the volume after the stop.
    engine::CCDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
    SimpleAudioEngine::sharedEngine()->stopBackgroundMusic();
    currentBackground = kSoundBackgroundNone;
    // Forgetting the last music makes this stop final: playLastBackgroundSound then has nothing to
    // resume.
    lastBackground = kSoundBackgroundNone;
}

void GameSound::playLastBackgroundSound() {
    // After a resign during the lobby music, both fields still say lobby while the engine is
    // silent, so the checks pass and lobby.mp3 is started again.
    if (otherAudioPlaying() || !settings()->getIsBackgroundSoundOn() ||
        lastBackground == kSoundBackgroundNone)
        return;
    SimpleAudioEngine* engine = SimpleAudioEngine::sharedEngine();
    // Keeps a second activation from restarting music that is already playing.
    if (engine->isBackgroundMusicPlaying()) return;
    if (CCString* file = fileWithSoundBackground(lastBackground)) {
        engine->playBackgroundMusic(file->getCString(), true);
        currentBackground = lastBackground;
    }
}

unsigned int GameSound::playEffect(SoundEffect effect, bool loop) {
    // Effects follow their own switch and, unlike music, are not held back by another
    // application's audio.
    if (!settings()->getIsEffectSoundOn()) return 0;
    const char* file = effectFileName(effect);
    if (!file) return 0;
    return SimpleAudioEngine::sharedEngine()->playEffect(file, loop);
}

void GameSound::update(float dt) {
    SimpleAudioEngine* engine = SimpleAudioEngine::sharedEngine();
    float volume = engine->getBackgroundMusicVolume();
    if (pendingBackground == currentBackground) {
        if (volume < targetVolume) {
            // Volume moves by dt, a full unit per second, and is clamped so it never overshoots:
            // from 0.45 toward 0.5 with dt 0.1 it becomes 0.5, not 0.55. The equality test below
            // depends on landing exactly on the target.
            volume = volume + dt > targetVolume ? targetVolume : volume + dt;
        } else if (volume > targetVolume) {
            volume = volume - dt < targetVolume ? targetVolume : volume - dt;
        }
        engine->setBackgroundMusicVolume(volume);
        if (volume == targetVolume)
            engine::CCDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
        return;
    }
    volume = volume - dt < 0.0f ? 0.0f : volume - dt;
    engine->setBackgroundMusicVolume(volume);
    if (volume == 0.0f) playBackground(pendingBackground);
}
