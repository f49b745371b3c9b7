/*
 * Feeds hand-built SDL events straight into the shared view's handleEvent, without the event
 * queue, and checks what comes out: touches arrive at a TouchRecorder, window events at a
 * LifecycleRecorder as words in order. Other tests draw, swap buffers and check pixels, present
 * hooks and log output. The view, the touch slots, the lifecycle and the key handler are shared
 * between tests, so the fixture brings them to a known state before each one and detaches its
 * recorders afterwards. With frame and design size both 480 x 320, event coordinates come through
 * unscaled.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCApplicationLifecycle.h"
#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/CCES2Renderer.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/support/CCFrameClock.h"
#include "support/gl_fixture.h"
#include "touch_recorder.h"

using namespace engine;
using lftest::RGBA;

namespace {

// Turns each callback into a word, so comparing one list checks both which callbacks ran and in
// what order.
class LifecycleRecorder : public CCApplicationLifecycleDelegate {
public:
    void applicationWillResignActive() override { events.push_back("resign"); }
    void applicationDidBecomeActive() override { events.push_back("active"); }
    void applicationDidEnterBackground() override { events.push_back("background"); }
    void applicationWillEnterForeground() override { events.push_back("foreground"); }
    void applicationWillTerminate() override { events.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning() override { events.push_back("memory"); }
    std::vector<std::string> events;
};

class PlatformViewTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        view = EAGLView::sharedEGLView();
        glView = CCEGLView::sharedOpenGLView();
        glView->setFrameSize(480, 320);
        // Pixels are design points, whatever an earlier test chose.
        glView->setDesignResolutionSize(480, 320, kResolutionExactFit);
        glView->setTouchDelegate(&touches);
        // Touch slots outlive a test, so a touch still held from before would occupy slot 0 and
        // shift the slot numbers the tests expect.
        glView->cancelAllTouches();
        CCApplicationLifecycle::reset();
        CCApplicationLifecycle::setDelegate(&lifecycle);
    }
    void TearDown() override {
        // The recorders are members of the fixture and die with it, while the shared view and
        // lifecycle live on, so the pointers to them are taken back. Touches are cancelled first,
        // while the delegate is still valid.
        glView->cancelAllTouches();
        glView->setTouchDelegate(nullptr);
        CCApplicationLifecycle::setDelegate(nullptr);
        CCApplicationLifecycle::reset();
        EAGLView::setKeyHandler(nullptr);
        GLTest::TearDown();
    }

    SDL_Event windowEvent(Uint8 kind) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(view->window());
        e.window.event = kind;
        return e;
    }
    // SDL_Event is a union: motion and button events keep their coordinates in different members,
    // so the one matching the type must be filled. The rest stays zero.
    SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) const {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(view->window());
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(view->window());
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) const {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(view->window());
        return e;
    }

    EAGLView* view = nullptr;
    CCEGLView* glView = nullptr;
    TouchRecorder touches;
    LifecycleRecorder lifecycle;
};

TEST_F(PlatformViewTest, ContextHasTheRequestedBuffersAndPresentsFrames) {
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(glView->isOpenGLReady());
    EXPECT_EQ(view->getWidth(), 480);
    EXPECT_EQ(view->getHeight(), 320);
    EXPECT_FLOAT_EQ(view->surfaceSize().width, 480);
    GLint depth = 0;
    GLint stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // At least, not exactly: a driver may grant more bits than were asked for.
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES", 0), 0u);

    // The present hook sees the finished frame before it is shown.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    RGBA seen;
    std::vector<int> order;
    // The pixel is read inside the hook because the back buffer's contents are undefined once the
    // swap is done. The first swap runs both hooks and gives 1, 2; the second, with the added hook
    // removed, gives 1; the third runs none.
    view->setPresentHook([&seen, &order]() {
        seen = lftest::pixelAt(10, 10);
        order.push_back(1);
    });
    const int second = view->addPresentHook([&order]() { order.push_back(2); });
    glView->swapBuffers();
    view->removePresentHook(second);
    glView->swapBuffers();
    view->setPresentHook(nullptr);
    glView->swapBuffers();
    EXPECT_EQ(seen, (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

TEST_F(PlatformViewTest, LayoutDrawsAndPresentsOneFrameAtOnce) {
    CCVirtualClock clock(5.0);
    CCDirector* director = lftest::attachDirector(&clock);
    int shown = 0;
    view->setPresentHook([&shown]() { ++shown; });
    const unsigned int framesBefore = director->getTotalFrames();
    // Has to draw and present before it returns: the counters are read right after, with no main
    // loop in between.
    view->layoutSubviews();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 1);
    view->setPresentHook(nullptr);
    // The clock is a local of this test, so the director must let go of it before the test
    // returns.
    director->setFrameClock(nullptr);
}

// Resizing says the surface size once, with the log's one prefix, in Debug builds only.
TEST_F(PlatformViewTest, SurfaceSizeIsDebugChatterWithOnePrefix) {
    testing::internal::CaptureStdout();
    view->layoutSubviews();
    const std::string log = testing::internal::GetCapturedStdout();
#ifdef NDEBUG
    EXPECT_EQ(log.find("surface size"), std::string::npos) << log;
#else
    EXPECT_NE(log.find("Engine: surface size: 480x320\n"), std::string::npos) << log;
#endif
    // The log puts its prefix in front of each message, so a message bringing its own would show
    // it doubled.
    EXPECT_EQ(log.find("Engine: engine:"), std::string::npos) << log;
}

TEST_F(PlatformViewTest, HooksMayRemoveThemselvesAndAddOthersWhileRunning) {
    std::vector<std::string> order;
    int once = 0;
    // The hook's id is known only once addPresentHook has returned, so it is captured by reference
    // and read when the hook runs.
    once = view->addPresentHook([&]() {
        order.push_back("once");
        // The lambda goes on using its captures after this removal, so the view must keep a
        // running hook alive until it returns. The hook added next waits for the following swap:
        // the first swap gives once, always, the second always, added. Setting a null hook then
        // clears them all.
        view->removePresentHook(once);
        view->addPresentHook([&order]() { order.push_back("added"); });
    });
    view->addPresentHook([&order]() { order.push_back("always"); });
    glView->swapBuffers();
    glView->swapBuffers();
    view->setPresentHook(nullptr);
    glView->swapBuffers();
    EXPECT_EQ(order, (std::vector<std::string>{"once", "always", "always", "added"}));
}

TEST_F(PlatformViewTest, ClearColourReadsBackEverywhere) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(lftest::pixelAt(0, 0), (RGBA{255, 0, 255, 255}));
    EXPECT_EQ(lftest::pixelAt(479, 319), (RGBA{255, 0, 255, 255}));
    const std::vector<uint8_t> all = lftest::readPixels(0, 0, 480, 320);
    for (size_t i = 0; i < all.size(); i += 4) {
        ASSERT_EQ(all[i + 1], 0u) << "pixel " << i / 4;
    }
}

TEST_F(PlatformViewTest, PixelFormatNamesConvert) {
    EXPECT_EQ(EAGLView::convertPixelFormat(kEAGLColorFormatRGB565), static_cast<GLenum>(GL_RGB565));
    EXPECT_EQ(EAGLView::convertPixelFormat(kEAGLColorFormatRGBA8), static_cast<GLenum>(GL_RGBA8_OES));
    EXPECT_EQ(EAGLView::convertPixelFormat("anything"), static_cast<GLenum>(GL_RGBA8_OES));
}

TEST_F(PlatformViewTest, LeftMouseButtonIsOneTouch) {
    EXPECT_TRUE(view->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 50)));
    EXPECT_TRUE(view->handleEvent(mouse(SDL_MOUSEMOTION, 110, 60)));
    EXPECT_TRUE(view->handleEvent(mouse(SDL_MOUSEBUTTONUP, 120, 70)));
    // Other buttons and motion without a press are not touches.
    EXPECT_FALSE(view->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(view->handleEvent(mouse(SDL_MOUSEMOTION, 5, 5)));

    ASSERT_EQ(touches.calls.size(), 3u);
    EXPECT_EQ(touches.calls[0].kind, "began");
    EXPECT_EQ(touches.calls[1].kind, "moved");
    EXPECT_EQ(touches.calls[2].kind, "ended");
    EXPECT_FLOAT_EQ(touches.calls[1].touches[0].x, 110);
    EXPECT_FLOAT_EQ(touches.calls[2].touches[0].y, 70);
}

TEST_F(PlatformViewTest, FingersKeepTheirFull64BitIds) {
    // Both ids have 9 in their low 32 bits and differ only from bit 40 up. Cut to 32 bits they
    // would be one finger, and b would not get a slot of its own.
    const SDL_FingerID a = (SDL_FingerID(1) << 40) | 9;
    const SDL_FingerID b = (SDL_FingerID(2) << 40) | 9;
    view->handleEvent(finger(SDL_FINGERDOWN, a, 0.25f, 0.5f));
    view->handleEvent(finger(SDL_FINGERDOWN, b, 0.75f, 0.5f));
    view->handleEvent(finger(SDL_FINGERUP, a, 0.25f, 0.5f));
    ASSERT_EQ(touches.calls.size(), 3u);
    EXPECT_EQ(touches.calls[0].slots(), (std::vector<int>{0}));
    EXPECT_EQ(touches.calls[1].slots(), (std::vector<int>{1}));
    EXPECT_EQ(touches.calls[2].slots(), (std::vector<int>{0}));
    // Finger positions are fractions of the window.
    EXPECT_FLOAT_EQ(touches.calls[1].touches[0].x, 360);
    EXPECT_FLOAT_EQ(touches.calls[1].touches[0].y, 160);
}

TEST_F(PlatformViewTest, AtMostTenTouchesOfOneEventPassOn) {
    // Touch 500 takes slot 0 and stays down, so repeating it later begins nothing and merely fills
    // up entries of the event.
    const EAGLTouch tracked{500, 1, 1};
    view->touchesBegan(&tracked, 1);
    touches.calls.clear();
    // Ten entries of a touch already tracked (ignored), then two new touches: those are the
    // eleventh and twelfth of the event and never reach the view protocol.
    std::vector<EAGLTouch> twelve(10, tracked);
    twelve.push_back({501, 2, 2});
    twelve.push_back({502, 3, 3});
    view->touchesBegan(twelve.data(), 12);
    EXPECT_TRUE(touches.calls.empty());
    // One bit per slot: 0x1 says that only slot 0, held by touch 500, is in use.
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0x1u);

    // The tenth entry still counts.
    twelve[9] = {503, 4, 4};
    view->touchesBegan(twelve.data(), 12);
    ASSERT_EQ(touches.calls.size(), 1u);
    EXPECT_EQ(touches.calls[0].slots(), (std::vector<int>{1}));
}

TEST_F(PlatformViewTest, FocusLossCancelsTouchesInProgressAndResigns) {
    // Begins from the active state and then clears the list, so that it holds just what losing
    // focus causes.
    CCApplicationLifecycle::becomeActive();
    lifecycle.events.clear();
    view->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    view->handleEvent(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    touches.calls.clear();

    view->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_EQ(touches.calls.size(), 1u);
    EXPECT_EQ(touches.calls[0].kind, "cancelled");
    // Mouse and finger are cancelled together in one call, the mouse in slot 0 and the finger in
    // slot 1.
    EXPECT_EQ(touches.calls[0].slots(), (std::vector<int>{0, 1}));
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0u);
    EXPECT_EQ(lifecycle.events, (std::vector<std::string>{"resign"}));

    // The button's release after the cancel is not a touch any more.
    touches.calls.clear();
    EXPECT_FALSE(view->handleEvent(mouse(SDL_MOUSEBUTTONUP, 10, 10)));
    EXPECT_TRUE(touches.calls.empty());
}

TEST_F(PlatformViewTest, PointerLeavingCancelsTouches) {
    view->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    touches.calls.clear();
    // Once the pointer has left, the button may be released where the window does not see it, so
    // waiting for the release could hold the slot for good.
    view->handleEvent(windowEvent(SDL_WINDOWEVENT_LEAVE));
    ASSERT_EQ(touches.calls.size(), 1u);
    EXPECT_EQ(touches.calls[0].kind, "cancelled");
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0u);
}

TEST_F(PlatformViewTest, WindowEventsDriveTheLifeCycle) {
    view->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    view->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    view->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    view->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));  // already active: nothing
    // Gaining focus gives active, minimising gives resign then background, and restoring gives
    // foreground then active.
    EXPECT_EQ(lifecycle.events,
              (std::vector<std::string>{"active", "resign", "background", "foreground", "active"}));
    lifecycle.events.clear();
    // Closing from the active state passes through each step on the way down instead of jumping to
    // the end, so work a delegate does on entering the background is still done.
    view->handleEvent(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(lifecycle.events, (std::vector<std::string>{"resign", "background", "terminate"}));
    EXPECT_TRUE(CCDirectorCaller::isQuitRequested());
    EXPECT_EQ(CCApplicationLifecycle::getState(), ApplicationState::Terminated);
}

TEST_F(PlatformViewTest, EscapeIsTheBackKey) {
    std::vector<EAGLKey> keys;
    EAGLView::setKeyHandler([&keys](EAGLKey key) { keys.push_back(key); });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_TRUE(view->handleEvent(e));
    e.key.repeat = 1;  // held keys do not repeat the back key
    EXPECT_FALSE(view->handleEvent(e));
    e.key.repeat = 0;
    e.key.keysym.sym = SDLK_q;  // not a key the game plays with
    EXPECT_FALSE(view->handleEvent(e));
    EXPECT_EQ(keys, (std::vector<EAGLKey>{EAGLKey::Back}));
}

TEST_F(PlatformViewTest, TouchWhileTypingClosesTheKeyboardInstead) {
    glView->setIMEKeyboardState(true);
    EXPECT_TRUE(view->isKeyboardShown());
    // The press is used up by hiding the keyboard: no touch begins, so nothing under the pointer
    // reacts.
    view->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    EXPECT_TRUE(touches.calls.empty());
    EXPECT_FALSE(view->isKeyboardShown());
}

TEST_F(PlatformViewTest, RendererDescribesItself) {
    const std::string text = view->renderer()->description();
    EXPECT_NE(text.find("<CCES2Renderer = "), std::string::npos) << text;
    EXPECT_NE(text.find("| size = 480x320>"), std::string::npos) << text;
}

}  // namespace
