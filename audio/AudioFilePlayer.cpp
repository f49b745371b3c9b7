/*
 * Streams a decoded file through a small OpenAL buffer queue on a worker thread. The main thread
 * writes its wishes into Shared under the mutex, sets the changed flag and wakes the worker, which
 * takes them all in one locked step and then seeks, pauses, refills or plays. Progress comes back
 * through atomics, and the end of playback through a callback run on the main thread. Creation
 * waits until the worker has its OpenAL objects, and destruction waits until the worker has
 * released them.
 */
#include "audio/AudioFilePlayer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/CDAudioOutput.h"
#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/CDOpenALSupport.h"
#include "engine/platform/CCCommon.h"

namespace audio {

namespace {

// Four buffers of 4096 frames hold 16384 frames, about 0.37 seconds at 44100 Hz, so a refill check
// every 5 milliseconds leaves wide room for a slow read.
constexpr int kQueueBuffers = 4;
constexpr int kFramesPerBuffer = 4096;
constexpr auto kRefillInterval = std::chrono::milliseconds(5);

enum class Target { Stopped, Playing, Paused };

// One buffer in the source's queue and the part of the file it holds. The start is kept per buffer
// because, when looping, the file's first frames can be queued right behind its last.
struct Queued {
    ALuint buffer;
    int64_t startFrame;
    int64_t frames;
};

}  // namespace

// State common to the player and its worker. The worker uses a plain pointer to it, which stays
// valid because the player joins the thread before letting go; a finish callback holds a reference
// of its own and may outlive the player.
struct AudioFilePlayer::Shared {
    // Main thread only.
    AudioFilePlayer* owner = nullptr;
    AudioFilePlayerDelegate* delegate = nullptr;
    bool interruptedWhilePlaying = false;

    // Guarded by mutex: requests from the main thread.
    std::mutex mutex;
    std::condition_variable wake;
    Target target = Target::Stopped;
    bool changed = false;
    bool prepare = false;
    bool quit = false;
    // A frame to go to, or -1 when no seek is waiting.
    int64_t seekTo = -1;
    float volume = 1.0f;
    int loops = 0;

    // Published by the worker.
    std::atomic<bool> playing{false};
    std::atomic<int64_t> position{0};
    std::atomic<int64_t> framesPlayed{0};

    std::shared_ptr<CDAudioOutput> output;
    std::unique_ptr<CDStreamDecoder> decoder;
    std::thread worker;

    // Lets the worker make a strong reference for the finish callback. A strong member here would
    // keep the object alive forever.
    std::weak_ptr<Shared> weakSelf;

    void run(std::promise<bool> ready);
};

// The thread's body. The output and decoder must be set before it starts, and the promise is
// answered exactly once on each path, or create would wait without end.
void AudioFilePlayer::Shared::run(std::promise<bool> ready) {
    output->makeCurrentOnThisThread();
    ALuint source = 0;
    ALuint buffers[kQueueBuffers] = {};
    // Clears any older error so that the checks below see only their own calls.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        CDAudioOutput::clearThisThread();
        ready.set_value(false);
        return;
    }
    alGenBuffers(kQueueBuffers, buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        CDAudioOutput::clearThisThread();
        ready.set_value(false);
        return;
    }
    // Relative to the listener at distance zero, so a mono file is neither panned nor weakened by
    // distance.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    ready.set_value(true);

    const int channels = decoder->channels();
    const ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const ALsizei rate = decoder->sampleRate();
    std::vector<int16_t> pcm(static_cast<size_t>(kFramesPerBuffer) * channels);
    std::vector<ALuint> freeBuffers(buffers, buffers + kQueueBuffers);
    // In play order; never more than the buffers, and reserved up front so that streaming
    // never allocates.
    std::vector<Queued> queued;
    queued.reserve(kQueueBuffers);
    int64_t decodeFrame = 0;
    int loopsDone = 0;
    bool endOfFile = false;
    bool failed = false;
    Target workerTarget = Target::Stopped;
    float appliedVolume = -1.0f;
    int64_t processedTotal = 0;

    // Takes played buffers back from the source and, with all set, empties the queue too. Played
    // ones are counted first, because stopping the source marks the rest as processed as well.
    auto unqueueProcessed = [&](bool all) {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !queued.empty(); ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
            processedTotal += queued.front().frames;
            queued.erase(queued.begin());
            freeBuffers.push_back(b);
        }
        if (all) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alSourceRewind(source);  // initial state: buffers queued next are all still to play
            // These were not played to their end, so their frames stay out of processedTotal.
            for (const Queued& q : queued) freeBuffers.push_back(q.buffer);
            queued.clear();
        }
    };
    // Decodes into free buffers until none is left, the file ends or a read fails. The queued list
    // must mirror the source's own queue, so both are extended together.
    auto fill = [&] {
        while (!freeBuffers.empty() && !endOfFile && !failed) {
            int64_t got = decoder->read(pcm.data(), kFramesPerBuffer);
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) {
                int loopLimit = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    loopLimit = this->loops;
                }
                // With a limit of 1, the first end finds 0 loops done and starts over, and the
                // second finds 1 and ends: two plays. The decodeFrame test stops a file without
                // frames from looping endlessly.
                if ((loopLimit < 0 || loopsDone < loopLimit) && decodeFrame > 0 && decoder->seek(0)) {
                    ++loopsDone;
                    decodeFrame = 0;
                    continue;
                }
                endOfFile = true;
                break;
            }
            ALuint b = freeBuffers.back();
            freeBuffers.pop_back();
            // The size is in bytes, two per sample: 4096 stereo frames are 16384 bytes.
            alBufferData(b, format, pcm.data(), static_cast<ALsizei>(got * channels * 2), rate);
            alSourceQueueBuffers(source, 1, &b);
            queued.push_back(Queued{b, decodeFrame, got});
            decodeFrame += got;
        }
    };
    // The source counts its offset from the head of its queue, so the head's start is added: a
    // head starting at frame 8192 with offset 100 gives 8292. With nothing queued, the decoder's
    // own position is used.
    auto publishPosition = [&] {
        if (queued.empty()) {
            position.store(decodeFrame);
            framesPlayed.store(processedTotal);
            return;
        }
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        position.store(queued.front().startFrame + offset);
        framesPlayed.store(processedTotal + offset);
    };
    // Drops everything queued and decodes on from the frame, or from the start when that seek
    // fails. The loop count restarts too, so the next play gets its full number of loops.
    auto rewindTo = [&](int64_t frame) {
        unqueueProcessed(true);
        if (!decoder->seek(frame)) frame = 0, decoder->seek(0);
        decodeFrame = frame;
        endOfFile = false;
        failed = false;
        loopsDone = 0;
        position.store(frame);
    };

    for (;;) {
        bool prepareNow = false;
        int64_t seek = -1;
        float volumeNow = 1.0f;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (workerTarget == Target::Playing) {
                // While playing, the wait is cut short to refill the queue; otherwise the worker
                // sleeps until asked. The condition also catches a request made before the wait
                // began.
                wake.wait_for(lock, kRefillInterval, [&] { return changed || quit; });
            } else {
                wake.wait(lock, [&] { return changed || quit; });
            }
            if (quit) break;
            if (changed) {
                workerTarget = this->target;
                prepareNow = prepare;
                seek = seekTo;
                // Stored under the lock that clears seekTo, so currentTime never falls back to the
                // old position in between.
                if (seek >= 0) position.store(seek);
                prepare = false;
                seekTo = -1;
                changed = false;
            }
            volumeNow = volume;
        }
        // The applied volume starts at -1, outside the range setVolume allows, so the first pass
        // sets the gain.
        if (volumeNow != appliedVolume) {
            alSourcef(source, AL_GAIN, volumeNow);
            appliedVolume = volumeNow;
        }
        if (seek >= 0) rewindTo(seek);

        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (workerTarget != Target::Playing) {
            // Paused and stopped are alike here: the source is only paused and keeps its queue, so
            // the next play goes on from the same sample.
            if (state == AL_PLAYING) alSourcePause(source);
            if (prepareNow) fill();
            publishPosition();
            continue;
        }

        unqueueProcessed(false);
        if (state == AL_STOPPED) {
            // The queue ran dry: everything queued was played. Back to the initial state so
            // that what is queued now counts as still to play.
            alSourceRewind(source);
        }
        fill();
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Covers the first start, the return from a pause and the restart after the queue ran dry.
        if (state != AL_PLAYING && !queued.empty()) alSourcePlay(source);
        // The end of the file alone is not the end of playback: the last buffers must be played
        // and taken back first.
        if (queued.empty() && (endOfFile || failed)) {
            // Read before the rewind, which clears the failure.
            const bool successfully = !failed;
            rewindTo(0);
            {
                // A request made meanwhile wins over the end of playback.
                std::lock_guard<std::mutex> lock(mutex);
                if (!changed) {
                    this->target = Target::Stopped;
                    playing.store(false);
                }
            }
            // A pending request still has changed set, so the next pass takes its target without
            // waiting.
            workerTarget = Target::Stopped;
            std::shared_ptr<Shared> self = weakSelf.lock();
            // Not counted work (engine::CCCountedWork): the end comes on the output device's
            // clock, after as long as the music lasts, not as the answer to a request.
            CDPerformOnMainThread([self, successfully] {
                // The player may be destroyed before this runs. Its destructor clears owner on the
                // main thread, where this runs too, so the check needs no lock.
                if (self && self->owner && self->delegate) {
                    self->delegate->audioPlayerDidFinishPlaying(self->owner, successfully);
                }
            });
        }
        publishPosition();
    }

    // The buffers are detached before they are deleted, since OpenAL refuses to delete one still
    // in use. The context is let go last because the calls above need it.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(kQueueBuffers, buffers);
    CDAudioOutput::clearThisThread();
}

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::create(const char* path) {
    std::unique_ptr<CDStreamDecoder> decoder = CDStreamDecoder::open(path);
    if (!decoder) return nullptr;
    // The effects' output: OpenAL Soft's mixing buffers come with each context.
    std::shared_ptr<CDAudioOutput> output = CDAudioOutput::acquire();
    if (!output || !CDAudioOutput::hasThreadContexts()) return nullptr;

    std::unique_ptr<AudioFilePlayer> player(new AudioFilePlayer());
    player->path_ = path;
    player->sampleRate_ = decoder->sampleRate();
    player->channels_ = decoder->channels();
    player->lengthInFrames_ = decoder->lengthInFrames();
    auto shared = std::make_shared<Shared>();
    shared->weakSelf = shared;
    shared->owner = player.get();
    shared->output = std::move(output);
    shared->decoder = std::move(decoder);
    std::promise<bool> ready;
    std::future<bool> started = ready.get_future();
    Shared* raw = shared.get();
    shared->worker =
        std::thread([raw, promise = std::move(ready)]() mutable { raw->run(std::move(promise)); });
    // Blocks until the worker reports. On failure the thread is joined first, because destroying a
    // joinable std::thread ends the program.
    if (!started.get()) {
        shared->worker.join();
        return nullptr;
    }
    // Set only on success; without it the destructor returns early and does not remove a player
    // that was never added to the session.
    player->shared_ = std::move(shared);
    CDAudioSession::sharedSession()->addInterruptible(player.get());
    return player;
}

AudioFilePlayer::~AudioFilePlayer() {
    if (!shared_) return;
    CDAudioSession::sharedSession()->removeInterruptible(this);
    // Cleared before the join, so a finish callback already waiting for the main thread finds no
    // owner and does nothing.
    shared_->owner = nullptr;
    shared_->delegate = nullptr;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->quit = true;
    }
    shared_->wake.notify_one();
    shared_->worker.join();
}

namespace {

// Makes one change under the lock and wakes the worker after releasing it. Requests made before
// the worker looks are merged: play followed by pause leaves only the pause.
template <typename F>
void request(AudioFilePlayer::Shared& s, F change) {
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        change();
        s.changed = true;
    }
    s.wake.notify_one();
}

}  // namespace

// Returns before anything is decoded. While playing, the worker refills anyway and the wish has no
// further effect.
bool AudioFilePlayer::prepareToPlay() {
    request(*shared_, [this] { shared_->prepare = true; });
    return true;
}

bool AudioFilePlayer::play() {
    shared_->interruptedWhilePlaying = false;
    request(*shared_, [this] {
        shared_->target = Target::Playing;
        // Set with the request, so isPlaying is true as soon as play returns, even before the
        // source starts.
        shared_->playing.store(true);
    });
    return true;
}

void AudioFilePlayer::pause() {
    request(*shared_, [this] {
        shared_->target = Target::Paused;
        shared_->playing.store(false);
    });
}

void AudioFilePlayer::stop() {
    shared_->interruptedWhilePlaying = false;
    request(*shared_, [this] {
        shared_->target = Target::Stopped;
        shared_->playing.store(false);
    });
}

bool AudioFilePlayer::isPlaying() const { return shared_->playing.load(); }

float AudioFilePlayer::volume() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->volume;
}

void AudioFilePlayer::setVolume(float volume) {
    // NaN fails both comparisons below and would pass through the clamp.
    if (std::isnan(volume)) volume = 0.0f;
    volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    request(*shared_, [this, volume] { shared_->volume = volume; });
}

int AudioFilePlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->loops;
}

// Needs no wake-up: the worker reads the limit when it reaches the end of the file, so a change
// during play counts from then on.
void AudioFilePlayer::setNumberOfLoops(int loops) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->loops = loops;
}

double AudioFilePlayer::currentTime() const {
    if (sampleRate_ <= 0) return 0.0;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // A position asked for and not yet reached by the thread counts as reached.
    const int64_t frame = shared_->seekTo >= 0 ? shared_->seekTo : shared_->position.load();
    return static_cast<double>(frame) / sampleRate_;
}

void AudioFilePlayer::setCurrentTime(double seconds) {
    // Written as a negation so that NaN, like a negative time, becomes 0.
    if (!(seconds > 0.0)) seconds = 0.0;
    const double frames = seconds * sampleRate_;
    // A frame count too large for int64_t goes to the start instead of overflowing the cast; 1.5
    // seconds at 44100 Hz is frame 66150.
    const int64_t frame = frames < 9.0e18 ? static_cast<int64_t>(frames) : 0;
    request(*shared_, [this, frame] { shared_->seekTo = frame; });
}

double AudioFilePlayer::duration() const {
    return sampleRate_ > 0 ? static_cast<double>(lengthInFrames_) / sampleRate_ : 0.0;
}

void AudioFilePlayer::setDelegate(AudioFilePlayerDelegate* delegate) { shared_->delegate = delegate; }

AudioFilePlayerDelegate* AudioFilePlayer::delegate() const { return shared_->delegate; }

int64_t AudioFilePlayer::framesPlayed() const { return shared_->framesPlayed.load(); }

void AudioFilePlayer::sessionInterruptionBegan() {
    // The system pauses a playing player for the interruption and tells its delegate.
    if (!isPlaying()) return;
    pause();
    // Remembers that the interruption caused this pause. A later play or stop clears it, and the
    // delegate is then not told of the end.
    shared_->interruptedWhilePlaying = true;
    if (shared_->delegate) shared_->delegate->audioPlayerBeginInterruption(this);
}

// Only tells the delegate; playback stays paused until play is called.
void AudioFilePlayer::sessionInterruptionEnded() {
    if (!shared_->interruptedWhilePlaying) return;
    shared_->interruptedWhilePlaying = false;
    if (shared_->delegate) shared_->delegate->audioPlayerEndInterruption(this);
}

}  // namespace audio
