// OpenAL Soft mixes into a WAV file here (its wave-file backend), so the test can check what
// an effect played through the whole engine actually sounded like. The backend is chosen
// before the first OpenAL call of the process.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/CDConfig.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "audio/audio_test_support.h"

using namespace audio;

TEST(WaveOutput, AnEffectIsMixedIntoTheOutputAtItsLengthAndPitch) {
    audiotest::TempDir dir;
    const std::string output = dir.file("mixed.wav");
    const std::string config = dir.file("alsoft.conf");
    std::ofstream(config) << "[general]\ndrivers=wave\n\n[wave]\nfile=" << output << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    SimpleAudioEngine* facade = SimpleAudioEngine::sharedEngine();
    const std::string effect = audiotest::fixture("tone_mono16.wav");  // 0.25 s of 440 Hz
    facade->preloadEffect(effect.c_str());
    // Some silence first, so the sound's start can be found in the mix.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const unsigned int id = facade->playEffect(effect.c_str());
    ASSERT_NE(id, kCDSoundMuted);
    ASSERT_NE(id, kCDSoundNoSource);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    SimpleAudioEngine_Linux::end();  // closes the device, which finishes the file

    SF_INFO info = {};
    SNDFILE* mixed = sf_open(output.c_str(), SFM_READ, &info);
    ASSERT_NE(mixed, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, 44100);  // the mixer rate reached the device
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    ASSERT_EQ(sf_readf_float(mixed, samples.data(), info.frames), info.frames);
    sf_close(mixed);

    // First channel: where is it loud, and at what pitch?
    const int channels = info.channels;
    long first = -1, last = -1;
    for (long i = 0; i < info.frames; ++i) {
        if (std::fabs(samples[static_cast<size_t>(i * channels)]) > 0.02f) {
            if (first < 0) first = i;
            last = i;
        }
    }
    ASSERT_GE(first, 0) << "the mix is silent";
    EXPECT_GT(first, 4410);  // not before it was played
    const double seconds = static_cast<double>(last - first + 1) / info.samplerate;
    EXPECT_NEAR(seconds, 0.25, 0.01);
    int crossings = 0, sign = 0;
    float peak = 0.0f;
    for (long i = first; i <= last; ++i) {
        const float s = samples[static_cast<size_t>(i * channels)];
        peak = std::max(peak, std::fabs(s));
        const int now = s > 0.02f ? 1 : (s < -0.02f ? -1 : 0);
        if (now != 0 && sign != 0 && now != sign) ++crossings;
        if (now != 0) sign = now;
    }
    EXPECT_NEAR(crossings / seconds / 2.0, 440.0, 10.0);
    EXPECT_GT(peak, 0.2f);  // the tone peaks at half of full scale, panned to the middle
}
