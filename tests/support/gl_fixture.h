#pragma once
// The headless GL fixture of the rendering tests: a real OpenGL ES 2 context on Mesa's
// llvmpipe through SDL's offscreen driver, made with the engine's own platform view, pixels
// read back with glReadPixels, and the GL state cache's call counts per frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/CCGL.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {
class CCDirector;
class CCFrameClock;
class EAGLView;
}  // namespace engine

namespace lftest {

// An 8-bit RGBA pixel.
struct RGBA {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const RGBA& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const RGBA& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const RGBA& pixel);

// Every channel within the tolerance (colour formats of 5 or 6 bits round).
bool nearColor(const RGBA& a, const RGBA& b, int tolerance = 8);

// The process's GL view and context, made on first use and kept for the process (GL drivers
// are never unloaded while tests run). Asking for another size makes a new view, and gives
// the engine's GL view that frame size.
class HeadlessGL {
public:
    // Depth 24 with stencil 8, like the game's view.
    static engine::EAGLView* view(int width = 480, int height = 320);
    static int width();
    static int height();
};

// Pixels of the current framebuffer, in GL's order: rows from the bottom up, RGBA.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);
// One pixel in GL coordinates (origin bottom left).
RGBA pixelAt(int x, int y);
// A pixel of a whole 480 x 320 frame read with readPixels, in GL coordinates.
RGBA pixelOfFrame(const std::vector<uint8_t>& frame, int x, int y);
// From now on every frame is read into `frame` just before it is shown, until the platform
// view's present hook is cleared.
void captureShownFrames(std::vector<uint8_t>* frame);
// Writes the framebuffer as a PNG (for looking at a failing frame); false on failure.
bool savePNG(const std::string& path);

// Counts of GL calls through the state cache since construction or the last reset.
class GLCallCounter {
public:
    GLCallCounter() { reset(); }
    void reset() { m_start = engine::ccGLGetCallCounts(); }
    engine::ccGLCallCounts delta() const;
    uint64_t total() const { return delta().total(); }

private:
    engine::ccGLCallCounts m_start;
};

// The shared director drawing into the 480 x 320 frame: the engine's GL view is its view,
// showing all of a 480 x 320 design, and `clock` times its frames.
engine::CCDirector* attachDirector(engine::CCFrameClock* clock);

// Base of GL tests: a current context of the given size, the state cache forgotten, the
// viewport over the whole frame, and the frame cleared to transparent black.
class GLTest : public ::testing::Test {
protected:
    virtual int frameWidth() const { return 480; }
    virtual int frameHeight() const { return 320; }
    void SetUp() override;
    void TearDown() override;
};

}  // namespace lftest
