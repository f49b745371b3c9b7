// The windowed path: a real X server (Xvfb, started here on a free display), an SDL window
// through EGL, and frames paced by the run loop.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/cocoa/CCGeometry.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/EAGLView.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

// Starts Xvfb for this process; it dies with the process.
class XServer : public testing::Environment {
public:
    // Blocks until the server has reported its display, because DISPLAY must be set before the
    // suite opens its window.
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The setting survives the exec, so Xvfb gets SIGTERM when the thread that forked it
            // ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit leaves out the exit handlers and stdio buffers
            // inherited from the test process.
            _exit(127);
        }
        // With the parent's write end still open, the read below would never see end of file if
        // Xvfb died early, and the tests would hang.
        close(fds[1]);
        // Xvfb writes the number of the display it took once it accepts connections.
        std::string number;
        char ch = 0;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n') number.push_back(ch);
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (is the xvfb package installed?)";
        // A reported 99 becomes ":99", replacing any inherited DISPLAY.
        setenv("DISPLAY", (":" + number).c_str(), 1);
        // A driver named in this variable would override SDL's own choice, and the window test
        // expects x11.
        unsetenv("SDL_VIDEODRIVER");
        EAGLView::setHeadless(false);
    }
};

// Registered during static initialisation, before the tests run. GoogleTest owns and deletes the
// environment.
testing::Environment* const s_xserver = testing::AddGlobalTestEnvironment(new XServer);

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_view =
            EAGLView::viewWithFrame(CCRect(0, 0, 1136, 640), kEAGLColorFormatRGB565, GL_DEPTH24_STENCIL8_OES);
        if (s_view) s_view->retain();
    }
    // A failed assertion in SetUp skips the test body, so no test uses a null view.
    void SetUp() override { ASSERT_NE(s_view, nullptr) << SDL_GetError(); }

    static EAGLView* s_view;
};

EAGLView* WindowTest::s_view = nullptr;

TEST_F(WindowTest, WindowHasExactlyTheFrameSizeAndAnEsContextThroughEgl) {
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_FALSE(EAGLView::isHeadless());
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_VIDEO_X11_FORCE_EGL), "1");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(s_view->window(), &width, &height);
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);
    const Uint32 flags = SDL_GetWindowFlags(s_view->window());
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    // rfind with position 0 matches only at the start, so 0 means the version string begins with
    // "OpenGL ES".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES", 0), 0u);
    GLint depth = 0;
    GLint stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    EXPECT_EQ(CCEGLView::sharedOpenGLView()->getFrameSize().width, 1136);
}

TEST_F(WindowTest, PacedFramesDrawIntoTheWindow) {
    CCDirectorCaller::destroy();
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60);
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    // The limit is what makes runLoop return, here after five frames.
    CCDirectorCaller::setFrameLimit(5);
    int frames = 0;
    lftest::RGBA drawn;
    CCDirectorCaller::setFrameHandler([&]() {
        glViewport(0, 0, 1136, 640);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The centre pixel is read before the swap, since EGL by default leaves the back buffer
        // undefined afterwards.
        drawn = lftest::pixelAt(568, 320);
        CCEGLView::sharedOpenGLView()->swapBuffers();
        ++frames;
    });
    EXPECT_EQ(CCDirectorCaller::runLoop(), 0);
    // The handler captures locals by reference, so it must be removed before this test returns.
    CCDirectorCaller::setFrameHandler(nullptr);
    CCDirectorCaller::setFrameLimit(0);
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(lftest::nearColor(drawn, lftest::RGBA{0, 0, 255, 255})) << drawn;
}

}  // namespace
