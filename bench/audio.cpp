// Audio benchmarks: the cost of playing a preloaded effect (time and heap allocations per
// play) and how soon background music is heard after it is asked for. Run from a Release
// build without sanitizers, with ALSOFT_DRIVERS=null.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/CDAudioManager.h"
#include "audio/CDOpenALSupport.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "engine/cocoa/CCAutoreleasePool.h"

extern char** environ;

// Heap allocations made by the benchmark's own thread (the mixer threads do not count).
// AddressSanitizer owns malloc in sanitized builds; there the counts stay 0.
static thread_local long t_allocations = 0;
#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" void* malloc(size_t size) {
    ++t_allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    ++t_allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
    ++t_allocations;
    return __libc_realloc(p, size);
}
extern "C" void free(void* p) { __libc_free(p); }
#endif

namespace {

bool run(const char* const argv[]) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Made once per run with sox and lame: a short effect (0.25 s of 440 Hz, mono 16-bit WAV) and
// a three-minute stereo MP3 at 44100 Hz and 128 kbit/s.
struct BenchData {
    std::string effect;
    std::string music;
};

const BenchData& benchData() {
    static BenchData data;
    static bool made = false;
    if (made) return data;
    made = true;
    char folder[] = "/tmp/lf-audio-bench-XXXXXX";
    if (!mkdtemp(folder)) return data;
    const std::string effect = std::string(folder) + "/effect.wav";
    const std::string wav = std::string(folder) + "/long.wav";
    const std::string mp3 = std::string(folder) + "/long.mp3";
    const char* tone[] = {"sox", "-n",           "-r",    "22050", "-c",   "1",   "-b",
                          "16",  effect.c_str(), "synth", "0.25",  "sine", "440", nullptr};
    const char* sox[] = {"sox",       "-n",    "-r",  "44100", "-c",      "2",   "-b",  "16",
                         wav.c_str(), "synth", "180", "sine",  "220-880", "vol", "0.5", nullptr};
    const char* lame[] = {"lame", "--quiet", "-b", "128", wav.c_str(), mp3.c_str(), nullptr};
    if (run(tone)) data.effect = effect;
    if (run(sox) && run(lame)) data.music = mp3;
    unlink(wav.c_str());
    return data;
}

void PlaySound_Engine(benchmark::State& state) {
    auto* engine = new audio::CDSoundEngine();
    engine->init();
    engine->loadBuffer(0, benchData().effect.c_str());
    long allocations = 0;
    for (auto _ : state) {
        const long before = t_allocations;
        benchmark::DoNotOptimize(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
        allocations += t_allocations - before;
    }
    state.counters["allocs/play"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    engine->release();
}
BENCHMARK(PlaySound_Engine);

void PlayEffect_Platform(benchmark::State& state) {
    audio::SimpleAudioEngine_Linux* platform = audio::SimpleAudioEngine_Linux::sharedEngine();
    const std::string effect = benchData().effect;
    platform->preloadEffect(effect.c_str());
    long allocations = 0;
    for (auto _ : state) {
        const long before = t_allocations;
        benchmark::DoNotOptimize(platform->playEffect(effect.c_str(), false));
        allocations += t_allocations - before;
    }
    state.counters["allocs/play"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    audio::SimpleAudioEngine_Linux::end();
}
BENCHMARK(PlayEffect_Platform);

// The game's path: resource lookup through the engine's file utilities, then the platform side.
void PlayEffect_Facade(benchmark::State& state) {
    audio::SimpleAudioEngine* facade = audio::SimpleAudioEngine::sharedEngine();
    const std::string effect = benchData().effect;
    facade->preloadEffect(effect.c_str());
    long allocations = 0;
    for (auto _ : state) {
        const long before = t_allocations;
        benchmark::DoNotOptimize(facade->playEffect(effect.c_str()));
        allocations += t_allocations - before;
    }
    state.counters["allocs/play"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    audio::SimpleAudioEngine_Linux::end();
}
BENCHMARK(PlayEffect_Facade);

// From preloadBackgroundMusic to the mixer taking the first samples of a three-minute MP3.
void MusicTimeToFirstAudio(benchmark::State& state) {
    const std::string& mp3 = benchData().music;
    if (mp3.empty()) {
        state.SkipWithError("sox or lame failed");
        return;
    }
    // Two names for the file, so every round opens it afresh.
    const std::string other = mp3 + ".again.mp3";
    unlink(other.c_str());
    if (symlink(mp3.c_str(), other.c_str()) != 0) {
        state.SkipWithError("symlink failed");
        return;
    }
    audio::SimpleAudioEngine* facade = audio::SimpleAudioEngine::sharedEngine();
    audio::CDAudioManager* manager = audio::CDAudioManager::sharedManager();
    bool flip = false;
    for (auto _ : state) {
        const std::string& path = flip ? other : mp3;
        flip = !flip;
        const auto start = std::chrono::steady_clock::now();
        facade->preloadBackgroundMusic(path.c_str());
        facade->playBackgroundMusic(path.c_str(), true);
        audio::AudioFilePlayer* player = manager->backgroundMusic()->audioSourcePlayer();
        while (player && player->framesPlayed() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        facade->stopBackgroundMusic();
    }
    audio::SimpleAudioEngine_Linux::end();
}
BENCHMARK(MusicTimeToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// For comparison: what decoding the whole file up front would cost.
void DecodeWholeThreeMinuteMp3(benchmark::State& state) {
    const std::string& mp3 = benchData().music;
    if (mp3.empty()) {
        state.SkipWithError("sox or lame failed");
        return;
    }
    for (auto _ : state) {
        int size = 0, format = 0, freq = 0;
        void* pcm = audio::CDloadCafAudioData(mp3.c_str(), &size, &format, &freq);
        benchmark::DoNotOptimize(pcm);
        state.counters["MB"] = size / 1e6;
        std::free(pcm);
    }
}
BENCHMARK(DecodeWholeThreeMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
