/*
 * Registers the one application object, starts the main loop for it and works out the user's
 * language. The object must be constructed before sharedApplication is used, and run enters the
 * director caller's loop only once launching has succeeded. The target platform and preferred
 * language are kept per process, outside the object, and a preferred language takes precedence
 * over the environment.
 */
#include "engine/platform/CCApplication.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCDirectorCaller.h"

namespace engine {

CCApplication* CCApplication::sm_pSharedApplication = nullptr;

namespace {

TargetPlatform s_targetPlatform = kTargetIphone;
std::string s_preferredLanguage;

// The locale environment in the order gettext reads it; LANGUAGE may list several.
std::string environmentLocale() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset, so the next one gets its turn.
        if (!value || !*value) continue;
        std::string locale(value);
        const size_t colon = locale.find(':');
        // Only the first entry of a list is used: "de:fr" becomes "de". A value such as ":fr"
        // becomes empty and the search moves on.
        if (colon != std::string::npos) locale.resize(colon);
        if (!locale.empty()) return locale;
    }
    return std::string();
}

}  // namespace

CCApplication::CCApplication() {
    CCAssert(!sm_pSharedApplication, "! sm_pSharedApplication");
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication() {
    CCAssert(this == sm_pSharedApplication, "this == sm_pSharedApplication");
    sm_pSharedApplication = nullptr;
}

// With assertions compiled out, this returns null while no application exists.
CCApplication* CCApplication::sharedApplication() {
    CCAssert(sm_pSharedApplication, "sm_pSharedApplication");
    return sm_pSharedApplication;
}

// Returns 0 in either case, so the result does not tell whether launching was refused.
int CCApplication::run() {
    if (applicationDidFinishLaunching()) {
        CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void CCApplication::setAnimationInterval(double interval) {
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

LanguageType CCApplication::getCurrentLanguage() {
    if (!s_preferredLanguage.empty()) return languageForLocale(s_preferredLanguage.c_str());
    return languageForLocale(environmentLocale().c_str());
}

TargetPlatform CCApplication::getTargetPlatform() { return s_targetPlatform; }

void CCApplication::setTargetPlatform(TargetPlatform platform) {
    // Any value other than the iPad is stored as the iPhone.
    s_targetPlatform = platform == kTargetIpad ? kTargetIpad : kTargetIphone;
}

void CCApplication::setPreferredLanguage(const char* localeIdentifier) {
    // Null or an empty string removes the preference and brings the environment back into use.
    s_preferredLanguage = localeIdentifier ? localeIdentifier : "";
}

LanguageType CCApplication::languageForLocale(const char* localeIdentifier) {
    if (!localeIdentifier) return kLanguageEnglish;
    // The language code is the leading letters: "zh-Hans", "pt_BR.UTF-8", "de@euro".
    std::string code;
    // The cast is needed because isalpha is undefined for negative char values, which bytes
    // outside ASCII can be.
    for (const char* p = localeIdentifier; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p) {
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    }
    static const struct {
        const char* code;
        LanguageType language;
    } table[] = {
        {"zh", kLanguageChinese},   {"en", kLanguageEnglish},    {"fr", kLanguageFrench},
        {"it", kLanguageItalian},   {"de", kLanguageGerman},     {"es", kLanguageSpanish},
        {"ru", kLanguageRussian},   {"ko", kLanguageKorean},     {"ja", kLanguageJapanese},
        {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese}, {"ar", kLanguageArabic},
    };
    for (const auto& entry : table) {
        // The whole code must match, so "de_AT" finds German through "de", but the three-letter
        // "deu" falls through to English, as do "C" and an empty locale.
        if (code == entry.code) return entry.language;
    }
    return kLanguageEnglish;
}

}  // namespace engine
