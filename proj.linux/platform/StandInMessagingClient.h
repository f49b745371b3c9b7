#pragma once
// The messaging client's stand-in. Installed when its scheme is installed (Configuration,
// the registered identifier as scheme) and the service "messaging" is available. An
// incoming URL for it delivers a send-message response to the delegate at the next frame:
// the answer the script gave last ("service messaging response CODE [TEXT...]"), else the
// setting Services.messaging.ResponseCode (default 0, success). Journaled as "messaging".

#include "platform/ControlScript.h"
#include "platform/MessagingClient.h"

namespace razorbill {

class StandInMessagingClient : public MessagingClient {
public:
    bool registerApp(const std::string& appId) override;
    std::string registeredAppId() const override { return appId_; }
    bool handleOpenUrl(const std::string& url, MessagingDelegate* delegate) override;
    bool isInstalled() const override;

    // "service messaging response CODE [TEXT...]".
    static ScriptVerbTable scriptVerbs();

private:
    std::string appId_;
};

}  // namespace razorbill
