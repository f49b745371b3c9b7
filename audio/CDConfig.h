#pragma once
// Values shared by every part of the audio engine.

namespace audio {

// Sound ids returned by effect plays; any other value is the OpenAL source playing the effect.
constexpr unsigned int kCDSoundMuted = 0xFEEDBAB;     // refused: no buffer, disabled, group off
constexpr unsigned int kCDSoundNoSource = 0xFEEDFAC;  // no free source, or starting it failed

// Notification names.
constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

// The platform's life-cycle notifications the audio manager follows.
constexpr const char* kCDN_ApplicationWillResignActive = "UIApplicationWillResignActiveNotification";
constexpr const char* kCDN_ApplicationDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kCDN_ApplicationWillTerminate = "UIApplicationWillTerminateNotification";

constexpr int CD_SOURCE_LIMIT = 32;       // sources in the effects pool at most
constexpr int CD_BUFFERS_START = 64;      // buffer records at start
constexpr int CD_BUFFERS_INCREMENT = 16;  // the table grows in steps of this many records
constexpr int CD_BUFFERS_LIMIT = 65536;   // buffer ids at or above this are refused
constexpr float CD_SAMPLE_RATE_DEFAULT = 44100.0f;

// OpenAL formats, kept here so callers need not include the OpenAL headers.
constexpr int CD_FORMAT_MONO8 = 0x1100;
constexpr int CD_FORMAT_MONO16 = 0x1101;
constexpr int CD_FORMAT_STEREO8 = 0x1102;
constexpr int CD_FORMAT_STEREO16 = 0x1103;

}  // namespace audio
