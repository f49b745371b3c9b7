// What the engine's sound actually sounds like, mixed by OpenAL Soft: effects into a WAV file
// (its wave-file backend, chosen before the first OpenAL call of the process), streamed music
// into memory through a loopback device the test renders itself.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "audio/AudioFilePlayer.h"
#include "audio/CDConfig.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "audio/audio_test_support.h"

using namespace audio;

namespace {

// One folder for the whole process, removed when it exits: OpenAL Soft reads its
// configuration once.
const std::string& outputFile() {
    static audiotest::TempDir dir;
    static std::string output;
    if (output.empty()) {
        output = dir.file("mixed.wav");
        const std::string config = dir.file("alsoft.conf");
        std::ofstream(config) << "[general]\ndrivers=wave\n\n[wave]\nfile=" << output << "\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    return output;
}

// Seconds of sound the effects device has mixed so far. The wave backend mixes against the wall
// clock and catches up after a stall, so waiting on what it has mixed, not on sleeps, keeps
// the test's timeline whatever the load on the machine.
double mixedSeconds() {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return -1.0;
    auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT clock = 0;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    return static_cast<double>(clock) / 1e9;
}

// Waits until the device has mixed the given seconds beyond what it had mixed at the call.
bool waitForMixed(double seconds) {
    const double start = mixedSeconds();
    if (start < 0.0) return false;
    return audiotest::waitFor([&] { return mixedSeconds() >= start + seconds; }, 60.0);
}

// The music player opens its own device by the default name. While `g_loopbackNext` is set,
// that open gets OpenAL Soft's loopback device instead, and its context a float stereo format,
// so the test renders the music's mix itself: no real-time mixer runs ahead of the player's
// feeding thread, whatever the load on the machine.
std::atomic<bool> g_loopbackNext{false};
std::atomic<int> g_devicesOpened{0};
std::atomic<int> g_contextsMade{0};
std::atomic<ALCdevice*> g_loopback{nullptr};
std::atomic<ALCcontext*> g_loopbackContext{nullptr};

template <typename Function>
Function realFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) {
    static const auto real = realFunction<ALCdevice*(ALC_APIENTRY*)(const ALCchar*)>("alcOpenDevice");
    ++g_devicesOpened;
    if (!g_loopbackNext.exchange(false)) return real(name);
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    g_loopback = device;
    return device;
}

extern "C" ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device, const ALCint* attributes) {
    static const auto real =
        realFunction<ALCcontext*(ALC_APIENTRY*)(ALCdevice*, const ALCint*)>("alcCreateContext");
    ++g_contextsMade;
    if (!device || device != g_loopback.load()) return real(device, attributes);
    std::vector<ALCint> withFormat;
    for (const ALCint* a = attributes; a && a[0]; a += 2) withFormat.insert(withFormat.end(), {a[0], a[1]});
    withFormat.insert(withFormat.end(),
                      {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, 0});
    ALCcontext* context = real(device, withFormat.data());
    g_loopbackContext = context;
    return context;
}

namespace {

struct Mix {
    int rate = 0;
    int channels = 0;
    std::vector<float> left;  // the first channel
};

Mix readMix() {
    Mix mix;
    SF_INFO info = {};
    SNDFILE* file = sf_open(outputFile().c_str(), SFM_READ, &info);
    if (!file) return mix;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    mix.rate = info.samplerate;
    mix.channels = info.channels;
    for (long i = 0; i < info.frames; ++i)
        mix.left.push_back(samples[static_cast<size_t>(i * info.channels)]);
    return mix;
}

struct Sound {
    long first = -1, last = -1;  // loud span
    double seconds = 0.0;
    double frequency = 0.0;
    float peak = 0.0f;
    long longestGap = 0;  // longest quiet run inside the span, in frames
};

Sound findSound(const Mix& mix, float threshold = 0.02f) {
    Sound s;
    for (long i = 0; i < static_cast<long>(mix.left.size()); ++i) {
        if (std::fabs(mix.left[i]) > threshold) {
            if (s.first < 0) s.first = i;
            s.last = i;
        }
    }
    if (s.first < 0) return s;
    s.seconds = static_cast<double>(s.last - s.first + 1) / mix.rate;
    int crossings = 0, sign = 0;
    long gap = 0;
    for (long i = s.first; i <= s.last; ++i) {
        const float v = mix.left[i];
        s.peak = std::max(s.peak, std::fabs(v));
        const int now = v > threshold ? 1 : (v < -threshold ? -1 : 0);
        if (now != 0 && sign != 0 && now != sign) ++crossings;
        if (now != 0) sign = now;
        gap = now == 0 ? gap + 1 : 0;
        s.longestGap = std::max(s.longestGap, gap);
    }
    s.frequency = crossings / s.seconds / 2.0;
    return s;
}

}  // namespace

TEST(WaveOutput, AnEffectIsMixedIntoTheOutputAtItsLengthAndPitch) {
    outputFile();
    SimpleAudioEngine* facade = SimpleAudioEngine::sharedEngine();
    const std::string effect = audiotest::fixture("tone_mono16.wav");  // 0.25 s of 440 Hz
    facade->preloadEffect(effect.c_str());
    // Some silence first, so the sound's start can be found in the mix.
    ASSERT_TRUE(waitForMixed(0.2));
    const unsigned int id = facade->playEffect(effect.c_str());
    ASSERT_NE(id, kCDSoundMuted);
    ASSERT_NE(id, kCDSoundNoSource);
    ASSERT_TRUE(waitForMixed(0.6));  // the whole sound and some silence after it
    SimpleAudioEngine_Linux::end();  // closes the device, which finishes the file

    const Mix mix = readMix();
    ASSERT_FALSE(mix.left.empty());
    EXPECT_EQ(mix.rate, 44100);  // the mixer rate reached the device
    const Sound sound = findSound(mix);
    ASSERT_GE(sound.first, 0) << "the mix is silent";
    EXPECT_GT(sound.first, 4410);  // not before it was played
    EXPECT_NEAR(sound.seconds, 0.25, 0.01);
    EXPECT_NEAR(sound.frequency, 440.0, 10.0);
    EXPECT_GT(sound.peak, 0.2f);  // the tone peaks at half of full scale, panned to the middle
}

// The music plays through the effects' device and context: OpenAL Soft gives each context
// megabytes of mixing buffers. Both are heard in the one mix.
TEST(WaveOutput, EffectsAndMusicShareOneDeviceAndContext) {
    outputFile();
    const int devicesBefore = g_devicesOpened.load();
    const int contextsBefore = g_contextsMade.load();
    SimpleAudioEngine* facade = SimpleAudioEngine::sharedEngine();
    const std::string effect = audiotest::fixture("tone_mono16.wav");  // 0.25 s of 440 Hz
    facade->preloadEffect(effect.c_str());
    ASSERT_TRUE(waitForMixed(0.2));
    facade->playBackgroundMusic(audiotest::fixture("music_stereo.mp3").c_str(), true);  // 330 Hz
    ASSERT_TRUE(waitForMixed(0.3));
    EXPECT_TRUE(facade->isBackgroundMusicPlaying());
    const unsigned int id = facade->playEffect(effect.c_str());
    ASSERT_NE(id, kCDSoundMuted);
    ASSERT_NE(id, kCDSoundNoSource);
    ASSERT_TRUE(waitForMixed(0.6));
    EXPECT_EQ(g_devicesOpened.load() - devicesBefore, 1);
    EXPECT_EQ(g_contextsMade.load() - contextsBefore, 1);
    SimpleAudioEngine_Linux::end();
    audio::CDPumpMainThread();

    const Mix mix = readMix();
    ASSERT_FALSE(mix.left.empty());
    const Sound sound = findSound(mix);
    ASSERT_GE(sound.first, 0) << "the mix is silent";
    // The music runs from its start to the end, the effect adds to it for a quarter second.
    EXPECT_GT(sound.seconds, 0.7) << "the music is in the mix";
    EXPECT_GT(sound.peak, 0.45f) << "the effect sounds over the music";
}

// Music streams through its own player: a one-second file played twice (one loop) must come
// out as two seconds of its tone, whole, in order, without gaps where buffers meet. The test is
// the music's clock: it mixes a little at a time, and only once the player has taken back what
// was played and queued more, so a gap can only be the player's own.
TEST(WaveOutput, StreamedMusicComesOutWholeAcrossBuffersAndLoops) {
    outputFile();  // OpenAL Soft reads its configuration once, whichever test comes first
    g_loopbackNext = true;
    std::unique_ptr<AudioFilePlayer> player =
        AudioFilePlayer::create(audiotest::fixture("music_stereo.mp3").c_str());  // 1 s of 330 Hz
    g_loopbackNext = false;
    ASSERT_NE(player, nullptr);
    ALCdevice* const device = g_loopback.exchange(nullptr);
    ALCcontext* const context = g_loopbackContext.exchange(nullptr);
    ASSERT_NE(device, nullptr) << "the player opened the loopback device";
    ASSERT_NE(context, nullptr);
    auto setThreadContext = reinterpret_cast<ALCboolean(ALC_APIENTRY*)(ALCcontext*)>(
        alcGetProcAddress(nullptr, "alcSetThreadContext"));
    auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    ASSERT_TRUE(setThreadContext && renderSamples);
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    ASSERT_GT(rate, 0);

    // The player's one source on its context, as its feeding thread leaves it.
    setThreadContext(context);
    ALuint source = 0;
    for (ALuint id = 1; id < 64 && !source; ++id)
        if (alIsSource(id)) source = id;
    ASSERT_NE(source, 0u);
    auto sourceValue = [&](ALenum what) {
        ALint value = 0;
        alGetSourcei(source, what, &value);
        return value;
    };

    player->setNumberOfLoops(1);
    player->prepareToPlay();
    player->play();
    ASSERT_TRUE(audiotest::waitFor([&] { return sourceValue(AL_SOURCE_STATE) == AL_PLAYING; }, 60.0));
    // Each step mixes half a buffer of the player's; after it the feeding thread takes back a
    // played buffer and queues the next before the test mixes again. Until the end the queue
    // holds more than a step, so the source never runs dry before the file's end.
    constexpr ALCsizei kStep = 2048;
    Mix mix;
    mix.rate = rate;
    mix.channels = 2;
    std::vector<float> block(static_cast<size_t>(kStep) * 2);
    const long limit = 10L * rate;  // a broken player never ends
    while (player->isPlaying() && static_cast<long>(mix.left.size()) < limit) {
        renderSamples(device, block.data(), kStep);
        for (ALCsizei i = 0; i < kStep; ++i) mix.left.push_back(block[static_cast<size_t>(i) * 2]);
        ASSERT_TRUE(audiotest::waitFor(
            [&] { return !player->isPlaying() || sourceValue(AL_BUFFERS_PROCESSED) == 0; }, 60.0));
    }
    // The tail still in the mixer, then some silence.
    for (int i = 0; i < 8; ++i) {
        renderSamples(device, block.data(), kStep);
        for (ALCsizei j = 0; j < kStep; ++j) mix.left.push_back(block[static_cast<size_t>(j) * 2]);
    }
    EXPECT_FALSE(player->isPlaying()) << "the music ended";
    setThreadContext(nullptr);
    player.reset();
    // The player's word that it finished, still queued for the main thread, holds the music
    // device; delivering it lets the device close with the last player.
    audio::CDPumpMainThread();

    const Sound sound = findSound(mix);
    ASSERT_GE(sound.first, 0) << "the mix is silent";
    EXPECT_NEAR(sound.seconds, 2.0, 0.02);
    EXPECT_NEAR(sound.frequency, 330.0, 8.0);
    EXPECT_LT(sound.longestGap, mix.rate / 330);  // never quiet longer than one period
}
