#include "platform/StandInUrlService.h"

#include <SDL2/SDL.h>

#include "platform/Configuration.h"
#include "platform/Journal.h"

namespace razorbill {

bool StandInUrlService::canOpenUrl(const std::string& url) {
    if (isOpenable(url)) return true;
    const std::string scheme = schemeOf(url);
    return !scheme.empty() && Configuration::shared().isSchemeInstalled(scheme);
}

bool StandInUrlService::openUrl(const std::string& url) {
    if (!isOpenable(url)) {
        Journal::write("url", "refused", {{"scheme", schemeOf(url)}});
        return false;
    }
    Journal::write("url", "open", {{"url", url}});
    if (!Configuration::shared().isHeadless()) SDL_OpenURL(url.c_str());
    return true;
}

}  // namespace razorbill
