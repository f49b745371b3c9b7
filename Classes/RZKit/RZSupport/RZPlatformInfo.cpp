#include "RZKit/RZSupport/RZPlatformInfo.h"

#include <cstdlib>

#include "engine/platform/CCApplication.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/EAGLView.h"

namespace razorbill {

namespace {

struct Settings {
    bool tabletSet = false;
    bool tablet = false;
    bool frameSizeSet = false;
    engine::CCSize frameSize;
    bool languageSet = false;
    int language = 0;
};

Settings& settings() {
    static Settings values;
    return values;
}

// The engine's application object when one exists (the game makes it before anything
// else; tests and tools have none), without the shared accessor's assertion.
struct RunningApplication : engine::CCApplication {
    static engine::CCApplication* get() { return sm_pSharedApplication; }
};

}  // namespace

bool RZPlatformInfo::isTablet() {
    if (settings().tabletSet) return settings().tablet;
    engine::CCApplication* application = RunningApplication::get();
    return application && application->getTargetPlatform() == engine::kTargetIpad;
}

void RZPlatformInfo::setTablet(bool tablet) {
    settings().tabletSet = true;
    settings().tablet = tablet;
}

engine::CCSize RZPlatformInfo::getFrameSize() {
    if (settings().frameSizeSet) return settings().frameSize;
    // The GL view takes its frame from the platform view when first asked: ask only once
    // that view exists.
    if (engine::EAGLView::sharedEGLView()) return engine::CCEGLView::sharedOpenGLView()->getFrameSize();
    return isTablet() ? engine::CCSize(1024.0f, 768.0f) : engine::CCSize(1136.0f, 640.0f);
}

void RZPlatformInfo::setFrameSize(const engine::CCSize& size) {
    settings().frameSizeSet = true;
    settings().frameSize = size;
}

int RZPlatformInfo::getDeviceLanguage() {
    if (settings().languageSet) return settings().language;
    if (engine::CCApplication* application = RunningApplication::get())
        return application->getCurrentLanguage();
    return languageFromEnvironment();
}

void RZPlatformInfo::setDeviceLanguage(int language) {
    settings().languageSet = true;
    settings().language = language;
}

int RZPlatformInfo::languageFromEnvironment() {
    static const char* const kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        if (value && *value) return engine::CCApplication::languageForLocale(value);
    }
    return 0;
}

void RZPlatformInfo::reset() { settings() = Settings(); }

}  // namespace razorbill
