/*
 * Keeps the one audio session service in a slot; shared() uses Slot::require() where a null could
 * otherwise come back, so install() has to run first.
 */
#include "platform/AudioSessionService.h"

#include "platform/ServiceSlot.h"

namespace razorbill {

namespace {

using Slot = ServiceSlot<AudioSessionService>;

}  // namespace

AudioSessionService* AudioSessionService::shared() {
    return Slot::require("AudioSessionService::shared()", "audio session");
}

void AudioSessionService::install(std::unique_ptr<AudioSessionService> service) {
    Slot::install(std::move(service));
}

}  // namespace razorbill
