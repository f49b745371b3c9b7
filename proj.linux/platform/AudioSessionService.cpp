#include "platform/AudioSessionService.h"

#include "platform/ServiceSlot.h"
#include "platform/StandInAudioSession.h"

namespace razorbill {

namespace {

using Slot = ServiceSlot<AudioSessionService, StandInAudioSession>;

}  // namespace

AudioSessionService* AudioSessionService::shared() { return Slot::get(); }

void AudioSessionService::install(std::unique_ptr<AudioSessionService> service) {
    Slot::install(std::move(service));
}

}  // namespace razorbill
