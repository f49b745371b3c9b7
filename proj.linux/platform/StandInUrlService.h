#pragma once
// URLs on Linux: in a window SDL_OpenURL hands http, https and mailto addresses to the
// desktop (no shell is ever run); headless they are only journaled ("url"). A store address
// opens as the game's store web page on the host of the setting kAppStoreWebHost. canOpenUrl
// is true for the web and mail schemes and for schemes marked installed (Configuration).

#include "platform/UrlService.h"

namespace razorbill {

class StandInUrlService : public UrlService {
public:
    bool canOpenUrl(const std::string& url) override;
    bool openUrl(const std::string& url) override;
};

}  // namespace razorbill
