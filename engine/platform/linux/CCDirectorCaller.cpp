/*
 * Runs the program's frames on the calling thread: the loop pumps SDL events, asks the pacer how
 * long it is until the next frame, and then either waits on the clock or runs one frame. Options
 * live in file-level variables, so they can be set before a caller exists, while the pacer and the
 * link flag belong to the shared caller. startMainLoop or setAnimationInterval has to come before
 * runLoop, which otherwise returns without a frame. A quit or the caller's destruction is noticed
 * between frames, so a frame that has begun runs to its end.
 */
#include "engine/platform/linux/CCDirectorCaller.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/CCDirector.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCApplicationLifecycle.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/support/CCFrameClock.h"

namespace engine {

namespace {

class RealPacerClock : public CCPacerClock {
public:
    double now() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double>(since).count();
    }

    void wait(double seconds) override {
        if (seconds <= 0.0) return;
        if (EAGLView::sharedEGLView() && !EAGLView::isHeadless()) {
            // Wakes early for input, so touches are not held back by a slow frame rate.
            const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
            // Rounded up, so a wait of 0.0004 s becomes 1 ms; cut to 0 it would return at once and
            // the loop would spin. The null event leaves what arrived in the queue for pumpEvents.
            SDL_WaitEventTimeout(nullptr, ms);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
    }
};

RealPacerClock s_realClock;
CCPacerClock* s_clock = &s_realClock;
CCDirectorCaller* s_sharedCaller = nullptr;
CCVirtualClock s_virtualClock;
bool s_fixedDelta = false;
bool s_realTimePacing = true;
bool s_quit = false;
uint64_t s_frameLimit = 0;
uint64_t s_frames = 0;
std::function<void()> s_frameHandler;
std::function<void(uint64_t)> s_beforeFrame;

void pumpEvents() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        EAGLView* view = EAGLView::sharedEGLView();
        if (view) {
            view->handleEvent(event);
        } else if (event.type == SDL_QUIT) {
            // With no view to pass it to, the quit has to be acted on here, since polling has
            // already taken it off the queue.
            CCApplicationLifecycle::terminate();
        }
    }
}

}  // namespace

CCDirectorCaller* CCDirectorCaller::sharedDirectorCaller() {
    if (!s_sharedCaller) s_sharedCaller = new CCDirectorCaller();
    return s_sharedCaller;
}

// A caller made after this has no display link, so a running loop still ends unless the link is
// started again.
void CCDirectorCaller::destroy() { CC_SAFE_RELEASE_NULL(s_sharedCaller); }

void CCDirectorCaller::startMainLoop() {
    m_bDisplayLink = true;
    // Makes the first frame due at once, and the cadence then counts from that frame.
    m_pacer.reset();
}

void CCDirectorCaller::setAnimationInterval(double seconds) {
    // 0.25 s becomes 15 refreshes of 1/60 s; 1/120 s would cut to 0 and is raised to 1.
    m_pacer.setInterval(CCFramePacer::intervalForSeconds(seconds));
    // A new link: the new interval counts from the last frame, not from the next one.
    m_bDisplayLink = true;
}

void CCDirectorCaller::doCaller() {
    if (s_frameHandler) {
        s_frameHandler();
    } else {
        CCDirector::sharedDirector()->mainLoop();
    }
}

int CCDirectorCaller::runLoop() {
    // Clears a quit left from an earlier run, so one asked for before this point has no effect.
    s_quit = false;
    // With a frame handler standing in for the director, the director is left alone.
    const bool driveDirector = !s_frameHandler;
    // Read once, so a change during the loop waits for the next run; the frame limit and real-time
    // pacing are read again on every turn.
    const bool fixedDelta = s_fixedDelta;
    if (driveDirector) {
        // The virtual clock lives for the process, so the director may keep it after the
        // loop (or be purged by its own last frame) without the clock going away under it.
        CCDirector* director = CCDirector::sharedDirector();
        if (fixedDelta) {
            director->setFrameClock(&s_virtualClock);
        } else if (director->getFrameClock() == &s_virtualClock) {
            // Takes back only the clock an earlier fixed-delta run left behind; a different clock
            // stays in place.
            director->setFrameClock(nullptr);
        }
    }
    CCApplicationLifecycle::becomeActive();

    uint64_t frames = 0;
    while (!s_quit) {
        pumpEvents();
        if (s_quit) break;
        // Fetched anew on every turn, because an event or the last frame may have destroyed the
        // shared caller.
        CCDirectorCaller* caller = s_sharedCaller;
        if (!caller || !caller->m_bDisplayLink) break;
        if (s_frameLimit != 0 && frames >= s_frameLimit) break;

        EAGLView* view = EAGLView::sharedEGLView();
        CCFramePacer& pacer = caller->m_pacer;
        // Set on every turn, so a view that appears or changes after the loop began is followed.
        pacer.setVsync(view && view->isVsync());
        pacer.setRefreshRate(view ? view->refreshRate() : CCFramePacer::kNominalRefreshRate);
        pacer.setRealTime(s_realTimePacing);

        const double now = s_clock->now();
        const double wait = pacer.timeUntilNextFrame(now);
        if (wait > 0.0) {
            s_clock->wait(wait);
            // The wait may have ended early for input, so go round again: handle the events and
            // work out the time that is left.
            continue;
        }

        // The caller may be destroyed by its own frame (the director ending).
        caller->retain();
        // Takes the time from before the frame's work, so that work counts towards the period: at
        // interval 1 without vsync, a 10 ms frame leaves about 6.7 ms to wait.
        pacer.frameStarted(now);
        // Advanced before the hook and the frame, so both see the new time; interval 2 adds 1/30
        // s.
        if (fixedDelta) s_virtualClock.advance(pacer.getStep());
        if (s_beforeFrame) s_beforeFrame(frames);
        caller->doCaller();
        ++frames;
        ++s_frames;
        // May free the caller, so neither it nor its pacer is touched after this.
        caller->release();
    }

    return 0;
}

void CCDirectorCaller::requestQuit() { s_quit = true; }

bool CCDirectorCaller::isQuitRequested() { return s_quit; }

uint64_t CCDirectorCaller::getFrameCount() { return s_frames; }

void CCDirectorCaller::setFixedDelta(bool on) { s_fixedDelta = on; }

bool CCDirectorCaller::isFixedDelta() { return s_fixedDelta; }

CCVirtualClock* CCDirectorCaller::getVirtualClock() { return &s_virtualClock; }

void CCDirectorCaller::setFrameLimit(uint64_t frames) { s_frameLimit = frames; }

void CCDirectorCaller::setRealTimePacing(bool on) { s_realTimePacing = on; }

void CCDirectorCaller::setFrameHandler(std::function<void()> handler) { s_frameHandler = std::move(handler); }

void CCDirectorCaller::setBeforeFrameHook(std::function<void(uint64_t)> hook) {
    s_beforeFrame = std::move(hook);
}

void CCDirectorCaller::setPacerClock(CCPacerClock* clock) { s_clock = clock ? clock : &s_realClock; }

}  // namespace engine
