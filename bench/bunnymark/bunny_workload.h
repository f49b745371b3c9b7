#pragma once
// The bunnymark workload shared by the engine's program and its peers: the frame size,
// the 64x64 texture of four 32x32 cells, the bunnies' deterministic motion, the clocks,
// page-fault and heap counters and the one-line report.

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bunnymark {

constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr int kTextureSize = 64;
constexpr int kCell = 32;
constexpr int kWarmupFrames = 10;
constexpr float kGravity = 0.5f;

struct Bunny {
    float x, y;    // bottom-left corner, y up
    float vx, vy;  // pixels per frame
    int cell;      // 0..3
};

struct Options {
    int count = 10000;
    int frames = 300;
    bool nearest = false;  // nearest-texel sampling instead of linear
    bool copy = false;     // the SDL2 peer draws with SDL_RenderCopyF instead of SDL_RenderGeometry
    bool snap = false;     // positions on whole pixels and nearest sampling: the plain batcher's workload
};

// "[--nearest] [--copy] [--snap] N [frames]" from the command line; false on anything else.
inline bool parseOptions(int argc, char** argv, Options* options) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--nearest") == 0) {
            options->nearest = true;
        } else if (std::strcmp(argv[i], "--copy") == 0) {
            options->copy = true;
        } else if (std::strcmp(argv[i], "--snap") == 0) {
            options->snap = true;
            options->nearest = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(rest.size());
    argv = rest.data();
    if (argc < 2 || argc > 3) return false;
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || count < 1 || count > 10000000) return false;
    options->count = static_cast<int>(count);
    if (argc == 3) {
        const long frames = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || frames < 1 || frames > 1000000) return false;
        options->frames = static_cast<int>(frames);
    }
    return true;
}

// A fixed pseudo-random sequence, so both programs move the same bunnies.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed) {}
    float next() {  // [0, 1)
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / 16777216.f;
    }

private:
    uint32_t m_state;
};

inline std::vector<Bunny> makeBunnies(int count) {
    Random random(12345);
    std::vector<Bunny> bunnies(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Bunny& b = bunnies[static_cast<size_t>(i)];
        b.x = random.next() * (kWidth - kCell);
        b.y = random.next() * (kHeight - kCell);
        b.vx = random.next() * 10.f - 5.f;
        b.vy = random.next() * 10.f - 5.f;
        b.cell = i % 4;
    }
    return bunnies;
}

// Falls under gravity and bounces off the four sides.
inline void moveBunny(Bunny& b) {
    b.x += b.vx;
    b.y += b.vy;
    b.vy -= kGravity;
    if (b.x < 0) {
        b.x = 0;
        b.vx = -b.vx;
    } else if (b.x > kWidth - kCell) {
        b.x = kWidth - kCell;
        b.vx = -b.vx;
    }
    if (b.y < 0) {
        b.y = 0;
        b.vy = -b.vy * 0.85f;
        if (b.vy < 2.f) b.vy += 6.f;  // keep them hopping
    } else if (b.y > kHeight - kCell) {
        b.y = kHeight - kCell;
        b.vy = 0;
    }
}

// RGBA8888 rows from the top: four 32x32 cells of different colours with a transparent
// rounded border, so blending does real work.
inline std::vector<unsigned char> makeTexturePixels() {
    static const unsigned char colours[4][3] = {
        {240, 240, 240}, {240, 120, 120}, {120, 240, 120}, {120, 120, 240}};
    std::vector<unsigned char> pixels(kTextureSize * kTextureSize * 4);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const int cell = (y / kCell) * 2 + (x / kCell);
            const int cx = x % kCell;
            const int cy = y % kCell;
            const int dx = cx < 16 ? 15 - cx : cx - 16;
            const int dy = cy < 16 ? 15 - cy : cy - 16;
            const bool inside = dx * dx + dy * dy < 15 * 15 + 40;
            unsigned char* p = &pixels[static_cast<size_t>((y * kTextureSize + x) * 4)];
            p[0] = colours[cell][0];
            p[1] = colours[cell][1];
            p[2] = colours[cell][2];
            p[3] = inside ? 255 : 0;
        }
    }
    return pixels;
}

// The corner a sprite is drawn at: whole pixels in the snapped workload.
inline float drawnX(const Bunny& b, bool snap) { return snap ? std::floor(b.x) : b.x; }
inline float drawnY(const Bunny& b, bool snap) { return snap ? std::floor(b.y) : b.y; }

// FNV-1a of the RGBA pixels of the last frame: two programs drawing the same picture print the
// same value.
inline uint32_t pixelChecksum(const std::vector<unsigned char>& pixels) {
    uint32_t hash = 2166136261u;
    for (unsigned char byte : pixels) hash = (hash ^ byte) * 16777619u;
    return hash;
}

inline double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double timevalSeconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Bytes the allocator hands out (small chunks and whole mappings).
inline long long heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Over the timed frames: wall time; the process's CPU (the driver's threads too) and the main
// thread's alone, split into user and kernel time; minor page faults, which count pages the
// process touches for the first time (memory freshly mapped); and the growth of the heap.
class Stopwatch {
public:
    void start() { m_start = sample(); }
    void stop() { m_stop = sample(); }
    // "name N frames wall_s wall_ms/frame cpu_ms/frame main_us/sprite main_kernel_share
    //  main_faults/frame faults/frame heap_growth_bytes checksum"
    void report(const char* name, const Options& options, uint32_t checksum) const {
        const double frames = options.frames;
        const double wall = m_stop.wall - m_start.wall;
        const double mainCpu =
            (m_stop.mainUser + m_stop.mainKernel) - (m_start.mainUser + m_start.mainKernel);
        const double mainKernel = m_stop.mainKernel - m_start.mainKernel;
        std::printf("%s %d %d %.6f %.4f %.4f %.4f %.3f %.1f %.1f %lld %08x\n", name, options.count,
                    options.frames, wall, wall * 1000.0 / frames,
                    (m_stop.cpu - m_start.cpu) * 1000.0 / frames, mainCpu * 1e6 / (frames * options.count),
                    mainCpu > 0 ? mainKernel / mainCpu : 0.0,
                    static_cast<double>(m_stop.mainFaults - m_start.mainFaults) / frames,
                    static_cast<double>(m_stop.faults - m_start.faults) / frames, m_stop.heap - m_start.heap,
                    checksum);
        std::fflush(stdout);
    }

private:
    struct Sample {
        double wall = 0, cpu = 0, mainUser = 0, mainKernel = 0;
        long mainFaults = 0, faults = 0;
        long long heap = 0;
    };
    static Sample sample() {
        Sample s;
        s.wall = seconds(CLOCK_MONOTONIC);
        s.cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        s.mainUser = timevalSeconds(usage.ru_utime);
        s.mainKernel = timevalSeconds(usage.ru_stime);
        s.mainFaults = usage.ru_minflt + usage.ru_majflt;
        getrusage(RUSAGE_SELF, &usage);
        s.faults = usage.ru_minflt + usage.ru_majflt;
        s.heap = heapInUse();
        return s;
    }
    Sample m_start, m_stop;
};

inline void usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--nearest | --snap] N [frames]\n", program);
}

}  // namespace bunnymark
