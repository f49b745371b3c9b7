#pragma once
// The platform's audio session: category, activation, whether another application plays
// audio, the output route, and interruptions. The platform layer feeds it (settings and the
// control script); tests set it directly. All calls come from the main thread except the
// category set by a manager created in the background, hence the lock.

#include <mutex>
#include <string>
#include <vector>

namespace audio {

constexpr const char* kCDAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
constexpr const char* kCDAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
constexpr const char* kCDAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
constexpr const char* kCDAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// The session's delegate (the audio manager) hears interruptions first.
class CDAudioSessionDelegate {
public:
    virtual ~CDAudioSessionDelegate() = default;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

// File players hear interruptions after the delegate, the way the system pauses its players.
class CDAudioSessionInterruptible {
public:
    virtual ~CDAudioSessionInterruptible() = default;
    virtual void sessionInterruptionBegan() = 0;
    virtual void sessionInterruptionEnded() = 0;
};

class CDAudioSession {
public:
    static CDAudioSession* sharedSession();

    bool setCategory(const char* category);
    std::string category() const;

    // Fails while the platform refuses activation (see failActivations).
    bool setActive(bool active);
    bool isActive() const;
    int activationAttempts() const;

    bool isOtherAudioPlaying() const;
    std::string currentRoute() const;

    void setDelegate(CDAudioSessionDelegate* delegate);
    CDAudioSessionDelegate* delegate() const;
    void addInterruptible(CDAudioSessionInterruptible* player);
    void removeInterruptible(CDAudioSessionInterruptible* player);

    // Fed by the platform layer.
    void setOtherAudioPlaying(bool playing);
    void setCurrentRoute(const char* route);  // empty or null: no route, the device is muted
    void failActivations(int count);          // the next `count` activations fail
    void beginInterruption();
    void endInterruption();

    // Back to the state of a new session (tests).
    void reset();

private:
    CDAudioSession() = default;
    mutable std::mutex mutex_;
    std::string category_ = kCDAudioSessionCategorySoloAmbient;
    std::string route_ = "Speaker";
    bool active_ = false;
    bool otherAudioPlaying_ = false;
    int failActivations_ = 0;
    int activationAttempts_ = 0;
    CDAudioSessionDelegate* delegate_ = nullptr;
    std::vector<CDAudioSessionInterruptible*> interruptibles_;
};

}  // namespace audio
