#pragma once

#include "engine/cocoa/CCObject.h"

namespace audio {

// Anything that can be muted and disabled as a whole: the engine, the manager, channels,
// sound sources and groups of them.
class CDAudioInterruptTarget : public engine::CCObject {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace audio
