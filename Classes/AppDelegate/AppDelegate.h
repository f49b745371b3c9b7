#pragma once

#include "engine/platform/CCApplication.h"

// The game's engine application object: starts the game, puts it to sleep and wakes it.
// One instance lives for the whole process, made by static construction in the program.
class AppDelegate : public engine::CCApplication {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Design size, content scale and resource search paths of the running screen. Replaces
    // any earlier search path list.
    void fitResolution();

    bool isTestResolution = false;
    bool isTestLanguage = false;
};
