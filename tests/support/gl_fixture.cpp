/*
 * Keeps one headless GL view for the process and lets tests draw into it, read pixels back and
 * count GL calls. Each test's setup fetches the view, which also makes its context current, and
 * then brings the real GL state and the engine's state cache into agreement. The size remembered
 * with the view later tells the PNG writer how much to read. Framebuffer reads go through one
 * helper, so they share its bottom-up row order.
 */
#include "support/gl_fixture.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <cstdio>
#include <ostream>

#include "engine/CCDirector.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/shaders/ccGLStateCache.h"

namespace lftest {

namespace {
// Owned here. The size below belongs to the last view made successfully and is zero until there is
// one.
engine::EAGLView* s_view = nullptr;
int s_width = 0;
int s_height = 0;
}  // namespace

std::ostream& operator<<(std::ostream& out, const RGBA& pixel) {
    // The casts make the channels print as numbers; a uint8_t would be written as a character.
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a)
               << ")";
}

bool nearColor(const RGBA& a, const RGBA& b, int tolerance) {
    // The bytes widen to int, so a difference may be negative. With tolerance 8, 100 and 108 are
    // close but 100 and 109 are not.
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

// A different size releases the old view, so a pointer from an earlier call must not be kept
// across such a change.
engine::EAGLView* HeadlessGL::view(int width, int height) {
    if (s_view && (width != s_width || height != s_height)) {
        s_view->release();
        s_view = nullptr;
    }
    if (!s_view) {
        engine::EAGLView::setHeadless(true);
        s_view = new engine::EAGLView();
        const bool made =
            s_view->initWithFrame(engine::CCRect(0, 0, float(width), float(height)), kEAGLColorFormatRGBA8,
                                  GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
        // Nothing is kept after a failure, so the next call tries again from the start.
        if (!made) {
            s_view->release();
            s_view = nullptr;
            ADD_FAILURE() << "no headless GL view: " << SDL_GetError();
            return nullptr;
        }
        s_width = width;
        s_height = height;
        // The engine's GL view takes its frame from the first platform view only.
        engine::CCEGLView* glView = engine::CCEGLView::sharedOpenGLView();
        if (glView->getFrameSize().width != float(width) || glView->getFrameSize().height != float(height)) {
            glView->setFrameSize(float(width), float(height));
        }
    }
    // Done on reuse as well, in case another context has become current since the last call.
    SDL_GL_MakeCurrent(s_view->window(), s_view->context());
    return s_view;
}

int HeadlessGL::width() { return s_width; }
int HeadlessGL::height() { return s_height; }

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows must follow each other without padding to fit the buffer. An alignment of 8 left by
    // other code would pad rows of odd width and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

RGBA pixelAt(int x, int y) {
    const std::vector<uint8_t> pixel = readPixels(x, y, 1, 1);
    return RGBA{pixel[0], pixel[1], pixel[2], pixel[3]};
}

RGBA pixelOfFrame(const std::vector<uint8_t>& frame, int x, int y) {
    // Pixel (2, 1) starts at byte (480 + 2) * 4 = 1928. The row length is fixed, so the frame must
    // be 480 pixels wide.
    const size_t i = (static_cast<size_t>(y) * 480 + static_cast<size_t>(x)) * 4;
    return RGBA{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
}

void captureShownFrames(std::vector<uint8_t>* frame) {
    // The hook keeps the pointer, so the vector must live until the hook is cleared. Each new
    // frame overwrites the one before.
    engine::EAGLView::sharedEGLView()->setPresentHook([frame] { *frame = readPixels(0, 0, 480, 320); });
}

bool savePNG(const std::string& path) {
    const int width = s_width;
    const int height = s_height;
    if (width <= 0 || height <= 0) return false;
    const std::vector<uint8_t> pixels = readPixels(0, 0, width, height);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to setjmp, so a failure in any later png call ends
    // in this branch, which frees the structs and closes the file. The pixels are allocated before
    // this point and are still released normally on return.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL rows run bottom up; PNG rows top down.
    for (int row = height - 1; row >= 0; --row) {
        // For a 480 x 320 frame the first row written is 319, at byte 319 * 480 * 4 = 612480.
        png_write_row(png, pixels.data() + static_cast<size_t>(row) * width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Subtracts field by field, so a count added to the struct needs a line here to show up in the
// difference.
engine::ccGLCallCounts GLCallCounter::delta() const {
    const engine::ccGLCallCounts& now = engine::ccGLGetCallCounts();
    engine::ccGLCallCounts d;
    d.useProgram = now.useProgram - m_start.useProgram;
    d.deleteProgram = now.deleteProgram - m_start.deleteProgram;
    d.blendFunc = now.blendFunc - m_start.blendFunc;
    d.blendToggle = now.blendToggle - m_start.blendToggle;
    d.activeTexture = now.activeTexture - m_start.activeTexture;
    d.bindTexture = now.bindTexture - m_start.bindTexture;
    d.deleteTexture = now.deleteTexture - m_start.deleteTexture;
    d.bindVAO = now.bindVAO - m_start.bindVAO;
    d.vertexAttribArray = now.vertexAttribArray - m_start.vertexAttribArray;
    d.uniform = now.uniform - m_start.uniform;
    return d;
}

engine::CCDirector* attachDirector(engine::CCFrameClock* clock) {
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    director->setFrameClock(clock);
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    view->setFrameSize(480, 320);
    // Frame and design have the same size, so the scale is 1 and a point is a pixel.
    view->setDesignResolutionSize(480, 320, engine::kResolutionShowAll);
    director->setOpenGLView(view);
    return director;
}

void GLTest::SetUp() {
    ASSERT_NE(HeadlessGL::view(frameWidth(), frameHeight()), nullptr);
    // The fresh cache takes no vertex array object, buffer or attribute as bound: make the
    // context match it, whatever the previous test in this process left behind.
    engine::ccGLInvalidateStateCache();
    // The element buffer binding and the attribute switches belong to the bound vertex array
    // object, so object 0 is bound before they are reset.
    engine::ccGLBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint attrib = 0; attrib < engine::kCCVertexAttrib_MAX; ++attrib)
        glDisableVertexAttribArray(attrib);
    glUseProgram(0);
    // The viewport and the clear below are meant for the default framebuffer, not one a previous
    // test left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frameWidth(), frameHeight());
    // The scissor box also limits glClear, so it is switched off before the frame is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// GL keeps an error until it is read, so one raised earlier in the test still shows here unless
// something has fetched it.
void GLTest::TearDown() { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

}  // namespace lftest
