#include "RZKit/RZSupport/RZPlatformInfo.h"

#include <cstdlib>
#include <cstring>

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

}  // namespace

bool RZPlatformInfo::isTablet() { return settings().tabletSet && settings().tablet; }

void RZPlatformInfo::setTablet(bool tablet) {
    settings().tabletSet = true;
    settings().tablet = tablet;
}

engine::CCSize RZPlatformInfo::getFrameSize() {
    if (settings().frameSizeSet) return settings().frameSize;
    return isTablet() ? engine::CCSize(1024.0f, 768.0f) : engine::CCSize(1136.0f, 640.0f);
}

void RZPlatformInfo::setFrameSize(const engine::CCSize& size) {
    settings().frameSizeSet = true;
    settings().frameSize = size;
}

int RZPlatformInfo::getDeviceLanguage() {
    if (settings().languageSet) return settings().language;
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
        if (value && *value) return std::strncmp(value, "zh", 2) == 0 ? 1 : 0;
    }
    return 0;
}

void RZPlatformInfo::reset() { settings() = Settings(); }

}  // namespace razorbill
