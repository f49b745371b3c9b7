#pragma once
// The game's interface to sound: background music (one long track at a time) and effects
// played from preloaded buffers. Names are resource names; they resolve to full paths here.

#include "audio/TypeInfo.h"

namespace audio {

class SimpleAudioEngine : public TypeInfo {
public:
    static SimpleAudioEngine* sharedEngine();

    long getClassTypeInfo() override;

    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop = false);
    void stopBackgroundMusic(bool releaseData);  // the flag changes nothing
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1; NaN is 0

    unsigned int playEffect(const char* filePath, bool loop = false);
    void preloadEffect(const char* filePath);

private:
    SimpleAudioEngine() = default;
};

}  // namespace audio
