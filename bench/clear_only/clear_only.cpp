// The least a program of this engine does on screen: the headless GL view the game opens
// (SDL's offscreen driver, EGL, Mesa), cleared and presented N frames, nothing drawn. Its
// resident memory is the floor the game's is read against (bench/perf_table.sh).
// Usage: clear_only [frames] [WxH]

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>

#include "engine/platform/linux/EAGLView.h"

using namespace engine;

int main(int argc, char** argv) {
    long frames = 1400;
    int width = 1136, height = 640;
    if (argc > 1) frames = std::strtol(argv[1], nullptr, 10);
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) frames = 0;
    if (frames < 1 || width < 1 || height < 1) {
        std::fprintf(stderr, "usage: clear_only [frames] [WxH]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EAGLView::setHeadless(true);
    EAGLView* view = new EAGLView();
    if (!view->initWithFrame(CCRect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                             kEAGLColorFormatRGBA8, 0, false, nullptr, false, 0)) {
        std::fprintf(stderr, "clear_only: no headless GL view\n");
        return 1;
    }
    glViewport(0, 0, width, height);
    for (long i = 0; i < frames; ++i) {
        glClearColor(static_cast<float>(i % 60) / 60.f, 0.2f, 0.3f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        view->swapBuffers();
    }
    glFinish();
    view->release();
    return 0;
}
