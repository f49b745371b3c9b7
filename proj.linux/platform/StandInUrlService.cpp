#include "platform/StandInUrlService.h"

#include <SDL2/SDL.h>

#include "RZKit/RZSupport/RZSettings.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"

namespace razorbill {

bool StandInUrlService::canOpenUrl(const std::string& url) {
    if (isOpenable(url)) return true;
    const std::string scheme = schemeOf(url);
    return !scheme.empty() && Configuration::shared().isSchemeInstalled(scheme);
}

bool StandInUrlService::openUrl(const std::string& url) {
    std::string target = url;
    // No store application here: the player reaches the game's page on the store's web site.
    if (schemeOf(url) == kStoreScheme)
        target = webPageForStoreUrl(url, RZSettings::stringForKey("kAppStoreWebHost"));
    if (!isOpenable(target)) {
        Journal::write("url", "refused", {{"scheme", schemeOf(url)}});
        return false;
    }
    // The desktop's answer decides: an address it could not hand on was not opened.
    if (!Configuration::shared().isHeadless() && SDL_OpenURL(target.c_str()) != 0) {
        Journal::write("url", "open-failed", {{"url", target}});
        return false;
    }
    Journal::write("url", "open", {{"url", target}});
    return true;
}

}  // namespace razorbill
