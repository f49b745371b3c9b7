#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"

typedef struct SDL_Window SDL_Window;
typedef union SDL_Event SDL_Event;

namespace engine {

class CCES2Renderer;

// Colour format names of the view.
#define kEAGLColorFormatRGB565 "EAGLColorFormat565"
#define kEAGLColorFormatRGBA8 "EAGLColorFormatRGBA8"

// One raw touch of a platform event, in the view's points with the origin at the top left.
struct EAGLTouch {
    int64_t id;
    float x;
    float y;
};

// Touches of one platform event passed on to the GL view; further ones are dropped.
constexpr int kMaxTouchesPerEvent = 10;
// The id of the touch the left mouse button makes; SDL finger ids never take this value.
constexpr int64_t kMouseTouchId = std::numeric_limits<int64_t>::min();

// Keys the platform turns into keypad messages.
enum class EAGLKey {
    Back,  // Escape, or the Android-style back key
    Menu,
};

// The keyboard's stand-ins for a touch screen's thumbs (see EAGLView::setThumbPoint).
enum class EAGLThumb {
    Left,   // Left arrow, A, Z
    Right,  // Right arrow, L, M
    Start,  // Space, Enter
};
constexpr int kThumbCount = 3;
// The touch id a thumb key holds; SDL finger ids and the mouse never take these values.
constexpr int64_t thumbTouchId(EAGLThumb thumb) { return kMouseTouchId + 1 + static_cast<int>(thumb); }

// The platform view: an SDL2 window with an OpenGL ES 2.0 context through EGL, exactly the
// frame size in pixels and not resizable. Headless, SDL's offscreen driver gives the same
// context on Mesa without a display. It presents frames, turns mouse and finger events into
// touches for the GL view, and window events into the application's life cycle.
class EAGLView : public CCObject {
public:
    // Frames are in pixels; the origin is ignored (the window is centred).
    static EAGLView* viewWithFrame(const CCRect& frame);
    static EAGLView* viewWithFrame(const CCRect& frame, const char* format);
    static EAGLView* viewWithFrame(const CCRect& frame, const char* format, GLuint depth);
    static EAGLView* viewWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained,
                                   void* sharegroup, bool multisampling, unsigned int samples);
    // The most recently initialised view, or null.
    static EAGLView* sharedEGLView();

    // Before the first view: SDL's offscreen driver instead of a window on the display.
    static void setHeadless(bool headless);
    static bool isHeadless();
    // Starts SDL's video for the first view (done by the first view when not called before).
    // False with failureReason() when there is no video driver or no OpenGL ES library.
    static bool openVideo();
    // Why the video, the window or its context could not be made (SDL's words); empty before.
    static const std::string& failureReason();
    static void setWindowTitle(const char* title);
    // Also told of the back and menu keys, after the director's keypad dispatcher.
    static void setKeyHandler(std::function<void(EAGLKey)> handler);
    // Sees the back and menu keys before the director's keypad dispatcher; a key it answers
    // true for goes no further (what covers the whole frame takes its keys).
    static void setKeyFilter(std::function<bool(EAGLKey)> filter);
    // Where a thumb's keys press, in the game's points (origin bottom left, as nodes are
    // placed): while one of them is held, a touch is held there, as a thumb on a touch screen
    // would; released, the touch ends. A thumb without a point does nothing.
    static void setThumbPoint(EAGLThumb thumb, const CCPoint& point);
    static void clearThumbPoint(EAGLThumb thumb);

    EAGLView();
    ~EAGLView() override;

    bool initWithFrame(const CCRect& frame);
    bool initWithFrame(const CCRect& frame, const char* format);
    // False when no window or GL context can be made (logs "OpenGL ES 2.O is required.";
    // failureReason() says why).
    bool initWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained, void* sharegroup,
                       bool multisampling, unsigned int samples);

    // Takes the surface size from the renderer again.
    void layoutSubviews();
    // Runs the present hook, then shows the frame (waiting for the display's refresh when
    // vsync is on).
    void swapBuffers();
    // The window closes; the view stays until released.
    void removeFromSuperview();

    // Bounds times the content scale factor, in whole pixels.
    int getWidth() const;
    int getHeight() const;
    CCSize surfaceSize() const { return size_; }
    const char* pixelFormat() const { return pixelformat_; }
    GLuint depthFormat() const { return depthFormat_; }
    void* context() const;
    bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool on) { multiSampling_ = on; }
    float contentScaleFactor() const { return contentScaleFactor_; }
    SDL_Window* window() const { return window_; }
    CCES2Renderer* renderer() const { return renderer_; }
    // True when presenting waits for the display's refresh.
    bool isVsync() const { return vsync_; }
    // Refreshes per second of the window's display; 60 when unknown or headless.
    double refreshRate() const;

    // "EAGLColorFormat565" gives GL_RGB565, any other name GL_RGBA8_OES.
    static GLenum convertPixelFormat(const char* pixelFormat);
    CCPoint convertPointFromViewToSurface(const CCPoint& point) const;
    CCRect convertRectFromViewToSurface(const CCRect& rect) const;

    // Touch entry: at most 10 touches of one event, scaled to pixels, go to the GL view.
    void touchesBegan(const EAGLTouch* touches, int count);
    void touchesMoved(const EAGLTouch* touches, int count);
    void touchesEnded(const EAGLTouch* touches, int count);
    void touchesCancelled(const EAGLTouch* touches, int count);

    // One SDL event: mouse and finger touches, the back key, focus and pointer changes,
    // minimise, restore and close. Returns whether the view used it.
    bool handleEvent(const SDL_Event& event);

    // Text input on or off (the keyboard of the text fields).
    void becomeFirstResponder();
    void resignFirstResponder();
    bool isKeyboardShown() const { return isKeyboardShown_; }

    // Called with the finished frame still in the back buffer, right before it is shown:
    // screenshots and platform overlays, in the order they were added.
    int addPresentHook(std::function<void()> hook);
    void removePresentHook(int handle);
    // Replaces every hook with this one (none when empty).
    void setPresentHook(std::function<void()> hook);

private:
    bool setupSurfaceWithSharegroup(void* sharegroup);
    void passTouches(int phase, const EAGLTouch* touches, int count);
    // A thumb key went down or up; true when it is one.
    bool pressThumbKey(int keycode, bool down);
    bool mouseDown_ = false;
    int thumbKeysHeld_[kThumbCount] = {};
    bool thumbTouching_[kThumbCount] = {};
    EAGLTouch thumbTouch_[kThumbCount] = {};

    CCES2Renderer* renderer_ = nullptr;
    SDL_Window* window_ = nullptr;
    const char* pixelformat_ = kEAGLColorFormatRGB565;
    GLuint depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    bool multiSampling_ = false;
    unsigned int requestedSamples_ = 0;
    CCSize size_;
    CCRect originalRect_;
    float contentScaleFactor_ = 1.0f;
    bool isKeyboardShown_ = false;
    bool vsync_ = false;
    struct PresentHook {
        int handle;
        std::function<void()> hook;
        bool removed;
    };
    std::vector<PresentHook> presentHooks_;
    std::vector<PresentHook> pendingHooks_;  // added while the hooks run
    bool dispatchingHooks_ = false;
    int nextHookHandle_ = 1;
};

}  // namespace engine
