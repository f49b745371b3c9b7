#include "audio/CDAudioOutput.h"

#include <dirent.h>
#include <stdlib.h>

#include <cstring>
#include <mutex>

#include "audio/CDSoundEngine.h"
#include "engine/platform/CCCommon.h"

namespace audio {

namespace {

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

std::mutex s_mutex;
std::weak_ptr<CDAudioOutput> s_current;
bool s_noDevice = false;
SetThreadContext s_setThreadContext = nullptr;

// Whether the kernel shows a sound card that plays: an ALSA playback node, pcmC<card>D<n>p.
bool hasPlaybackCard() {
    DIR* dir = opendir("/dev/snd");
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        const size_t length = std::strlen(name);
        if (length > 4 && std::strncmp(name, "pcmC", 4) == 0 && name[length - 1] == 'p') {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// OpenAL Soft tries its ALSA backend whenever ALSA's library loads, and without a card that
// fails after ALSA has printed a dozen lines of its own. Left to OpenAL Soft's defaults (no
// drivers or configuration file named), a machine without a card skips ALSA; the other
// backends (a sound server, OSS) fail quietly. Runs before the process's first OpenAL call,
// which reads the setting.
void chooseBackends() {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if ((drivers && *drivers) || std::getenv("ALSOFT_CONF") || hasPlaybackCard()) return;
    setenv("ALSOFT_DRIVERS", "-alsa", 1);
}

}  // namespace

std::shared_ptr<CDAudioOutput> CDAudioOutput::acquire() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (auto existing = s_current.lock()) return existing;
    if (s_noDevice) return nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        chooseBackends();
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            s_setThreadContext =
                reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        }
    });
    std::shared_ptr<CDAudioOutput> output(new CDAudioOutput());
    output->device_ = alcOpenDevice(nullptr);
    if (!output->device_) {
        s_noDevice = true;
        engine::CCLog("CDAudioOutput::acquire(): no audio device opens (OpenAL Soft: %s); running silent",
                      alcGetString(nullptr, alcGetError(nullptr)));
        return nullptr;
    }
    // The mixer rate goes to the context as its frequency attribute.
    const ALCint attributes[] = {ALC_FREQUENCY, CDSoundEngine::mixerRateAttribute(), 0};
    output->context_ = alcCreateContext(output->device_, attributes);
    if (!output->context_) {
        engine::CCLog("CDAudioOutput::acquire(): OpenAL Soft cannot make a context: %s",
                      alcGetString(output->device_, alcGetError(output->device_)));
        return nullptr;
    }
    s_current = output;
    return output;
}

CDAudioOutput::~CDAudioOutput() {
    if (context_) {
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

bool CDAudioOutput::hasThreadContexts() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_setThreadContext != nullptr;
}

void CDAudioOutput::makeCurrentOnThisThread() const {
    if (s_setThreadContext) s_setThreadContext(context_);
}

void CDAudioOutput::clearThisThread() {
    if (s_setThreadContext) s_setThreadContext(nullptr);
}

}  // namespace audio
