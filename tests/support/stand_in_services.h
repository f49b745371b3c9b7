#pragma once
// The shell's stand-ins for the services the program's wiring installs before it starts
// (alerts, URLs, the messaging client, the audio session), for tests of code that asks for
// them: installed while an object of this lives, the slots emptied when it goes.

#include <memory>

#include "platform/AlertService.h"
#include "platform/AudioSessionService.h"
#include "platform/MessagingClient.h"
#include "platform/StandInAlertService.h"
#include "platform/StandInAudioSession.h"
#include "platform/StandInMessagingClient.h"
#include "platform/StandInUrlService.h"
#include "platform/UrlService.h"

namespace lftest {

class StandInServices {
public:
    StandInServices() {
        razorbill::AlertService::install(std::make_unique<razorbill::StandInAlertService>());
        razorbill::UrlService::install(std::make_unique<razorbill::StandInUrlService>());
        razorbill::MessagingClient::install(std::make_unique<razorbill::StandInMessagingClient>());
        razorbill::AudioSessionService::install(std::make_unique<razorbill::StandInAudioSession>());
    }
    ~StandInServices() {
        razorbill::AudioSessionService::install(nullptr);
        razorbill::MessagingClient::install(nullptr);
        razorbill::UrlService::install(nullptr);
        razorbill::AlertService::install(nullptr);
    }
    StandInServices(const StandInServices&) = delete;
    StandInServices& operator=(const StandInServices&) = delete;
};

}  // namespace lftest
