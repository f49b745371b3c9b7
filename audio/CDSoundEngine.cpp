/*
 * Plays short sounds through OpenAL: decoded PCM goes into a numbered buffer table, and a fixed
 * pool of sources, divided into groups, plays from it. init must run first, because it creates the
 * buffers, the sources and one group holding the whole pool. A sound is then loaded into a slot by
 * its id, and playSound picks a source from the chosen group, attaches the slot's buffer and
 * starts it. soundSourceForSound instead locks a source to one object, and playSound skips it
 * until it is unlocked. The buffer manager assigns slot ids to file paths, and the utilities
 * resolve those paths against the resource folder.
 */
#include "audio/CDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "audio/CDAudioOutput.h"
#include "audio/CDNotifications.h"
#include "audio/CDOpenALSupport.h"
#include "audio/CDSoundSource.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"

namespace audio {

namespace {

// These settings are shared by the whole class and atomic, so they can be set and read on
// different threads without a lock.
std::atomic<bool> s_mixerRateSet{false};
std::atomic<float> s_mixerSampleRate{CD_SAMPLE_RATE_DEFAULT};
std::atomic<int> s_sourcePoolLimit{CD_SOURCE_LIMIT};

// NaN would spread through the multiplication with the master gain, so it becomes silence here.
// Other values pass unchanged.
float saneGain(float gain) { return std::isnan(gain) ? 0.0f : gain; }

// A boxed real as a count: truncated; out of range is refused later as negative.
int saneCount(double value) { return value >= 0.0 && value <= 1.0e6 ? static_cast<int>(value) : -1; }

}  // namespace

int CDSoundEngine::mixerRateAttribute() {
    // A rate that does not fit the attribute falls back to the default.
    const float rate = mixerSampleRate();
    // Written as a negated range test so that NaN, which fails both comparisons, also takes the
    // default. A rate in range is truncated: 22050.9 gives 22050.
    if (!(rate >= 1.0f && rate <= 1000000.0f)) return static_cast<int>(CD_SAMPLE_RATE_DEFAULT);
    return static_cast<int>(rate);
}

namespace {}  // namespace

CDSoundEngine::CDSoundEngine() = default;

// The rate is stored before the flag, so a reader that sees the flag set also sees a rate that was
// set.
void CDSoundEngine::setMixerSampleRate(float rate) {
    s_mixerSampleRate.store(rate);
    s_mixerRateSet.store(true);
}

float CDSoundEngine::mixerSampleRate() {
    return s_mixerRateSet.load() ? s_mixerSampleRate.load() : CD_SAMPLE_RATE_DEFAULT;
}

// Clamps to 0 through CD_SOURCE_LIMIT, the size of the sources_ array. The limit is read when the
// pool is generated, so a later change leaves an existing pool alone. A limit of 0 gives an engine
// with no sources, and init then returns false.
void CDSoundEngine::setSourcePoolLimit(int limit) {
    s_sourcePoolLimit.store(limit < 0 ? 0 : (limit > CD_SOURCE_LIMIT ? CD_SOURCE_LIMIT : limit));
}

bool CDSoundEngine::init() {
    // Decided here, on the main thread, before a background load needs it.
    CDUtilities::resourceRoot();
    asynchLoadProgress_.store(0.0f);
    // The table needs its full starting size before _initOpenAL runs, because _generateBuffers
    // writes into existing entries by index.
    buffers_.assign(CD_BUFFERS_START, CDBufferInfo());
    bufferTotal_.store(CD_BUFFERS_START);
    // Working sound needs a device, a context and at least one source.
    functioning_ = _initOpenAL() && sourceTotal_ > 0;
    if (functioning_) {
        // Until defineSourceGroups is called, group 0 holds the whole pool.
        const int counts[1] = {sourceTotal_};
        _setUpSourceGroups(counts, 1);
    }
    // masterGain() returns the pre-mute value while muted, so it has to be read before mute_ is
    // cleared.
    preMuteGain_ = masterGain();
    mute_ = false;
    enabled_ = true;
    if (functioning_) _testGetGain();
    return functioning_;
}

// Takes a share of the common output and makes its context current, which the AL calls that follow
// depend on. context_ is a plain pointer borrowed from output_, so output_ has to be held for as
// long as context_ is used.
bool CDSoundEngine::_initOpenAL() {
    context_ = nullptr;
    output_ = CDAudioOutput::acquire();
    if (!output_) return false;
    context_ = output_->context();
    alcMakeContextCurrent(context_);
    _generateBuffers(0, bufferTotal_.load() - 1);
    _generateSources();
    alGetError();
    return true;
}

// Fills the inclusive range with one AL buffer name per slot. Names are requested one at a time so
// that a failure marks its own slot as failed and the rest still get theirs. A failed slot keeps
// id 0 and gets another chance when a sound is loaded into it.
void CDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    for (int i = startIndex; i <= endIndex; ++i) {
        alGetError();
        ALuint name = 0;
        alGenBuffers(1, &name);
        buffers_[i] = CDBufferInfo();
        if (alGetError() != AL_NO_ERROR) {
            buffers_[i].bufferState = kCDBufferFailed;
        } else {
            buffers_[i].bufferId = name;
            buffers_[i].bufferState = kCDBufferEmpty;
        }
    }
}

// Asks for sources until the limit is reached or OpenAL refuses one, since the number a device
// grants is not known beforehand. If the limit is 32 and the 25th request fails, sourceTotal_
// becomes 24. Usable sources therefore fill indexes 0 to sourceTotal_ - 1 without gaps, and the
// remaining entries are reset.
void CDSoundEngine::_generateSources() {
    const int limit = s_sourcePoolLimit.load();
    int count = 0;
    while (count < limit) {
        alGetError();
        ALuint name = 0;
        alGenSources(1, &name);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(name, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &name);
            break;
        }
        sources_[count].sourceId = name;
        sources_[count].usable = true;
        sources_[count].attachedBufferId = 0;
        sources_[count].gain = 1.0f;
        ++count;
    }
    for (int i = count; i < CD_SOURCE_LIMIT; ++i) sources_[i] = CDSourceInfo();
    sourceTotal_ = count;
}

// Deals out consecutive pool indexes to the groups, all unlocked. Counts of {2, 3} give the second
// group sources 2, 3 and 4, stored as 4, 6 and 8 because bit 0 is the lock. The groups are built
// aside and swapped in at the end, so running out of memory leaves the old ones in place. Callers
// check that the counts fit the pool.
bool CDSoundEngine::_setUpSourceGroups(const int* counts, int total) {
    std::vector<CDSourceGroup> groups;
    try {
        groups.resize(static_cast<size_t>(total));
        int first = 0;
        for (int i = 0; i < total; ++i) {
            CDSourceGroup& g = groups[i];
            g.totalSources = counts[i];
            g.sourceStatuses.resize(static_cast<size_t>(counts[i]));
            for (int j = 0; j < counts[i]; ++j) g.sourceStatuses[j] = (j + first) << 1;
            first += counts[i];
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    sourceGroups_.swap(groups);
    return true;
}

bool CDSoundEngine::defineSourceGroups(const int* counts, int total) {
    if (!functioning_ || !counts || total <= 0) return false;
    // Summed in a wider type so that large counts cannot overflow and slip past the comparison
    // with the pool size.
    long long sum = 0;
    for (int i = 0; i < total; ++i) {
        if (counts[i] < 0) return false;
        sum += counts[i];
    }
    if (sum > sourceTotal_) return false;
    // Sources handed out to sound-source objects stay locked in the new groups.
    bool locked[CD_SOURCE_LIMIT] = {};
    // The locks live in the group tables about to be replaced, so they are gathered first by
    // source index. A status of 11 means that source 5 is locked.
    for (const CDSourceGroup& g : sourceGroups_) {
        for (int status : g.sourceStatuses) {
            if (status & 1) locked[status >> 1] = true;
        }
    }
    // Comes after the checks above, so a refused definition does not interrupt what is playing.
    stopAllSounds();
    if (!_setUpSourceGroups(counts, total)) return false;
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
        if (locked[i]) _lockSource(i, true);
    }
    return true;
}

bool CDSoundEngine::defineSourceGroups(const std::vector<int>& counts) {
    if (counts.size() > static_cast<size_t>(INT_MAX)) return false;
    return defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

bool CDSoundEngine::defineSourceGroups(engine::CCArray* counts) {
    if (!counts) return false;
    std::vector<int> values;
    values.reserve(counts->count());
    for (unsigned int i = 0; i < counts->count(); ++i) {
        // An entry that is null or of another type fails each cast and keeps the value 0, which
        // makes an empty group. A real out of range becomes -1, and the call below then refuses
        // the whole definition.
        engine::CCObject* box = counts->objectAtIndex(i);
        int value = 0;
        if (auto* integer = dynamic_cast<engine::CCInteger*>(box)) {
            value = integer->getValue();
        } else if (auto* single = dynamic_cast<engine::CCFloat*>(box)) {
            value = saneCount(single->getValue());
        } else if (auto* dbl = dynamic_cast<engine::CCDouble*>(box)) {
            value = saneCount(dbl->getValue());
        } else if (auto* flag = dynamic_cast<engine::CCBool*>(box)) {
            value = flag->getValue() ? 1 : 0;
        }
        values.push_back(value);
    }
    return defineSourceGroups(values);
}

// Grows the table by increment slots. The caller holds mutexBufferLoad_. Resizing may move the
// entries, so references into buffers_ must be taken afterwards. The new total is published last,
// once the added slots have their AL names.
bool CDSoundEngine::_resizeBuffers(int increment) {
    const int oldTotal = bufferTotal_.load();
    const int newTotal = oldTotal + increment;
    try {
        buffers_.resize(static_cast<size_t>(newTotal));
    } catch (const std::bad_alloc&) {
        return false;
    }
    _generateBuffers(oldTotal, newTotal - 1);
    bufferTotal_.store(newTotal);
    return true;
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq) {
    if (!functioning_ || soundId < 0 || soundId >= CD_BUFFERS_LIMIT) return false;
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    const int total = bufferTotal_.load();
    if (soundId >= total) {
        // Rounds the growth up to whole increments. An id equal to the total needs one increment,
        // and an id one full increment higher needs two.
        const int increment = ((soundId - total) / CD_BUFFERS_INCREMENT + 1) * CD_BUFFERS_INCREMENT;
        if (!_resizeBuffers(increment)) return false;
    }
    // A failed decode arrives here as null data and marks the slot as failed. A sound already in
    // the slot keeps its AL buffer, but the slot no longer counts as loaded.
    if (!soundData) {
        buffers_[soundId].bufferState = kCDBufferFailed;
        return false;
    }
    // A loaded or failed slot is first given a fresh AL buffer by unloadBuffer. This is also how a
    // slot that failed earlier becomes usable again.
    if (buffers_[soundId].bufferState != kCDBufferEmpty && !unloadBuffer(soundId)) return false;
    CDBufferInfo& info = buffers_[soundId];
    alGetError();
    alBufferData(info.bufferId, format, soundData, size, freq);
    const ALenum error = alGetError();
    lastErrorCode_.store(error);
    if (error != AL_NO_ERROR) {
        info.bufferState = kCDBufferFailed;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = freq;
    info.bufferState = kCDBufferLoaded;
    return true;
}

bool CDSoundEngine::loadBuffer(int soundId, const char* filePath) {
    if (!filePath || !*filePath) return false;
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) return false;
    int size = 0, format = 0, freq = 0;
    // Decoding needs no lock; only the table update does.
    void* data = CDGetOpenALAudioData(path.c_str(), &size, &format, &freq);
    const bool result = loadBufferFromData(soundId, data, format, size, freq);
    // alBufferData copies the samples, so the decoded block can go whether or not the load
    // succeeded. Freeing null does nothing.
    std::free(data);
    return result;
}

// Empties a slot but keeps its id usable, by deleting the AL buffer and putting a new one in its
// place. Sounds playing from the buffer are cut off. Calling it on a failed slot with id 0 works
// too: deleting name 0 is a legal no-op in OpenAL, and the slot then gets a real name.
bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (!functioning_ || soundId < 0 || soundId >= bufferTotal_.load()) return false;
    CDBufferInfo& info = buffers_[soundId];
    // OpenAL refuses to delete a buffer that is still attached to a source, so sources recorded as
    // using it are stopped and detached first. Id 0 is left out because it also marks a source
    // with nothing attached.
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable && sources_[i].attachedBufferId == info.bufferId && info.bufferId != 0) {
            alGetError();
            alSourceStop(sources_[i].sourceId);
            alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
            if (alGetError() == AL_NO_ERROR) sources_[i].attachedBufferId = 0;
        }
    }
    alGetError();
    alDeleteBuffers(1, &info.bufferId);
    ALenum error = alGetError();
    lastErrorCode_.store(error);
    if (error != AL_NO_ERROR) {
        info.bufferState = kCDBufferFailed;
        return false;
    }
    ALuint name = 0;
    alGenBuffers(1, &name);
    error = alGetError();
    if (error != AL_NO_ERROR) {
        info.bufferId = 0;
        info.bufferState = kCDBufferFailed;
        return false;
    }
    info = CDBufferInfo();
    info.bufferId = name;
    info.bufferState = kCDBufferEmpty;
    return true;
}

// Takes the lock itself, although several callers already hold it. The mutex has to stay recursive
// for that reason.
bool CDSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    return soundId >= 0 && soundId < bufferTotal_.load() && buffers_[soundId].bufferState == kCDBufferLoaded;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (!validateBufferId(soundId)) return -1.0f;
    const CDBufferInfo& info = buffers_[soundId];
    // The factor is one divided by the bytes per sample frame. For 16-bit stereo, 88200 bytes at
    // 44100 Hz give 2 * 0.25 = 0.5 seconds. An unknown format gives 0, while a slot that is not
    // loaded gives -1.
    float factor = 0.0f;
    switch (info.format) {
        case CD_FORMAT_MONO8:
            factor = 1.0f;
            break;
        case CD_FORMAT_MONO16:
            factor = 0.5f;
            break;
        case CD_FORMAT_STEREO8:
            factor = 0.5f;
            break;
        case CD_FORMAT_STEREO16:
            factor = 0.25f;
            break;
        default:
            factor = 0.0f;
            break;
    }
    if (info.frequencyInHertz <= 0) return -1.0f;
    return static_cast<float>(info.sizeInBytes) / static_cast<float>(info.frequencyInHertz) * factor;
}

int CDSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    return validateBufferId(soundId) ? buffers_[soundId].sizeInBytes : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    return validateBufferId(soundId) ? buffers_[soundId].frequencyInHertz : -1;
}

int CDSoundEngine::bufferTotal() { return bufferTotal_.load(); }

// Searches the group in a circle from startIndex and returns a pool index, or -1 when no source
// can be taken. Locked sources are passed over. A playing source may be taken and its sound cut
// off, unless the group is non-interruptible.
int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(sourceGroups_.size())) return -1;
    CDSourceGroup& g = sourceGroups_[sourceGroupId];
    if (g.totalSources <= 0) return -1;
    if (g.startIndex >= g.totalSources || g.startIndex < 0) g.startIndex = 0;
    g.currentIndex = g.startIndex;
    do {
        const int status = g.sourceStatuses[g.currentIndex];
        if ((status & 1) == 0) {
            const int candidate = status >> 1;
            bool skip = false;
            if (g.nonInterruptible) {
                ALint state = AL_STOPPED;
                alGetSourcei(sources_[candidate].sourceId, AL_SOURCE_STATE, &state);
                skip = state == AL_PLAYING;
            }
            if (!skip) {
                // The next search begins after the source just taken, so sounds rotate through the
                // group. With three sources and startIndex 1, if the source at 1 is locked, the
                // one at 2 is returned and startIndex wraps to 0.
                g.startIndex = g.currentIndex + 1;
                if (g.startIndex >= g.totalSources) g.startIndex = 0;
                return candidate;
            }
        }
        if (++g.currentIndex >= g.totalSources) g.currentIndex = 0;
    } while (g.currentIndex != g.startIndex);
    return -1;
}

// Returns the AL source id as a handle for stopSound, pauseSound and resumeSound. Sources are
// reused, so once another sound takes this one, the same id controls that newer sound.
// kCDSoundMuted means that the request was turned down before a source was sought, and
// kCDSoundNoSource that none was available or playback failed to start.
unsigned int CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                      bool loop) {
    if (!enabled_ || !functioning_) return kCDSoundMuted;
    // Held until the end so that another thread cannot unload or move the buffer between the check
    // and the start of playback.
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= bufferTotal_.load() || buffers_[soundId].bufferState != kCDBufferLoaded) {
        return kCDSoundMuted;
    }
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(sourceGroups_.size()) ||
        sourceGroups_[sourceGroupId].switchedOff) {
        return kCDSoundMuted;
    }
    const int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index < 0) return kCDSoundNoSource;
    const ALuint source = sources_[index].sourceId;
    const ALuint buffer = buffers_[soundId].bufferId;
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // OpenAL does not allow the buffer of a playing source to be changed.
    if (state == AL_PLAYING) alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // A pooled source keeps the settings of its previous sound, so each of them is set again here.
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    _setSourceGain(index, gain);
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the property calls, such as a pitch out of range, so that the result below
    // reflects alSourcePlay alone.
    alGetError();
    alSourcePlay(source);
    const ALenum error = alGetError();
    lastErrorCode_.store(error);
    if (error != AL_NO_ERROR) {
        // Lost context (an interruption): the audio manager recovers on this notification.
        if (!alcGetCurrentContext()) CDPostNotification(kCDN_BadAlContext);
        return kCDSoundNoSource;
    }
    sources_[index].attachedBufferId = buffer;
    return source;
}

void CDSoundEngine::stopSound(unsigned int sourceId) {
    if (functioning_) alSourceStop(sourceId);
}

void CDSoundEngine::pauseSound(unsigned int sourceId) {
    if (functioning_) alSourcePause(sourceId);
}

// Acts on paused sources only. alSourcePlay would restart a playing source from the beginning and
// bring a stopped one back to life.
void CDSoundEngine::resumeSound(unsigned int sourceId) {
    if (!functioning_) return;
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(sourceId);
}

void CDSoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable) alSourceStop(sources_[i].sourceId);
    }
    alGetError();
}

void CDSoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable) alSourcePause(sources_[i].sourceId);
    }
    alGetError();
}

void CDSoundEngine::resumeAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].usable) resumeSound(sources_[i].sourceId);
    }
    alGetError();
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(sourceGroups_.size())) return;
    // The shift drops the lock bit, so sources held by sound-source objects are stopped as well.
    for (int status : sourceGroups_[sourceGroupId].sourceStatuses) {
        alSourceStop(sources_[status >> 1].sourceId);
    }
    alGetError();
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(sourceGroups_.size())) return;
    sourceGroups_[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(sourceGroups_.size())) return;
    sourceGroups_[sourceGroupId].switchedOff = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(sourceGroups_.size())) return false;
    return sourceGroups_[sourceGroupId].switchedOff;
}

// While muted, this reports the gain that will return on unmuting, not the silence being heard.
float CDSoundEngine::masterGain() { return mute_ ? preMuteGain_ : masterGain_; }

void CDSoundEngine::setMasterGain(float gain) {
    gain = saneGain(gain);
    // A change made while muted is kept for later and stays inaudible. Setting 0.5 during mute
    // makes setMute(false) restore 0.5.
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    masterGain_ = gain;
    for (int i = 0; i < sourceTotal_; ++i) _applySourceGain(i);
    alGetError();
}

void CDSoundEngine::setMute(bool mute) {
    // A repeated mute must stop here, or it would overwrite a gain set during the mute with the
    // older masterGain_.
    if (mute == mute_) return;
    if (mute) {
        preMuteGain_ = masterGain_;
    } else {
        masterGain_ = preMuteGain_;
    }
    mute_ = mute;
    for (int i = 0; i < sourceTotal_; ++i) _applySourceGain(i);
    alGetError();
}

float CDSoundEngine::_sourceGain(int sourceIndex) const {
    return sourceIndex >= 0 && sourceIndex < sourceTotal_ ? sources_[sourceIndex].gain : 0.0f;
}

void CDSoundEngine::_setSourceGain(int sourceIndex, float gain) {
    if (sourceIndex < 0 || sourceIndex >= sourceTotal_) return;
    sources_[sourceIndex].gain = saneGain(gain);
    _applySourceGain(sourceIndex);
}

// The one place where a source's gain is sent to OpenAL during playback. Its own gain stays in the
// table and is scaled on the way out: 0.5 under a master gain of 0.4 plays at 0.2. Muting sends 0
// without losing either value.
void CDSoundEngine::_applySourceGain(int sourceIndex) {
    const CDSourceInfo& info = sources_[sourceIndex];
    if (!info.usable) return;
    alSourcef(info.sourceId, AL_GAIN, mute_ ? 0.0f : info.gain * masterGain_);
}

void CDSoundEngine::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) stopAllSounds();
}

// Finds out whether the gain can be read back from a source. Writing 0 before 0.7 makes sure that
// the value read was really updated. It uses source 0, so init calls it only when the pool has at
// least one source.
void CDSoundEngine::_testGetGain() {
    const ALuint source = sources_[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat readBack = 0.0f;
    alGetSourcef(source, AL_GAIN, &readBack);
    getGainWorks_ = readBack == 0.7f;
    alGetError();
}

// Takes a source out of the group's rotation for as long as the returned object holds it. The
// object is autoreleased, so a caller that wants to keep it must retain it. Returns null when the
// group has no source to give or the sound is not loaded.
CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    const int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index < 0) return nullptr;
    CDSoundSource* soundSource = new CDSoundSource();
    soundSource->init(sources_[index].sourceId, index, this);
    // Locked before the attach, so the release on failure has a lock to undo.
    _lockSource(index, true);
    if (!_soundSourceAttachToBuffer(soundSource, soundId)) {
        soundSource->release();  // unlocks the source again
        return nullptr;
    }
    soundSource->setPitch(1.0f);
    soundSource->setPan(0.0f);
    soundSource->setGain(1.0f);
    soundSource->setLooping(false);
    soundSource->autorelease();
    return soundSource;
}

// Sets or clears bit 0 of the source's status: source 5 is 10 when free and 11 when locked. A
// source belongs to at most one group, so the search ends at the first match. Returns false when
// no group contains it.
bool CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (CDSourceGroup& g : sourceGroups_) {
        for (int& status : g.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return true;
            }
        }
    }
    return false;
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (!soundSource || !validateBufferId(soundId)) return false;
    const int index = soundSource->_sourceIndex();
    if (index < 0 || index >= sourceTotal_) return false;
    const ALuint source = sources_[index].sourceId;
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers_[soundId].bufferId));
    const ALenum error = alGetError();
    soundSource->_setLastError(error);
    if (error != AL_NO_ERROR) return false;
    // Recorded so that unloadBuffer can find this source and detach it before deleting the buffer.
    sources_[index].attachedBufferId = buffers_[soundId].bufferId;
    soundSource->_setSoundId(soundId);
    return true;
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    if (soundSource) _lockSource(soundSource->_sourceIndex(), false);
}

unsigned int CDSoundEngine::_sourceIdForIndex(int sourceIndex) const {
    return sourceIndex >= 0 && sourceIndex < sourceTotal_ ? sources_[sourceIndex].sourceId : 0;
}

CDSoundEngine::~CDSoundEngine() {
    if (context_) {
        // The AL calls below act on the current context, so this engine's own must be current
        // before anything is deleted.
        const bool current = alcGetCurrentContext() == context_;
        if (!current) alcMakeContextCurrent(context_);
        stopAllSounds();
        sourceGroups_.clear();
        for (int i = 0; i < sourceTotal_; ++i) {
            if (!sources_[i].usable) continue;
            // Sources go before buffers, because a buffer still attached to a source cannot be
            // deleted.
            alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &sources_[i].sourceId);
        }
        for (CDBufferInfo& info : buffers_) {
            if (info.bufferId != 0) alDeleteBuffers(1, &info.bufferId);
        }
        alGetError();
        alcMakeContextCurrent(nullptr);
    }
    // The device and context close with their last holder: music may still be playing.
    output_.reset();
}

// Buffer manager

bool CDBufferManager::initWithEngine(CDSoundEngine* engine) {
    soundEngine_ = engine;
    loadedBuffers_.reserve(64);
    nextBufferId_ = 0;
    return engine != nullptr;
}

// Looks the path up exactly as given, so two spellings of the same file take two slots. A new file
// gets the most recently freed id, or the next unused one if none is free.
int CDBufferManager::bufferForFile(const char* filePath, bool create) {
    if (!filePath) return -1;
    auto found = loadedBuffers_.find(std::string_view(filePath));
    if (found != loadedBuffers_.end()) return found->second;
    if (!create || !soundEngine_) return -1;
    int soundId = 0;
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        soundId = nextBufferId_++;
    }
    if (!soundEngine_->loadBuffer(soundId, filePath)) {
        // The id goes back for reuse, so failed loads do not use up the table.
        freedBuffers_.push_back(soundId);
        return -1;
    }
    // The map key is a view of the stored string, so the string must be in paths_ first. A list
    // keeps its elements at fixed addresses as it grows, which keeps earlier keys valid.
    paths_.emplace_back(filePath);
    loadedBuffers_.emplace(std::string_view(paths_.back()), soundId);
    return soundId;
}

void CDBufferManager::releaseBufferForFile(const char* filePath) {
    if (!filePath) return;
    auto found = loadedBuffers_.find(std::string_view(filePath));
    if (found == loadedBuffers_.end()) return;
    const int soundId = found->second;
    soundEngine_->unloadBuffer(soundId);
    // The map entry is erased before the string in paths_, because its key points into that
    // string.
    loadedBuffers_.erase(found);
    for (auto it = paths_.begin(); it != paths_.end(); ++it) {
        if (*it == filePath) {
            paths_.erase(it);
            break;
        }
    }
    freedBuffers_.push_back(soundId);
}

// Utilities

namespace {

std::mutex s_rootMutex;
std::string s_resourceRoot;
bool s_resourceRootSet = false;

}  // namespace

// Null clears the setting, and the next resourceRoot call asks the engine's file utilities again.
// An empty string counts as set.
void CDUtilities::setResourceRoot(const char* directory) {
    std::lock_guard<std::mutex> lock(s_rootMutex);
    s_resourceRoot = directory ? directory : "";
    s_resourceRootSet = directory != nullptr;
}

// Looks the folder up on first use and keeps it. It returns a copy, so the caller's string is
// unaffected by a later setResourceRoot.
std::string CDUtilities::resourceRoot() {
    std::lock_guard<std::mutex> lock(s_rootMutex);
    if (!s_resourceRootSet) {
        s_resourceRoot = engine::CCFileUtilsLinux::getResourceRoot();
        s_resourceRootSet = true;
    }
    return s_resourceRoot;
}

std::string CDUtilities::fullPathFromRelativePath(const char* relativePath) {
    if (!relativePath) return std::string();
    if (relativePath[0] == '/') return relativePath;
    if (relativePath[0] != '\0') {
        std::string root = resourceRoot();
        // The separator is added only where needed: a root of "data" or "data/" with "hit.wav"
        // gives "data/hit.wav". An empty root stays empty, so the path remains relative to the
        // working directory.
        if (!root.empty() && root.back() != '/') root += '/';
        std::string candidate = root + relativePath;
        struct stat st;
        // Only a regular file counts as found. A folder of that name falls through and the path is
        // returned as given.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    }
    return relativePath;
}

}  // namespace audio
