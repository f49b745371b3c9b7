#pragma once

#include "cocoa/CCGeometry.h"

namespace razorbill {

// What the foundation library asks of the device: its family, the GL view's frame size
// and the device language. The platform layer (or a test) sets them; until it does,
// the answers follow the Linux platform's defaults: a phone, a frame of 1136 x 640
// (1024 x 768 on a tablet) and the language of the locale environment.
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

    // The language named by LANGUAGE, LC_ALL, LC_MESSAGES or LANG (first one set):
    // 1 for names beginning with "zh", else 0.
    static int languageFromEnvironment();

    // Forgets everything set; the defaults apply again.
    static void reset();
};

}  // namespace razorbill
