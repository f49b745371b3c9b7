#pragma once

#include "engine/cocoa/CCGeometry.h"

namespace razorbill {

// What the foundation library asks of the device: its family, the GL view's frame size
// and the device language. They come from the engine's application object and GL view;
// a test (or a tool without them) sets them here. Without either, the answers are the
// Linux platform's defaults: a phone, a frame of 1136 x 640 (1024 x 768 on a tablet)
// and the language of the locale environment.
class RZPlatformInfo {
public:
    static bool isTablet();
    static void setTablet(bool tablet);

    // Pixels, in the screen's orientation.
    static engine::CCSize getFrameSize();
    static void setFrameSize(const engine::CCSize& size);

    // Engine language number: 0 English (and unknown), 1 Chinese, other numbers other
    // languages.
    static int getDeviceLanguage();
    static void setDeviceLanguage(int language);

    // The engine language of LANGUAGE, LC_ALL, LC_MESSAGES or LANG (the first one set).
    static int languageFromEnvironment();

    // Forgets everything set; the defaults apply again.
    static void reset();
};

}  // namespace razorbill
