/*
 * Opens an SDL window with an OpenGL ES 2.0 context, presents frames in it and turns SDL events
 * into touches, key messages, typed text and lifecycle calls. Creation runs through initWithFrame:
 * video start-up, a search for a workable surface, then a first layout. Mouse, fingers and thumb
 * keys meet in passTouches, which scales them to drawable pixels for the GL view. Frames leave
 * through swapBuffers, after the present hooks. Title, handlers and thumb points are static, so
 * they can be set before a view exists and outlast it; headless mode must be chosen before video
 * starts.
 */
#include "engine/platform/linux/EAGLView.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/CCDirector.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCApplicationLifecycle.h"
#include "engine/platform/linux/CCES2Renderer.h"
#include "engine/text_input_node/CCIMEDispatcher.h"

namespace engine {

namespace {

// Not an owning pointer: set once a view has its surface, cleared by that view's destructor.
EAGLView* s_sharedView = nullptr;
// Read when the video subsystem starts. Once a driver is running, isHeadless() asks the driver
// instead and this flag no longer matters.
bool s_headless = false;
std::string s_windowTitle = "Lanternfall";
std::function<void(EAGLKey)> s_keyHandler;
std::function<bool(EAGLKey)> s_keyFilter;
// Indexed by EAGLThumb. A point whose flag is false is stale and must not be read.
bool s_thumbSet[kThumbCount] = {};
CCPoint s_thumbPoint[kThumbCount];

// The thumb a key stands for, or -1.
int thumbOfKey(SDL_Keycode key) {
    // Several keys share a thumb, which is why pressThumbKey counts held keys instead of keeping a
    // flag. These are keycodes, so letters follow the keyboard layout, not the physical position.
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
        case SDLK_z:
            return static_cast<int>(EAGLThumb::Left);
        case SDLK_RIGHT:
        case SDLK_l:
        case SDLK_m:
            return static_cast<int>(EAGLThumb::Right);
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return static_cast<int>(EAGLThumb::Start);
        default:
            return -1;
    }
}

enum TouchPhase { kPhaseBegan, kPhaseMoved, kPhaseEnded, kPhaseCancelled };

// Keys go to the filter, then the director's keypad dispatcher, then the shell's handler.
void passKey(EAGLKey key) {
    // A filter that returns true swallows the key. Otherwise the dispatcher and the handler both
    // get it; neither can stop the other.
    if (s_keyFilter && s_keyFilter(key)) return;
    if (CCKeypadDispatcher* keypad = CCDirector::sharedDirector()->getKeypadDispatcher()) {
        keypad->dispatchKeypadMSG(key == EAGLKey::Back ? kTypeBackClicked : kTypeMenuClicked);
    }
    if (s_keyHandler) s_keyHandler(key);
}

std::string s_failureReason;

// Starts SDL video and loads the GL library. Only success is remembered, so a call after a failure
// tries again from the start. The hints have to be set before SDL_InitSubSystem, which picks the
// driver.
bool ensureVideo() {
    static bool ready = false;
    if (ready) return true;
    // Mesa's GLX cannot make ES contexts on every X server; EGL can.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Fingers arrive as finger events only, and the click that focuses the window counts.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Asked for headless, the offscreen driver wins over a driver named in the environment.
    if (s_headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // A failure is the caller's to report (the program says it once on stderr).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        s_failureReason = SDL_GetError();
        return false;
    }
    // Loaded once for the process: unloading EGL with the last window would unload the
    // driver too, and a context made later would start from nothing.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        s_failureReason = std::string("no OpenGL ES library: ") + SDL_GetError();
        // Balances the successful init above, so that a later attempt does not leave an extra
        // reference on the subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    ready = true;
    return true;
}

// One attempt at a surface. SDL takes the bit sizes as minimums, so zeros leave the choice open.
struct SurfaceConfig {
    int red, green, blue, alpha;
    int depth, stencil;
    bool multisample;
};

void applyConfig(const SurfaceConfig& config, unsigned int samples) {
    // Attributes are global to SDL and survive a failed attempt, so each attempt starts from the
    // defaults. They must be in place before the window is created, because the window's pixel
    // format is chosen from them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, config.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, config.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, config.multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, config.multisample ? static_cast<int>(samples) : 0);
}

}  // namespace

EAGLView* EAGLView::viewWithFrame(const CCRect& frame) {
    return viewWithFrame(frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

EAGLView* EAGLView::viewWithFrame(const CCRect& frame, const char* format) {
    return viewWithFrame(frame, format, 0, false, nullptr, false, 0);
}

EAGLView* EAGLView::viewWithFrame(const CCRect& frame, const char* format, GLuint depth) {
    return viewWithFrame(frame, format, depth, false, nullptr, false, 0);
}

// The result is autoreleased: a caller that keeps it must retain it. On failure the half-built
// view is released at once, and its destructor copes with a missing window or renderer.
EAGLView* EAGLView::viewWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained,
                                  void* sharegroup, bool multisampling, unsigned int samples) {
    EAGLView* view = new EAGLView();
    if (!view->initWithFrame(frame, format, depth, retained, sharegroup, multisampling, samples)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

EAGLView* EAGLView::sharedEGLView() { return s_sharedView; }

void EAGLView::setHeadless(bool headless) { s_headless = headless; }

// The running driver has the last word, so an offscreen driver named in the environment counts as
// headless even if setHeadless was never called. The flag answers only while no driver is running.
bool EAGLView::isHeadless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver) return SDL_strcmp(driver, "offscreen") == 0;
    return s_headless;
}

bool EAGLView::openVideo() { return ensureVideo(); }

const std::string& EAGLView::failureReason() { return s_failureReason; }

void EAGLView::setWindowTitle(const char* title) {
    // Kept even without a window, since the next surface is created with this title. Null becomes
    // an empty title.
    s_windowTitle = title ? title : "";
    if (s_sharedView && s_sharedView->window_) {
        SDL_SetWindowTitle(s_sharedView->window_, s_windowTitle.c_str());
    }
}

void EAGLView::setKeyHandler(std::function<void(EAGLKey)> handler) { s_keyHandler = std::move(handler); }

void EAGLView::setKeyFilter(std::function<bool(EAGLKey)> filter) { s_keyFilter = std::move(filter); }

// The point is in game coordinates, with y counted upwards; pressThumbKey converts it at the
// moment of the press, so a change affects the next press and not a touch already down.
void EAGLView::setThumbPoint(EAGLThumb thumb, const CCPoint& point) {
    s_thumbSet[static_cast<int>(thumb)] = true;
    s_thumbPoint[static_cast<int>(thumb)] = point;
}

// A touch already begun from this point still ends normally, because pressThumbKey keeps its own
// copy of it.
void EAGLView::clearThumbPoint(EAGLThumb thumb) { s_thumbSet[static_cast<int>(thumb)] = false; }

EAGLView::EAGLView() = default;

EAGLView::~EAGLView() {
    // A newer view may have taken over the shared pointer, and destroying an older one must not
    // clear it.
    if (s_sharedView == this) s_sharedView = nullptr;
    // The renderer was set up on this window, so it goes first, while the window still exists.
    CC_SAFE_RELEASE_NULL(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

bool EAGLView::initWithFrame(const CCRect& frame) {
    return initWithFrame(frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

bool EAGLView::initWithFrame(const CCRect& frame, const char* format) {
    return initWithFrame(frame, format, 0, false, nullptr, false, 0);
}

bool EAGLView::initWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained,
                             void* sharegroup, bool multisampling, unsigned int samples) {
    // The size is cast to whole pixels for the window and later used as a divisor in the
    // view-to-surface conversions, so a side below 1 is refused.
    if (frame.size.width < 1 || frame.size.height < 1) return false;
    // Stores one of the two constants, never the caller's pointer. Null means RGB565, and a name
    // other than RGB565 means RGBA8.
    pixelformat_ = format && SDL_strcmp(format, kEAGLColorFormatRGB565) != 0 ? kEAGLColorFormatRGBA8
                                                                             : kEAGLColorFormatRGB565;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    originalRect_ = frame;

    if (!ensureVideo()) return false;
    if (!setupSurfaceWithSharegroup(sharegroup)) return false;

    // Published before the layout, because layoutSubviews may draw a frame immediately and that
    // drawing can already look for the shared view.
    s_sharedView = this;
    layoutSubviews();
    return true;
}

// Tries the configurations in turn and keeps the first window on which a renderer initialises. On
// success it also settles vsync and the content scale; on failure window_ and renderer_ stay null.
bool EAGLView::setupSurfaceWithSharegroup(void* sharegroup) {
    const bool rgb565 = SDL_strcmp(pixelformat_, kEAGLColorFormatRGB565) == 0;
    const int colour = rgb565 ? 5 : 8;
    int depthBits = 0;
    int stencilBits = 0;
    // A format not listed here, including 0, asks for no depth and no stencil bits.
    switch (depthFormat_) {
        case GL_DEPTH24_STENCIL8_OES:
            depthBits = 24;
            stencilBits = 8;
            break;
        case GL_DEPTH_COMPONENT24_OES:
            depthBits = 24;
            break;
        case GL_DEPTH_COMPONENT16:
            depthBits = 16;
            break;
        default:
            break;
    }
    // What was asked for first, then whatever colour EGL offers, then less depth, then none.
    const SurfaceConfig configs[] = {
        {colour, rgb565 ? 6 : 8, colour, rgb565 ? 0 : 8, depthBits, stencilBits, multiSampling_},
        {0, 0, 0, 0, depthBits, stencilBits, false},
        {0, 0, 0, 0, std::min(depthBits, 16), stencilBits, false},
        {0, 0, 0, 0, 0, 0, false},
    };

    // For RGB565 with 24-bit depth the attempts ask for colour 5/6/5/0 with depth 24, then open
    // colour with depth 24, then with depth 16, then nothing at all. Multisampling is asked for in
    // the first attempt only, and stencil bits are kept until the last.
    const int width = static_cast<int>(originalRect_.size.width);
    const int height = static_cast<int>(originalRect_.size.height);
    for (const SurfaceConfig& config : configs) {
        applyConfig(config, requestedSamples_);
        // A fresh window for each attempt: its pixel format is fixed at creation, so changed
        // attributes would have no effect on an existing one.
        SDL_Window* window =
            SDL_CreateWindow(s_windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) continue;
        CCES2Renderer* renderer = new CCES2Renderer();
        // The renderer gets the depth format first asked for, even on a fallback attempt, but the
        // multisampling of the current one.
        if (renderer->initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), sharegroup,
                                          config.multisample, requestedSamples_, window)) {
            renderer_ = renderer;
            window_ = window;
            break;
        }
        // Same order as in the destructor: the renderer goes before the window it was given.
        renderer->release();
        SDL_DestroyWindow(window);
    }
    if (!renderer_) {
        // The engine cannot draw at all without a context: the caller reports it and ends.
        s_failureReason = std::string("no OpenGL ES 2.0 context: ") + SDL_GetError();
        CCLog("%s", "OpenGL ES 2.O is required.");
        CCLog("EAGLView::setupSurfaceWithSharegroup(): %s", s_failureReason.c_str());
        return false;
    }

    // True only if SDL accepted the interval and reads back 1, as a driver may accept the call
    // without honouring it. In the other cases the interval is set to 0 explicitly, so that swaps
    // do not wait on a setting left from elsewhere.
    vsync_ = false;
    if (!isHeadless()) vsync_ = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
    if (!vsync_) SDL_GL_SetSwapInterval(0);

    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    // Drawable pixels per window unit: an 800-unit window with a 1600-pixel drawable gives 2. The
    // width decides for both axes.
    contentScaleFactor_ = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;

    ccGLPrintError("EAGLView::setupSurfaceWithSharegroup", __LINE__);
    return true;
}

// Brings the renderer's buffers to the window's current size and stores that size in pixels, which
// the view-to-surface conversions rely on.
void EAGLView::layoutSubviews() {
    if (!renderer_ || !window_) return;
    renderer_->resizeFromLayer(window_);
    size_ = CCSize(static_cast<float>(renderer_->getBackingWidth()),
                   static_cast<float>(renderer_->getBackingHeight()));
    // A frame at once, so no empty frame shows after a resize. Before the director draws
    // into a view (the view is still being made) there is nothing to show.
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getOpenGLView()) director->drawScene();
}

// Hooks run before the swap, while the finished frame is still in the back buffer and can be read
// from it.
void EAGLView::swapBuffers() {
    if (!window_) return;
    // No copy of the list: frames stay free of allocations. Hooks added or removed by a hook
    // take effect after this frame's hooks have run.
    dispatchingHooks_ = true;
    // The list cannot grow or shrink during this loop: additions go to pendingHooks_ and removals
    // only set a mark. A hook removed by an earlier one in the same frame is skipped.
    for (size_t i = 0; i < presentHooks_.size(); ++i) {
        if (!presentHooks_[i].removed) presentHooks_[i].hook();
    }
    dispatchingHooks_ = false;
    presentHooks_.erase(std::remove_if(presentHooks_.begin(), presentHooks_.end(),
                                       [](const PresentHook& hook) { return hook.removed; }),
                        presentHooks_.end());
    if (!pendingHooks_.empty()) {
        // A hook added and removed again within the same dispatch is dropped here without ever
        // having run. The others follow the existing hooks in the order they were added.
        for (auto& hook : pendingHooks_) {
            if (!hook.removed) presentHooks_.push_back(std::move(hook));
        }
        pendingHooks_.clear();
    }
    SDL_GL_SwapWindow(window_);
    // Headless the surface is a pbuffer, whose swap does nothing: without a flush llvmpipe
    // keeps every frame's draws queued and memory grows by tens of kilobytes per draw call.
    if (isHeadless()) glFlush();
}

// Returns the handle that removePresentHook takes. An empty function is not registered and yields
// 0, since calling it during a frame would throw.
int EAGLView::addPresentHook(std::function<void()> hook) {
    if (!hook) return 0;
    const int handle = nextHookHandle_++;
    // Growing presentHooks_ during a dispatch could reallocate it and move the very function that
    // is running.
    auto& list = dispatchingHooks_ ? pendingHooks_ : presentHooks_;
    list.push_back(PresentHook{handle, std::move(hook), false});
    return handle;
}

// An unknown handle changes nothing.
void EAGLView::removePresentHook(int handle) {
    // Pending entries are only marked; swapBuffers filters them out when it merges the lists.
    for (auto& hook : pendingHooks_) {
        if (hook.handle == handle) hook.removed = true;
    }
    for (auto it = presentHooks_.begin(); it != presentHooks_.end(); ++it) {
        if (it->handle != handle) continue;
        // A running hook may be removing itself: only marked, dropped after the hooks ran.
        if (dispatchingHooks_) {
            it->removed = true;
        } else {
            presentHooks_.erase(it);
        }
        return;
    }
}

// Replaces the whole set, including hooks added through addPresentHook. An empty function
// therefore just clears it.
void EAGLView::setPresentHook(std::function<void()> hook) {
    // The marking has to come before the new hook is added: during a dispatch that hook lands in
    // this same list and would be marked with the rest.
    for (auto& pending : pendingHooks_) pending.removed = true;
    if (dispatchingHooks_) {
        for (auto& existing : presentHooks_) existing.removed = true;
    } else {
        presentHooks_.clear();
    }
    addPresentHook(std::move(hook));
}

void EAGLView::removeFromSuperview() {
    // Only hidden: the window, its context and the renderer live on until the view is destroyed.
    if (window_) SDL_HideWindow(window_);
}

// Width in drawable pixels, from the live window size: 800 units at a scale of 2 give 1600.
// Without a window the requested frame stands in.
int EAGLView::getWidth() const {
    int width = static_cast<int>(originalRect_.size.width);
    if (window_) SDL_GetWindowSize(window_, &width, nullptr);
    return static_cast<int>(width * contentScaleFactor_);
}

int EAGLView::getHeight() const {
    int height = static_cast<int>(originalRect_.size.height);
    if (window_) SDL_GetWindowSize(window_, nullptr, &height);
    return static_cast<int>(height * contentScaleFactor_);
}

void* EAGLView::context() const { return renderer_ ? renderer_->context() : nullptr; }

double EAGLView::refreshRate() const {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it does not know it; that case, a headless run and a missing
    // window fall back to 60.
    if (window_ && !isHeadless() && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60.0;
}

GLenum EAGLView::convertPixelFormat(const char* pixelFormat) {
    if (pixelFormat && SDL_strcmp(pixelFormat, kEAGLColorFormatRGB565) == 0) return GL_RGB565;
    return GL_RGBA8_OES;
}

// Scales by the ratio of the backing size to the requested frame. With a frame 400 wide and a
// backing 800 wide, x = 100 becomes 200. The frame's own origin plays no part, as the bounds start
// at 0.
CCPoint EAGLView::convertPointFromViewToSurface(const CCPoint& point) const {
    const CCRect bounds(0, 0, originalRect_.size.width, originalRect_.size.height);
    return CCPoint((point.x - bounds.origin.x) / bounds.size.width * size_.width,
                   (point.y - bounds.origin.y) / bounds.size.height * size_.height);
}

// The origin is converted as a point is; the size is only scaled.
CCRect EAGLView::convertRectFromViewToSurface(const CCRect& rect) const {
    const CCRect bounds(0, 0, originalRect_.size.width, originalRect_.size.height);
    return CCRect((rect.origin.x - bounds.origin.x) / bounds.size.width * size_.width,
                  (rect.origin.y - bounds.origin.y) / bounds.size.height * size_.height,
                  rect.size.width * size_.width / bounds.size.width,
                  rect.size.height * size_.height / bounds.size.height);
}

// Takes touches in window units. The arrays handed to the GL view live on this stack frame and are
// valid only during the call.
void EAGLView::passTouches(int phase, const EAGLTouch* touches, int count) {
    if (isKeyboardShown_) {
        // A touch while typing closes the keyboard instead of reaching the game.
        if (phase == kPhaseBegan) resignFirstResponder();
        return;
    }
    // Bounds the fixed arrays below; entries beyond the limit are not passed on.
    const int n = std::min(count, kMaxTouchesPerEvent);
    if (n <= 0) return;
    int64_t ids[kMaxTouchesPerEvent];
    float xs[kMaxTouchesPerEvent];
    float ys[kMaxTouchesPerEvent];
    // The shared view's scale is preferred, because the GL view that receives the touches is
    // shared as well.
    const float scale = s_sharedView ? s_sharedView->contentScaleFactor_ : contentScaleFactor_;
    for (int i = 0; i < n; ++i) {
        ids[i] = touches[i].id;
        xs[i] = touches[i].x * scale;
        ys[i] = touches[i].y * scale;
    }
    CCEGLView* glView = CCEGLView::sharedOpenGLView();
    switch (phase) {
        case kPhaseBegan:
            glView->handleTouchesBegin(n, ids, xs, ys);
            break;
        case kPhaseMoved:
            glView->handleTouchesMove(n, ids, xs, ys);
            break;
        case kPhaseEnded:
            glView->handleTouchesEnd(n, ids, xs, ys);
            break;
        default:
            glView->handleTouchesCancel(n, ids, xs, ys);
            break;
    }
}

void EAGLView::touchesBegan(const EAGLTouch* touches, int count) { passTouches(kPhaseBegan, touches, count); }
void EAGLView::touchesMoved(const EAGLTouch* touches, int count) { passTouches(kPhaseMoved, touches, count); }
void EAGLView::touchesEnded(const EAGLTouch* touches, int count) { passTouches(kPhaseEnded, touches, count); }
void EAGLView::touchesCancelled(const EAGLTouch* touches, int count) {
    passTouches(kPhaseCancelled, touches, count);
}

// Listeners of the first notification still find the keyboard marked as hidden, those of the
// second find it shown. SDL delivers text events between SDL_StartTextInput and SDL_StopTextInput.
// Calling this twice notifies once.
void EAGLView::becomeFirstResponder() {
    if (isKeyboardShown_) return;
    // A desktop keyboard takes no room on the screen: the frames stay empty.
    CCIMEKeyboardNotificationInfo info;
    CCIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    SDL_StartTextInput();
    isKeyboardShown_ = true;
    CCIMEDispatcher::sharedDispatcher()->dispatchKeyboardDidShow(info);
}

// Mirrors becomeFirstResponder: the flag changes between the two notifications, and nothing is
// sent if the keyboard is already hidden.
void EAGLView::resignFirstResponder() {
    if (!isKeyboardShown_) return;
    CCIMEKeyboardNotificationInfo info;
    CCIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillHide(info);
    SDL_StopTextInput();
    isKeyboardShown_ = false;
    CCIMEDispatcher::sharedDispatcher()->dispatchKeyboardDidHide(info);
}

// Turns keys into one touch per thumb by counting the keys held. Left down (1) begins the touch, A
// down (2) and Left up (1) change nothing, A up (0) ends it. Returns true for a thumb key even
// when no point is set and so no touch is made.
bool EAGLView::pressThumbKey(int keycode, bool down) {
    const int thumb = thumbOfKey(keycode);
    if (thumb < 0) return false;
    int& held = thumbKeysHeld_[thumb];
    // A release can arrive without a counted press, for instance after a cancel reset the counts,
    // so the count stops at 0.
    held = down ? held + 1 : std::max(0, held - 1);
    if (down && held == 1 && s_thumbSet[thumb]) {
        // The game's point to the view's: the inverse of what the GL view does to a touch.
        CCEGLView* glView = CCEGLView::sharedOpenGLView();
        const CCPoint& point = s_thumbPoint[thumb];
        const float height = CCDirector::sharedDirector()->getWinSize().height;
        const CCRect& viewport = glView->getViewPortRect();
        // With a game height of 320, a GL scale of 2, no viewport offset and a content scale of 2,
        // the point (100, 50) becomes x = 200 / 2 = 100 and y = (320 - 50) * 2 / 2 = 270. The
        // height is subtracted because the game counts y from the bottom. The division undoes the
        // multiplication in passTouches.
        const EAGLTouch touch{
            thumbTouchId(static_cast<EAGLThumb>(thumb)),
            (point.x * glView->getScaleX() + viewport.origin.x) / contentScaleFactor_,
            ((height - point.y) * glView->getScaleY() + viewport.origin.y) / contentScaleFactor_};
        thumbTouching_[thumb] = true;
        // Kept so that the end carries the same id and place as the beginning, even if the thumb's
        // point was moved or cleared meanwhile.
        thumbTouch_[thumb] = touch;
        touchesBegan(&touch, 1);
    } else if (!down && held == 0 && thumbTouching_[thumb]) {
        thumbTouching_[thumb] = false;
        touchesEnded(&thumbTouch_[thumb], 1);
    }
    return true;
}

// Returns true when the event was used here, false when it is left to the caller.
bool EAGLView::handleEvent(const SDL_Event& event) {
    // SDL never gives a window the id 0, so without a window the id checks below match no real
    // one.
    const Uint32 ownId = window_ ? SDL_GetWindowID(window_) : 0;
    // Resets the local mouse and thumb state along with the GL view's touches. A button or key
    // released afterwards then finds nothing to end. It bypasses passTouches, so it also works
    // while the keyboard is shown.
    auto cancelTouches = [this]() {
        mouseDown_ = false;
        for (int i = 0; i < kThumbCount; ++i) {
            thumbKeysHeld_[i] = 0;
            thumbTouching_[i] = false;
        }
        CCEGLView::sharedOpenGLView()->cancelAllTouches();
    };

    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events that SDL derives from fingers are skipped, or one finger would count as
            // two touches.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            if (event.button.windowID != ownId) return false;
            const EAGLTouch touch{kMouseTouchId, static_cast<float>(event.button.x),
                                  static_cast<float>(event.button.y)};
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                mouseDown_ = true;
                touchesBegan(&touch, 1);
            } else {
                // The press went elsewhere or was cancelled, so there is no touch to end.
                if (!mouseDown_) return false;
                mouseDown_ = false;
                touchesEnded(&touch, 1);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            // Without the button held, motion is mere hovering and makes no touch.
            if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) return false;
            if (event.motion.windowID != ownId) return false;
            const EAGLTouch touch{kMouseTouchId, static_cast<float>(event.motion.x),
                                  static_cast<float>(event.motion.y)};
            touchesMoved(&touch, 1);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // An id of 0 means SDL could not tie the finger to a window; such events are accepted.
            // A fraction of 0.5 on a frame 800 wide gives 400 window units, which passTouches then
            // scales.
            if (event.tfinger.windowID != 0 && event.tfinger.windowID != ownId) return false;
            // Finger positions are fractions of the window.
            const EAGLTouch touch{static_cast<int64_t>(event.tfinger.fingerId),
                                  event.tfinger.x * originalRect_.size.width,
                                  event.tfinger.y * originalRect_.size.height};
            if (event.type == SDL_FINGERDOWN) {
                touchesBegan(&touch, 1);
            } else if (event.type == SDL_FINGERMOTION) {
                touchesMoved(&touch, 1);
            } else {
                touchesEnded(&touch, 1);
            }
            return true;
        }
        case SDL_KEYDOWN: {
            // A repeated press would raise the thumb's held count with no release to match it, and
            // the touch would never end.
            if (event.key.repeat) return false;
            const SDL_Keycode key = event.key.keysym.sym;
            // Backspace and Return produce no SDL text event, so while typing they are translated
            // here.
            if (isKeyboardShown_ && key == SDLK_BACKSPACE) {
                CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
                return true;
            }
            if (isKeyboardShown_ && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
                CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
                return true;
            }
            // Tested after the typing keys but regardless of the keyboard, so Back also works
            // while text is being entered.
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                passKey(EAGLKey::Back);
                return true;
            }
            if (key == SDLK_MENU) {
                passKey(EAGLKey::Menu);
                return true;
            }
            // While typing, letters and space belong to the text, not to the thumbs.
            return !isKeyboardShown_ && pressThumbKey(key, true);
        }
        case SDL_KEYUP:
            if (event.key.repeat) return false;
            // Not tied to the keyboard's state: a thumb key pressed before the keyboard opened
            // must still lower its count when released.
            return pressThumbKey(event.key.keysym.sym, false);
        case SDL_TEXTINPUT: {
            if (!isKeyboardShown_) return false;
            const char* text = event.text.text;
            // The length is in bytes, not characters: SDL sends UTF-8, so an accented letter may
            // count as 2.
            CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, static_cast<int>(SDL_strlen(text)));
            return true;
        }
        case SDL_WINDOWEVENT: {
            if (event.window.windowID != ownId) return false;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The ends of touches in progress will not arrive any more.
                    cancelTouches();
                    // Comes after the cancel, so the game sees its touches end before it is told
                    // that it is inactive.
                    CCApplicationLifecycle::resignActive();
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    CCApplicationLifecycle::becomeActive();
                    return true;
                case SDL_WINDOWEVENT_LEAVE:
                    // Once the pointer has left, the drag is over: coming back with the button
                    // still down moves nothing until the next press.
                    cancelTouches();
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    cancelTouches();
                    CCApplicationLifecycle::enterBackground();
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                    // Undoes minimising in two steps, foreground first and then active.
                    CCApplicationLifecycle::enterForeground();
                    CCApplicationLifecycle::becomeActive();
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    cancelTouches();
                    CCApplicationLifecycle::terminate();
                    return true;
                default:
                    return false;
            }
        }
        // SDL also sends this after the last window closes, so closing the window can reach
        // terminate from both cases.
        case SDL_QUIT:
            CCApplicationLifecycle::terminate();
            return true;
        case SDL_APP_LOWMEMORY:
            CCApplicationLifecycle::receiveMemoryWarning();
            return true;
        default:
            return false;
    }
}

}  // namespace engine
