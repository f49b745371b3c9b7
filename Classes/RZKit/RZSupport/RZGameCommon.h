#pragma once
#include "engine/cocoa/CCString.h"

namespace razorbill {

// The game's general door to the platform: bundle facts, the device family, the update
// check, the rate page, support mail and the store's web page of this game.
class RZGameCommon {
public:
    static engine::CCString* getAppVersion();
    static engine::CCString* getAppName();
    static void checkUpdate();
    static bool isRunOniPad();
    // True when the store's rating page opened.
    static bool openRateUrl();
    static void showGameSupport();
    // The store's web page of this game (https; host and store id are settings).
    static engine::CCString* getAppUrl();
};

}  // namespace razorbill
