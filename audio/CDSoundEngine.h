#pragma once
// The effects engine: sources on the shared OpenAL output, a growable table of PCM buffers, a fixed
// pool of at most 32 sources, and source groups that decide which source the next sound takes.

#include <AL/alc.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/CDAudioInterruptTarget.h"
#include "audio/CDConfig.h"

namespace engine {
class CCArray;
}

namespace audio {

class CDSoundSource;
class CDBufferLoadRequest;
class CDAudioOutput;

enum CDBufferState { kCDBufferEmpty = 0, kCDBufferLoaded = 1, kCDBufferFailed = 2 };

struct CDBufferInfo {
    unsigned int bufferId = 0;
    int bufferState = kCDBufferEmpty;
    int format = 0;
    int sizeInBytes = 0;
    int frequencyInHertz = 0;
};

struct CDSourceInfo {
    bool usable = false;
    unsigned int sourceId = 0;
    unsigned int attachedBufferId = 0;
    float gain = 1.0f;  // the sound's own; the source plays it times the master gain
};

struct CDSourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool switchedOff = false;
    bool nonInterruptible = false;
    std::vector<int> sourceStatuses;  // source index << 1, bit 0 set while locked
};

class CDSoundEngine : public CDAudioInterruptTarget {
public:
    CDSoundEngine();
    ~CDSoundEngine() override;

    // Always leaves a usable object; `functioning` tells whether sound can play.
    bool init();

    // Class-wide, before the engine is made: the mixer's output rate (44100 Hz by default)
    // and the most sources the pool takes (32 at most).
    static void setMixerSampleRate(float rate);
    static float mixerSampleRate();
    static int mixerRateAttribute();  // the rate as the context's frequency attribute
    static void setSourcePoolLimit(int limit);

    bool loadBuffer(int soundId, const char* filePath);
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    int bufferSizeInBytes(int soundId);
    int bufferFrequencyInHertz(int soundId);
    int bufferTotal();

    unsigned int playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(unsigned int sourceId);
    void pauseSound(unsigned int sourceId);
    void resumeSound(unsigned int sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    void stopSourceGroup(int sourceGroupId);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // YES switches the group off (and stops it); NO switches it back on.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId);
    // Replaces the groups; a definition with no groups, a negative count or more sources than
    // the pool holds is refused and the old groups stay.
    bool defineSourceGroups(const int* counts, int total);
    bool defineSourceGroups(const std::vector<int>& counts);
    // An array of boxed numbers; anything else counts 0.
    bool defineSourceGroups(engine::CCArray* counts);

    // The master gain scales every effect's own gain (not the listener's: the music plays in
    // the same context and keeps its own volume).
    float masterGain();
    void setMasterGain(float gain);  // NaN is 0
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);
    bool _lockSource(int sourceIndex, bool lock);
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(CDSoundSource* soundSource);
    unsigned int _sourceIdForIndex(int sourceIndex) const;
    float _sourceGain(int sourceIndex) const;
    void _setSourceGain(int sourceIndex, float gain);

    void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest*>& loadRequests);
    void loadBuffersAsynchronously(engine::CCArray* loadRequests);  // of CDBufferLoadRequest
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }

    int lastErrorCode() const { return lastErrorCode_.load(); }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }
    int sourceTotal() const { return sourceTotal_; }
    unsigned int sourceGroupTotal() const { return static_cast<unsigned int>(sourceGroups_.size()); }
    ALCcontext* openALContext() const { return context_; }

private:
    bool _initOpenAL();
    void _generateBuffers(int startIndex, int endIndex);
    void _generateSources();
    bool _setUpSourceGroups(const int* counts, int total);
    bool _resizeBuffers(int increment);
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _testGetGain();
    void _applySourceGain(int sourceIndex);

    std::recursive_mutex mutexBufferLoad_;  // guards the buffer table
    std::mutex mutexAsynchLoad_;
    std::vector<CDBufferInfo> buffers_;
    std::atomic<int> bufferTotal_{0};
    CDSourceInfo sources_[CD_SOURCE_LIMIT];
    int sourceTotal_ = 0;
    std::vector<CDSourceGroup> sourceGroups_;
    std::shared_ptr<CDAudioOutput> output_;  // shared with the music players
    ALCcontext* context_ = nullptr;
    float masterGain_ = 1.0f;
    float preMuteGain_ = 1.0f;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int> lastErrorCode_{0};
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
};

// Maps file paths to buffer ids so that each file is decoded once; freed ids are reused.
class CDBufferManager : public engine::CCObject {
public:
    CDBufferManager() = default;
    bool initWithEngine(CDSoundEngine* engine);

    // The id of the file's buffer; -1 when it is not loaded and `create` is false, or when
    // loading fails. Looking up a loaded file allocates nothing.
    int bufferForFile(const char* filePath, bool create);
    void releaseBufferForFile(const char* filePath);

private:
    CDSoundEngine* soundEngine_ = nullptr;  // not retained
    std::list<std::string> paths_;          // keys of loadedBuffers_ live here
    std::unordered_map<std::string_view, int> loadedBuffers_;
    std::vector<int> freedBuffers_;
    int nextBufferId_ = 0;
};

class CDUtilities {
public:
    // Absolute paths are returned unchanged; a relative one is looked up under the resource
    // folder and returned unchanged when it is not there.
    static std::string fullPathFromRelativePath(const char* relativePath);
    // The resource folder: the engine's (CCFileUtilsLinux::getResourceRoot) unless set.
    static void setResourceRoot(const char* directory);
    static std::string resourceRoot();
};

}  // namespace audio
