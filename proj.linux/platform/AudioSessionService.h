#pragma once
// What the platform tells the audio engine's session: whether another application plays
// audio, and interruptions (a phone call) beginning and ending.

#include <memory>

namespace razorbill {

class AudioSessionService {
public:
    // The installed one; the program stops when none is.
    static AudioSessionService* shared();
    static void install(std::unique_ptr<AudioSessionService> service);

    virtual ~AudioSessionService() = default;
    // Feeds the session from the settings; called once at start-up.
    virtual void start() = 0;
    virtual void setOtherAudioPlaying(bool playing) = 0;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

}  // namespace razorbill
