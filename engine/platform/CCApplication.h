#pragma once

#include <string>

#include "engine/platform/CCApplicationProtocol.h"

namespace engine {

// The engine's single application object; the game derives from it. Constructed once, before
// anything else of the engine.
class CCApplication : public CCApplicationProtocol {
public:
    CCApplication();
    ~CCApplication() override;

    static CCApplication* sharedApplication();

    // Launches the game and, when that succeeds, starts the frame pacer's display link.
    // Returns 0 at once; frames come from CCDirectorCaller::runLoop.
    int run();

    void setAnimationInterval(double interval) override;
    // From the preferred language (see setPreferredLanguage), else the locale environment
    // (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
    LanguageType getCurrentLanguage() override;
    TargetPlatform getTargetPlatform() override;

    // The device family, chosen on the command line; phone by default.
    static void setTargetPlatform(TargetPlatform platform);
    // A locale identifier ("zh", "en-GB", "pt_BR.UTF-8") that wins over the environment;
    // null or empty goes back to the environment.
    static void setPreferredLanguage(const char* localeIdentifier);
    // The language of a locale identifier: its language code matched against the table,
    // English for anything unknown.
    static LanguageType languageForLocale(const char* localeIdentifier);

protected:
    static CCApplication* sm_pSharedApplication;
};

}  // namespace engine
