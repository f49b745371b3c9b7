#pragma once
// Decoding sound files into 16-bit or 8-bit PCM for OpenAL buffers (effects), and a streaming
// decoder for long audio (music). WAV goes through libsndfile as raw linear PCM; every other
// file through the "extended" path that always produces 16-bit samples: libmpg123 for MPEG
// audio, libsndfile for the rest.

#include <cstdint>
#include <memory>

namespace audio {

// Each returns PCM from malloc (the caller frees it) or null; out values are set on success.
void* CDGetOpenALAudioData(const char* path, int* outSize, int* outFormat, int* outFrequency);
void* CDloadWaveAudioData(const char* path, int* outSize, int* outFormat, int* outFrequency);
void* CDloadCafAudioData(const char* path, int* outSize, int* outFormat, int* outFrequency);

// Opens a regular file for reading; -1 for anything else. The size is the file's length.
int CDOpenRegularFile(const char* path, int64_t* outSize);

// Decodes a file a piece at a time into interleaved native-endian 16-bit samples.
class CDStreamDecoder {
public:
    virtual ~CDStreamDecoder() = default;
    // Null when the file cannot be opened or has more than two channels.
    static std::unique_ptr<CDStreamDecoder> open(const char* path);

    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    // Length in frames, possibly estimated; 0 when unknown.
    virtual int64_t lengthInFrames() const = 0;
    // Fills up to `frames` frames; returns the frames written, 0 at the end, -1 on an error.
    virtual int64_t read(int16_t* out, int64_t frames) = 0;
    virtual bool seek(int64_t frame) = 0;
};

}  // namespace audio
