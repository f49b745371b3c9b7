#pragma once
// The audio session's stand-in: the setting Services.audio-session.OtherAudioPlaying ("1")
// and the script ("service audio-session other-audio on|off", "service audio-session
// interruption begin|end") feed the audio engine's session. Journaled as "audio-session".

#include "platform/AudioSessionService.h"
#include "platform/ControlScript.h"

namespace razorbill {

class StandInAudioSession : public AudioSessionService {
public:
    void start() override;
    void setOtherAudioPlaying(bool playing) override;
    void beginInterruption() override;
    void endInterruption() override;

    // "service audio-session other-audio on|off" and "... interruption begin|end".
    static ScriptVerbTable scriptVerbs();
};

}  // namespace razorbill
