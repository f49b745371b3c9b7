/*
 * Controls single OpenAL sources, applies mute and enabled state to groups of such targets, and
 * loads sound buffers off the main thread. A source sends gain and buffer changes through its
 * engine when it has one, while pitch, pan, looping and playback go straight to OpenAL, with the
 * outcome kept in lastError_. A group passes its state to its members through their virtual
 * setters. For loading, the engine hands the requests to a loader, whose thread fills the buffers
 * one by one and then posts the completion to the main thread.
 */
#include "audio/CDSoundSource.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "audio/CDAudioThreads.h"
#include "audio/CDConfig.h"
#include "audio/CDNotifications.h"
#include "audio/CDSoundEngine.h"
#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCPlatformMacros.h"

namespace audio {

// Sound source

CDSoundSource::~CDSoundSource() {
    // engine_ is not retained, so an engine given to init has to be alive still when the source
    // dies.
    if (engine_) engine_->_soundSourcePreRelease(this);
}

bool CDSoundSource::init(unsigned int sourceId, int sourceIndex, CDSoundEngine* engine) {
    sourceId_ = sourceId;
    sourceIndex_ = sourceIndex;
    engine_ = engine;
    enabled_ = true;
    mute_ = false;
    soundId_ = -1;
    return engine != nullptr;
}

// alGetError returns the pending error and clears it, so the code has to be kept here: a second
// call would report AL_NO_ERROR.
bool CDSoundSource::storeError() {
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

float CDSoundSource::pitch() {
    ALfloat value = 1.0f;
    alGetSourcef(sourceId_, AL_PITCH, &value);
    storeError();
    return value;
}

void CDSoundSource::setPitch(float pitch) {
    alSourcef(sourceId_, AL_PITCH, pitch);
    storeError();
}

// Gives the gain the caller asked for, not the audible one: the remembered value while muted,
// otherwise the engine's value for this source, because AL_GAIN on an engine source also has the
// master gain in it.
float CDSoundSource::gain() {
    if (mute_) return preMuteGain_;
    if (engine_) return engine_->_sourceGain(sourceIndex_);
    ALfloat value = 0.0f;
    alGetSourcef(sourceId_, AL_GAIN, &value);
    storeError();
    return value;
}

void CDSoundSource::setGain(float gain) {
    if (std::isnan(gain)) gain = 0.0f;
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    setOwnGain(gain);
}

// The engine plays the source at this gain times its master gain.
void CDSoundSource::setOwnGain(float gain) {
    // Drops any older error first, so that storeError reports on this change alone.
    alGetError();
    if (engine_) {
        engine_->_setSourceGain(sourceIndex_, gain);
    } else {
        alSourcef(sourceId_, AL_GAIN, gain);
    }
    storeError();
}

float CDSoundSource::pan() {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
    storeError();
    return x;
}

void CDSoundSource::setPan(float pan) {
    alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
    storeError();
}

bool CDSoundSource::looping() {
    ALint value = AL_FALSE;
    alGetSourcei(sourceId_, AL_LOOPING, &value);
    storeError();
    return value == AL_TRUE;
}

void CDSoundSource::setLooping(bool looping) {
    alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    storeError();
}

bool CDSoundSource::isPlaying() {
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
    storeError();
    return state == AL_PLAYING;
}

bool CDSoundSource::play() {
    if (!enabled_) return false;
    alGetError();
    alSourcePlay(sourceId_);
    if (storeError()) return true;
    // Only a missing context is announced; other failures show just in lastError_ and the false
    // result.
    if (!alcGetCurrentContext()) CDPostNotification(kCDN_BadAlContext);
    return false;
}

bool CDSoundSource::stop() {
    alSourceStop(sourceId_);
    return storeError();
}

bool CDSoundSource::pause() {
    alSourcePause(sourceId_);
    return storeError();
}

bool CDSoundSource::rewind() {
    alSourceRewind(sourceId_);
    return storeError();
}

bool CDSoundSource::setSoundId(int soundId) {
    return engine_ && engine_->_soundSourceAttachToBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds() {
    return engine_ ? engine_->bufferDurationInSeconds(soundId_) : -1.0f;
}

// With gain 0.8, muting stores 0.8 and plays at 0; setGain(0.5) then changes only the stored
// value, and unmuting plays at 0.5.
void CDSoundSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // Read before mute_ is set: afterwards gain() would hand back the old preMuteGain_ instead
        // of the current gain.
        preMuteGain_ = gain();
        mute_ = true;
        setOwnGain(0.0f);
    } else {
        mute_ = false;
        setOwnGain(preMuteGain_);
    }
}

void CDSoundSource::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Enabling again does not restart a sound stopped here, it only lets play() through.
    if (!enabled) stop();
}

// Interrupt target group

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup() { children_.reserve(32); }

CDAudioInterruptTargetGroup::~CDAudioInterruptTargetGroup() {
    for (CDAudioInterruptTarget* child : children_) child->release();
}

// The group's state overwrites whatever the target had. A target added twice is held and retained
// twice, and needs two removals.
void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptTarget* target) {
    if (!target) return;
    target->setMute(mute_);
    target->setEnabled(enabled_);
    target->retain();
    children_.push_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptTarget* target) {
    auto it = std::find(children_.begin(), children_.end(), target);
    if (it == children_.end()) return;
    // Erased before the release, because that release may destroy the target and children_ must
    // not keep a dead pointer.
    children_.erase(it);
    target->release();
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
    // With no change the members are not touched, so one that was muted by itself stays so until
    // the group's flag next flips.
    if (mute == mute_) return;
    mute_ = mute;
    for (CDAudioInterruptTarget* child : children_) child->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (CDAudioInterruptTarget* child : children_) child->setEnabled(enabled);
}

// Load requests

bool CDBufferLoadRequest::init(int soundId, const char* filePath) {
    soundId_ = soundId;
    filePath_ = filePath ? filePath : "";
    return true;
}

CDBufferLoadRequest* CDBufferLoadRequest::create(int soundId, const char* filePath) {
    auto* request = new CDBufferLoadRequest();
    if (!request->init(soundId, filePath)) {
        request->release();
        return nullptr;
    }
    // The caller must retain the request to keep it beyond the current pool; a loader does so in
    // init.
    request->autorelease();
    return request;
}

// Background loading

CDAsynchBufferLoader::~CDAsynchBufferLoader() {
    for (CDBufferLoadRequest* request : loadRequests_) request->release();
    CC_SAFE_RELEASE(engine_);
}

bool CDAsynchBufferLoader::init(const std::vector<CDBufferLoadRequest*>& loadRequests,
                                CDSoundEngine* engine) {
    if (!engine) return false;
    for (CDBufferLoadRequest* request : loadRequests) {
        if (!request) continue;
        request->retain();
        loadRequests_.push_back(request);
    }
    engine_ = engine;
    engine_->retain();
    return true;
}

void CDAsynchBufferLoader::start() {
    retain();  // the thread's reference, given back on the main thread when loading ends
    // Counted before the thread exists, so there is no gap in which loading is under way but not
    // counted.
    const engine::CCCountedWork counted;
    CDStartAudioThread([this, counted] { main(counted); });
}

void CDAsynchBufferLoader::main(const engine::CCCountedWork& counted) {
    engine_->setAsynchLoadProgress(0.0f);
    if (!loadRequests_.empty()) {
        const float step = 1.0f / static_cast<float>(loadRequests_.size());
        float progress = 0.0f;
        for (CDBufferLoadRequest* request : loadRequests_) {
            engine_->loadBuffer(request->soundId(), request->filePath().c_str());
            progress += step;
            engine_->setAsynchLoadProgress(progress);
        }
    }
    // Four requests step through 0.25, 0.5, 0.75 and 1.0, but with 10 the rounded steps do not add
    // up to exactly 1, so the end value is set outright. An empty list skips the division and
    // comes straight here.
    engine_->setAsynchLoadProgress(1.0f);
    // Observers run engine code; they hear of it on the main thread. The thread's reference
    // goes there too: the last release of the engine tears down its OpenAL context, and
    // clears the process's current one, which only the main thread may do.
    counted.post(CDPerformOnMainThread, [this] {
        CDPostNotification(kCDN_AsynchLoadComplete);
        release();
    });
}

// A null array counts as an empty list, and objects of another type are skipped. The vector only
// borrows its pointers; the loader retains them.
void CDSoundEngine::loadBuffersAsynchronously(engine::CCArray* loadRequests) {
    std::vector<CDBufferLoadRequest*> requests;
    if (loadRequests) {
        for (unsigned int i = 0; i < loadRequests->count(); ++i) {
            if (auto* request = dynamic_cast<CDBufferLoadRequest*>(loadRequests->objectAtIndex(i))) {
                requests.push_back(request);
            }
        }
    }
    loadBuffersAsynchronously(requests);
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest*>& loadRequests) {
    std::lock_guard<std::mutex> lock(mutexAsynchLoad_);
    // Reset here and not only on the thread, so that a caller polling right after this call does
    // not read the 1.0 left by a finished load.
    asynchLoadProgress_.store(0.0f);
    auto* loader = new CDAsynchBufferLoader();
    if (loader->init(loadRequests, this)) loader->start();
    // start() took a reference for the thread, so this drops only the creating one; after a failed
    // init it destroys the loader.
    loader->release();
}

}  // namespace audio
