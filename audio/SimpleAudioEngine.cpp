/*
 * Turns resource names into full paths and passes music and effect requests on to the shared
 * SimpleAudioEngine_Linux object; it also holds the string hash behind the class type ids.
 * Playback calls go through static_ helpers that ask for the shared object anew each time, so no
 * pointer is kept here that SimpleAudioEngine_Linux::end() would leave dangling.
 */
#include "audio/SimpleAudioEngine.h"

#include <cctype>
#include <cmath>
#include <string>
#include <typeinfo>

#include "audio/SimpleAudioEngine_Linux.h"
#include "engine/platform/CCFileUtils.h"

namespace audio {

namespace {

// Created by the first sharedEngine() call and kept from then on.
SimpleAudioEngine* s_engine = nullptr;

// Resource name to full path through the engine's file lookup; null is the empty name.
std::string fullPathForFilename(const char* name) {
    return engine::CCFileUtils::sharedFileUtils()->fullPathForFilename(name ? name : "");
}

void static_preloadBackgroundMusic(const char* path) {
    SimpleAudioEngine_Linux::sharedEngine()->preloadBackgroundMusic(path);
}

void static_playBackgroundMusic(const char* path, bool loop) {
    SimpleAudioEngine_Linux::sharedEngine()->playBackgroundMusic(path, loop);
}

void static_stopBackgroundMusic() { SimpleAudioEngine_Linux::sharedEngine()->stopBackgroundMusic(); }

bool static_isBackgroundMusicPlaying() {
    return SimpleAudioEngine_Linux::sharedEngine()->isBackgroundMusicPlaying();
}

float static_getBackgroundMusicVolume() {
    return SimpleAudioEngine_Linux::sharedEngine()->backgroundMusicVolume();
}

void static_setBackgroundMusicVolume(float volume) {
    // NaN needs its own test, as it fails both comparisons and would slip past the limits; -0.2
    // becomes 0 and 1.5 becomes 1.
    if (std::isnan(volume) || volume < 0.0f) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    SimpleAudioEngine_Linux::sharedEngine()->setBackgroundMusicVolume(volume);
}

unsigned int static_playEffect(const char* path, bool loop) {
    return SimpleAudioEngine_Linux::sharedEngine()->playEffect(path, loop);
}

void static_preloadEffect(const char* path) { SimpleAudioEngine_Linux::sharedEngine()->preloadEffect(path); }

}  // namespace

// Null and the empty string both give 0, and "ab" hashes like "AB". For "ab" the first step gives
// 65, the code of 'A', and the second gives (65 * 16777619) ^ 66 = 1090545169; longer keys wrap
// around in unsigned arithmetic.
unsigned int getHashCodeByString(const char* key) {
    unsigned int hash = 0;
    if (!key) return hash;
    for (const char* p = key; *p; ++p) {
        // Through unsigned char: bytes above 127 are not valid arguments of toupper as char.
        const unsigned char upper = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(*p)));
        hash = (hash * 16777619u) ^ upper;
    }
    return hash;
}

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    if (!s_engine) s_engine = new SimpleAudioEngine();
    return s_engine;
}

long SimpleAudioEngine::getClassTypeInfo() {
    // name() is the compiler's own spelling of the class, so the id can differ between compilers
    // and should not be stored.
    return static_cast<long>(getHashCodeByString(typeid(*this).name()));
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    // The temporary path string lives until the end of this statement, so the pointer is valid
    // only during the call.
    static_preloadBackgroundMusic(fullPathForFilename(filePath).c_str());
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    static_playBackgroundMusic(fullPathForFilename(filePath).c_str(), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    (void)releaseData;
    static_stopBackgroundMusic();
}

void SimpleAudioEngine::stopBackgroundMusic() { stopBackgroundMusic(false); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return static_isBackgroundMusicPlaying(); }

float SimpleAudioEngine::getBackgroundMusicVolume() { return static_getBackgroundMusicVolume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { static_setBackgroundMusicVolume(volume); }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop) {
    // Effects play many times a minute: their paths come from the lookup cache without a copy.
    return static_playEffect(
        engine::CCFileUtils::sharedFileUtils()->cachedFullPathForFilename(filePath ? filePath : "").c_str(),
        loop);
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    static_preloadEffect(fullPathForFilename(filePath).c_str());
}

}  // namespace audio
