#pragma once

#include <cstdint>
#include <functional>

#include "engine/cocoa/CCObject.h"
#include "engine/platform/linux/CCFramePacer.h"

namespace engine {

class CCVirtualClock;

// Where the run loop reads the time and waits. The real one reads the monotonic clock and
// waits for the next event or the time, whichever comes first.
class CCPacerClock {
public:
    virtual ~CCPacerClock() = default;
    virtual double now() = 0;
    virtual void wait(double seconds) = 0;
};

// The display link: calls the director's main loop once per frame interval from the run
// loop on the main thread. The run loop pumps the platform events, runs a frame when one is
// due and otherwise waits (never spins); with vsync the swap itself paces the frames.
class CCDirectorCaller : public CCObject {
public:
    static CCDirectorCaller* sharedDirectorCaller();
    // Releases the shared caller; a run loop running it ends after the current frame.
    static void destroy();

    // Creates the display link with the current interval.
    void startMainLoop();
    // Interval := 60 x seconds cut to a whole number, at least 1; the link starts again.
    void setAnimationInterval(double seconds);
    // One frame: the director's main loop (or the frame handler).
    void doCaller();

    int getInterval() const { return m_pacer.getInterval(); }
    void setInterval(int interval) { m_pacer.setInterval(interval); }
    bool hasDisplayLink() const { return m_bDisplayLink; }
    CCFramePacer& getPacer() { return m_pacer; }

    // Runs until a quit is asked for, the caller is destroyed, its display link was never
    // started, or the frame limit is reached. Returns 0.
    static int runLoop();
    static void requestQuit();
    static bool isQuitRequested();
    // Frames run by run loops so far.
    static uint64_t getFrameCount();

    // Options, taken when the run loop starts.
    // The virtual clock: every frame advances the director's clock by exactly one frame
    // interval, so runs are repeatable.
    static void setFixedDelta(bool on);
    static bool isFixedDelta();
    static CCVirtualClock* getVirtualClock();
    // 0: no limit.
    static void setFrameLimit(uint64_t frames);
    // Off: no waiting between frames (only sensible with the virtual clock).
    static void setRealTimePacing(bool on);
    // Replaces the director's main loop as the frame (tests); an empty one restores it.
    static void setFrameHandler(std::function<void()> handler);
    // Called before every frame with its number from 0 (scripted input, screenshots).
    static void setBeforeFrameHook(std::function<void(uint64_t)> hook);
    // Not owned; null restores the real clock.
    static void setPacerClock(CCPacerClock* clock);

private:
    CCDirectorCaller() = default;

    CCFramePacer m_pacer;
    bool m_bDisplayLink = false;
};

}  // namespace engine
