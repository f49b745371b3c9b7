#pragma once
// The process's one OpenAL output: the default device and one context on it at the mixer rate.
// The effects engine and the music players share it, since OpenAL Soft gives every context
// several megabytes of mixing buffers. It closes when its last holder lets go.

#include <AL/alc.h>

#include <memory>

namespace audio {

class CDAudioOutput {
public:
    // The open output, opened now when none is. Null when no device opens; that is said once
    // in the log, and later calls in the process give null without trying again.
    static std::shared_ptr<CDAudioOutput> acquire();
    ~CDAudioOutput();

    CDAudioOutput(const CDAudioOutput&) = delete;
    CDAudioOutput& operator=(const CDAudioOutput&) = delete;

    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }

    // Whether a context can be current for one thread only (ALC_EXT_thread_local_context).
    static bool hasThreadContexts();
    // The context for the calling thread only, whatever context is current for the process.
    void makeCurrentOnThisThread() const;
    static void clearThisThread();

private:
    CDAudioOutput() = default;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

}  // namespace audio
