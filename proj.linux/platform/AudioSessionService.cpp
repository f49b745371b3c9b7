#include "platform/AudioSessionService.h"

#include "platform/StandInAudioSession.h"

namespace razorbill {

namespace {

std::unique_ptr<AudioSessionService>& slot() {
    static std::unique_ptr<AudioSessionService> service;
    return service;
}

}  // namespace

AudioSessionService* AudioSessionService::shared() {
    if (!slot()) slot() = std::make_unique<StandInAudioSession>();
    return slot().get();
}

void AudioSessionService::install(std::unique_ptr<AudioSessionService> service) {
    slot() = std::move(service);
}

}  // namespace razorbill
