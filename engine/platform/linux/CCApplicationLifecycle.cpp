/*
 * Tracks one process-wide application state and reports each change to the current delegate. Every
 * transition stores the new state before calling the delegate, so a callback that reads getState
 * sees the new value and a repeated request does nothing. Larger moves are built from the single
 * steps, which keeps the callbacks in order. Once terminated, only reset leads back to another
 * state.
 */
#include "engine/platform/linux/CCApplicationLifecycle.h"

#include "engine/platform/CCApplication.h"
#include "engine/platform/linux/CCDirectorCaller.h"

namespace engine {

namespace {

CCApplicationLifecycleDelegate s_defaultDelegate;
// Not owned: clear it through setDelegate before the delegate is destroyed.
CCApplicationLifecycleDelegate* s_delegate = nullptr;
ApplicationState s_state = ApplicationState::Inactive;

CCApplicationLifecycleDelegate* delegate() { return s_delegate ? s_delegate : &s_defaultDelegate; }

// The application object, or null before the game made one.
struct ApplicationLookup : CCApplication {
    // Deriving gives access to the static pointer itself, avoiding the assertion in
    // sharedApplication when no application exists yet.
    static CCApplication* current() { return sm_pSharedApplication; }
};

}  // namespace

void CCApplicationLifecycleDelegate::applicationDidEnterBackground() {
    if (CCApplication* application = ApplicationLookup::current()) {
        application->applicationDidEnterBackground();
    }
}

void CCApplicationLifecycleDelegate::applicationWillEnterForeground() {
    if (CCApplication* application = ApplicationLookup::current()) {
        application->applicationWillEnterForeground();
    }
}

void CCApplicationLifecycle::setDelegate(CCApplicationLifecycleDelegate* d) { s_delegate = d; }

CCApplicationLifecycleDelegate* CCApplicationLifecycle::getDelegate() { return delegate(); }

ApplicationState CCApplicationLifecycle::getState() { return s_state; }

void CCApplicationLifecycle::resignActive() {
    if (s_state != ApplicationState::Active) return;
    s_state = ApplicationState::Inactive;
    delegate()->applicationWillResignActive();
}

void CCApplicationLifecycle::becomeActive() {
    if (s_state == ApplicationState::Background) enterForeground();
    // Tested afresh because the foreground callback may itself have moved the state. It also stops
    // calls made when already active or terminated.
    if (s_state != ApplicationState::Inactive) return;
    s_state = ApplicationState::Active;
    delegate()->applicationDidBecomeActive();
}

void CCApplicationLifecycle::enterBackground() {
    if (s_state == ApplicationState::Active) resignActive();
    // The resign callback may have changed the state, so it is checked again before going on.
    if (s_state != ApplicationState::Inactive) return;
    s_state = ApplicationState::Background;
    delegate()->applicationDidEnterBackground();
}

void CCApplicationLifecycle::enterForeground() {
    if (s_state != ApplicationState::Background) return;
    s_state = ApplicationState::Inactive;
    delegate()->applicationWillEnterForeground();
}

void CCApplicationLifecycle::receiveMemoryWarning() {
    if (s_state == ApplicationState::Terminated) return;
    delegate()->applicationDidReceiveMemoryWarning();
}

void CCApplicationLifecycle::terminate() {
    if (s_state != ApplicationState::Terminated) {
        // From the active state the delegate hears resign, background and terminate, in that
        // order; from the background it hears only terminate.
        enterBackground();
        s_state = ApplicationState::Terminated;
        delegate()->applicationWillTerminate();
    }
    // Outside the check, so a repeated call sends no callbacks but still asks the loop to quit.
    CCDirectorCaller::requestQuit();
}

// Tells the delegate nothing and leaves it installed.
void CCApplicationLifecycle::reset() { s_state = ApplicationState::Inactive; }

}  // namespace engine
