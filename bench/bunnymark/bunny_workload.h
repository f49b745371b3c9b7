#pragma once
// The bunnymark workload shared by the engine's program and its SDL2 peer: the frame size,
// the 64x64 texture of four 32x32 cells, the bunnies' deterministic motion, the clocks and
// the one-line report.

#include <time.h>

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
};

// "[--nearest] [--copy] N [frames]" from the command line; false on anything else.
inline bool parseOptions(int argc, char** argv, Options* options) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--nearest") == 0) {
            options->nearest = true;
        } else if (std::strcmp(argv[i], "--copy") == 0) {
            options->copy = true;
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

inline double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall and process CPU clocks over the timed frames.
class Stopwatch {
public:
    void start() {
        m_wall = seconds(CLOCK_MONOTONIC);
        m_cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    void stop() {
        m_wallTotal = seconds(CLOCK_MONOTONIC) - m_wall;
        m_cpuTotal = seconds(CLOCK_PROCESS_CPUTIME_ID) - m_cpu;
    }
    void report(const char* name, const Options& options) const {
        std::printf("%s %d %d %.6f %.4f %.4f\n", name, options.count, options.frames, m_wallTotal,
                    m_wallTotal * 1000.0 / options.frames, m_cpuTotal * 1000.0 / options.frames);
        std::fflush(stdout);
    }

private:
    double m_wall = 0, m_cpu = 0, m_wallTotal = 0, m_cpuTotal = 0;
};

inline void usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--nearest] N [frames]\n", program);
}

}  // namespace bunnymark
