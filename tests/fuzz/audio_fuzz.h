#pragma once
// What the audio engine does with a sound file, for the WAV and MP3 targets: decodes it whole
// for an effect, and streams it for music, reading to the end, seeking back and reading again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/CDOpenALSupport.h"

namespace fuzz {

inline void decodeSoundFile(const char* path) {
    int size = 0;
    int format = 0;
    int frequency = 0;
    if (void* pcm = audio::CDGetOpenALAudioData(path, &size, &format, &frequency)) {
        if (size < 0 || frequency <= 0) {
            std::fprintf(stderr, "decoded %d bytes at %d Hz\n", size, frequency);
            std::abort();
        }
        // Every byte answered is readable.
        volatile unsigned char sum = 0;
        for (int i = 0; i < size; ++i)
            sum = static_cast<unsigned char>(sum + static_cast<unsigned char*>(pcm)[i]);
        std::free(pcm);
    }

    std::unique_ptr<audio::CDStreamDecoder> stream = audio::CDStreamDecoder::open(path);
    if (!stream) return;
    if (stream->channels() < 1 || stream->channels() > 2 || stream->sampleRate() <= 0) {
        std::fprintf(stderr, "stream of %d channels at %d Hz\n", stream->channels(), stream->sampleRate());
        std::abort();
    }
    const int64_t kFrames = 1024;
    std::vector<int16_t> buffer(static_cast<size_t>(kFrames * stream->channels()));
    for (int pass = 0; pass < 2; ++pass) {
        // A damaged file may decode to noise for ever: a sound of the input's size has ended
        // well before this many reads.
        for (int reads = 0; reads < 4096; ++reads) {
            const int64_t got = stream->read(buffer.data(), kFrames);
            if (got > kFrames) {
                std::fprintf(stderr, "read %lld frames into room for %lld\n", static_cast<long long>(got),
                             static_cast<long long>(kFrames));
                std::abort();
            }
            if (got <= 0) break;
        }
        if (!stream->seek(0)) break;
    }
}

}  // namespace fuzz
