#pragma once
// A file audio player for long audio (music): decodes the file a little at a time on its own
// thread and streams it into its own OpenAL source on the shared output (the effects' device
// and context, current for that thread only), so it keeps playing whatever the main thread
// does. Control calls come from the main thread and return at once; the thread carries them out. Finishing is
// reported on the main thread through CDPumpMainThread.

#include <cstdint>
#include <memory>
#include <string>

#include "audio/CDAudioSession.h"

namespace audio {

class AudioFilePlayer;

class AudioFilePlayerDelegate {
public:
    virtual ~AudioFilePlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioFilePlayer* player, bool successfully) {
        (void)player;
        (void)successfully;
    }
    virtual void audioPlayerBeginInterruption(AudioFilePlayer* player) { (void)player; }
    virtual void audioPlayerEndInterruption(AudioFilePlayer* player) { (void)player; }
};

class AudioFilePlayer : public CDAudioSessionInterruptible {
public:
    // Null when the file cannot be decoded or no output device opens.
    static std::unique_ptr<AudioFilePlayer> create(const char* path);
    ~AudioFilePlayer() override;

    AudioFilePlayer(const AudioFilePlayer&) = delete;
    AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

    // Decodes and queues the first part of the file so that play starts at once.
    bool prepareToPlay();
    // Plays from the current position.
    bool play();
    // Both keep the position; stop also ends an interruption's hold on the player.
    void pause();
    void stop();
    bool isPlaying() const;

    float volume() const;
    void setVolume(float volume);  // 0 to 1; NaN is 0
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);  // -1 forever, n plays n + 1 times
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    void setDelegate(AudioFilePlayerDelegate* delegate);
    AudioFilePlayerDelegate* delegate() const;

    const std::string& path() const { return path_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Frames the mixer has taken from this player so far.
    int64_t framesPlayed() const;

    void sessionInterruptionBegan() override;
    void sessionInterruptionEnded() override;

    struct Shared;

private:
    AudioFilePlayer() = default;

    std::string path_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int64_t lengthInFrames_ = 0;
    std::shared_ptr<Shared> shared_;
};

}  // namespace audio
