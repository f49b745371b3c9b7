#pragma once
// Finer control beside playSound: a sound-source object that keeps one source for as long as
// its owner holds it, groups that mute or disable such targets together, and loading many
// buffers on a background thread.

#include <string>
#include <vector>

#include "audio/CDAudioInterruptTarget.h"
#include "engine/platform/CCCountedWork.h"

namespace audio {

class CDSoundEngine;

class CDSoundSource : public CDAudioInterruptTarget {
public:
    CDSoundSource() = default;
    ~CDSoundSource() override;
    bool init(unsigned int sourceId, int sourceIndex, CDSoundEngine* engine);

    float pitch();
    void setPitch(float pitch);
    float gain();
    void setGain(float gain);  // NaN is 0; while muted only remembered
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    bool play();
    bool stop();
    bool pause();
    bool rewind();

    int soundId() const { return soundId_; }
    bool setSoundId(int soundId);  // attaches another buffer
    float durationInSeconds();
    int lastError() const { return lastError_; }
    unsigned int sourceId() const { return sourceId_; }

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    int _sourceIndex() const { return sourceIndex_; }
    void _setSoundId(int soundId) { soundId_ = soundId; }
    void _setLastError(int error) { lastError_ = error; }

private:
    bool storeError();
    void setOwnGain(float gain);

    int lastError_ = 0;
    unsigned int sourceId_ = 0;
    int sourceIndex_ = -1;
    CDSoundEngine* engine_ = nullptr;  // not retained
    int soundId_ = -1;
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

// Mutes or disables its members together; a member takes the group's state when added.
class CDAudioInterruptTargetGroup : public CDAudioInterruptTarget {
public:
    CDAudioInterruptTargetGroup();
    ~CDAudioInterruptTargetGroup() override;

    void addAudioInterruptTarget(CDAudioInterruptTarget* target);
    void removeAudioInterruptTarget(CDAudioInterruptTarget* target);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<CDAudioInterruptTarget*> children_;  // retained
};

class CDBufferLoadRequest : public engine::CCObject {
public:
    CDBufferLoadRequest() = default;
    bool init(int soundId, const char* filePath);
    static CDBufferLoadRequest* create(int soundId, const char* filePath);

    int soundId() const { return soundId_; }
    const std::string& filePath() const { return filePath_; }

private:
    int soundId_ = -1;
    std::string filePath_;
};

// Loads its requests one after another on a thread of its own. Progress goes to the engine;
// completion is announced on the main thread ("kCDN_AsynchLoadComplete"). The loading is
// counted (engine::CCCountedWork) from start() until the completion is queued for the main
// thread.
class CDAsynchBufferLoader : public engine::CCObject {
public:
    CDAsynchBufferLoader() = default;
    ~CDAsynchBufferLoader() override;
    bool init(const std::vector<CDBufferLoadRequest*>& loadRequests, CDSoundEngine* engine);
    void start();

private:
    void main(const engine::CCCountedWork& counted);

    std::vector<CDBufferLoadRequest*> loadRequests_;  // retained
    CDSoundEngine* engine_ = nullptr;                 // retained
};

}  // namespace audio
