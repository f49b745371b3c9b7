#pragma once

namespace engine {

// What the platform's application controller does when the application changes state.
// Without one set, entering the background and the foreground go straight to the engine
// application's callbacks and the rest does nothing.
class CCApplicationLifecycleDelegate {
public:
    virtual ~CCApplicationLifecycleDelegate() = default;
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();
    virtual void applicationWillTerminate() {}
    virtual void applicationDidReceiveMemoryWarning() {}
};

enum class ApplicationState {
    Inactive,    // launched or lost focus
    Active,      // in front with focus
    Background,  // minimised
    Terminated,
};

// The application's state, moved by window events, the control script or tests. Each call
// tells the delegate only what changes, and the steps in between: entering the background
// while active resigns first, becoming active from the background enters the foreground
// first, terminating resigns and enters the background first.
class CCApplicationLifecycle {
public:
    // Not owned; null restores the default.
    static void setDelegate(CCApplicationLifecycleDelegate* delegate);
    static CCApplicationLifecycleDelegate* getDelegate();
    static ApplicationState getState();

    static void resignActive();
    static void becomeActive();
    static void enterBackground();
    static void enterForeground();
    static void receiveMemoryWarning();
    // Ends with asking the frame pacer's run loop to quit.
    static void terminate();

    // Back to a freshly launched, inactive application (tests).
    static void reset();
};

}  // namespace engine
