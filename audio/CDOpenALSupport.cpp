/*
 * Turns sound files into PCM, either whole in one malloc block or piece by piece through a decoder
 * object. The entry points open the file themselves, pick libsndfile or libmpg123 by extension,
 * and outside the WAV path fall back to libmpg123 when libsndfile does not recognise the contents.
 * Helpers that fail add text to a per-thread reason string; the entry that gives up logs it once
 * and empties it. Descriptors are opened here and lent to the libraries, so a library handle has
 * to be closed before the descriptor under it.
 */
#include "audio/CDOpenALSupport.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "audio/CDConfig.h"
#include "engine/platform/CCCommon.h"

namespace audio {

namespace {

// Why the current decode failed, in the libraries' own words where they give some. Set by
// the helpers, logged once by the public entry that gives up.
thread_local std::string t_reason;

// Reasons pile up instead of replacing each other, so a file refused by both libraries is logged
// with both messages, joined by "; ".
void noteReason(const std::string& reason) {
    if (t_reason.empty()) {
        t_reason = reason;
    } else {
        t_reason += "; " + reason;
    }
}

// Returning nullptr_t lets a caller log and fail in one statement, whether it returns a raw
// pointer or a unique_ptr. The reason is emptied after logging so it cannot leak into the next
// failure on this thread.
std::nullptr_t logFailure(const char* where, const char* path) {
    engine::CCLog("%s(): %s: %s", where, path ? path : "",
                  t_reason.empty() ? "cannot decode the file" : t_reason.c_str());
    t_reason.clear();
    return nullptr;
}

// Compares without regard to case, and path must not be null.
bool hasExtension(const char* path, const char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    // A dot before the last slash belongs to a directory: "pack.v2/intro" has no extension.
    if (!dot || (slash && dot < slash)) return false;
    return strcasecmp(dot + 1, ext) == 0;
}

bool isMpegAudioPath(const char* path) {
    return hasExtension(path, "mp3") || hasExtension(path, "mp2") || hasExtension(path, "mp1");
}

// Decoding may start on several threads at once; call_once makes the others wait until the library
// is initialised.
void initMpg123Once() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// A reader whose output is fixed to signed 16-bit at the stream's own rate and channels.
mpg123_handle* openMpg123(int fd, long* rate, int* channels) {
    // The descriptor stays the caller's on success and on failure: closing the mpg123 handle does
    // not close a descriptor passed to mpg123_open_fd.
    initMpg123Once();
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        noteReason(std::string("libmpg123: ") + mpg123_plain_strerror(err));
        return nullptr;
    }
    // Gapless decoding drops the silence that encoders pad around the audio, which would otherwise
    // be heard in loops.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // A new handle accepts many output formats. Clearing them and then allowing just signed 16-bit
    // at each rate the library knows keeps the stream's own rate and rules out float or 8-bit
    // output.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    int encoding = 0;
    // mpg123_getformat reads ahead to the first frame, so data that is not MPEG audio is normally
    // caught here, before any decoding. The error text lives in the handle and must be read before
    // the handle is deleted.
    if (mpg123_open_fd(h, fd) != MPG123_OK || mpg123_getformat(h, rate, channels, &encoding) != MPG123_OK) {
        noteReason(std::string("libmpg123: ") + mpg123_strerror(h));
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    if (encoding != MPG123_ENC_SIGNED_16 || *channels < 1 || *channels > 2 || *rate <= 0) {
        noteReason("MPEG audio of an unsupported layout (" + std::to_string(*channels) + " channels)");
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    // Lock the format: a stream that changes it half way is refused rather than garbled.
    mpg123_format_none(h);
    mpg123_format(h, *rate, *channels, MPG123_ENC_SIGNED_16);
    return h;
}

// Decodes all of an MPEG stream; the memory grows with what was decoded, never with a header.
void* loadMpegAudioData(int fd, int* outSize, int* outFormat, int* outFrequency) {
    // Out values are written only once the whole decode has succeeded. The descriptor is left open
    // for the caller to close.
    long rate = 0;
    int channels = 0;
    mpg123_handle* h = openMpg123(fd, &rate, &channels);
    if (!h) return nullptr;
    std::vector<unsigned char> pcm;
    unsigned char chunk[16384];
    bool ok = true;
    for (;;) {
        size_t done = 0;
        int rc = mpg123_read(h, chunk, sizeof chunk, &done);
        // A read can deliver bytes together with a final or failing status, so the bytes are taken
        // before rc is examined.
        if (done > 0) {
            // The size is reported through an int, so decoding stops before the total would pass
            // INT_MAX.
            if (pcm.size() + done > static_cast<size_t>(INT_MAX)) {
                ok = false;
                break;
            }
            pcm.insert(pcm.end(), chunk, chunk + done);
        }
        if (rc == MPG123_DONE) break;
        // Any other status ends the load, including a report of a new format in mid-stream; the
        // samples gathered so far are dropped.
        if (rc != MPG123_OK) {
            noteReason(std::string("libmpg123: ") + mpg123_strerror(h));
            ok = false;
            break;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    // Keeps whole frames only: a stereo frame is 4 bytes, so 10 decoded bytes would be cut to 10 /
    // 4 * 4 = 8.
    const size_t frameBytes = 2u * static_cast<size_t>(channels);
    const size_t bytes = pcm.size() / frameBytes * frameBytes;
    if (ok && bytes == 0) noteReason("no audio in the file");
    if (!ok || bytes == 0) return nullptr;
    // The vector frees its own storage on return, and the caller releases the result with free,
    // hence the copy into malloc memory.
    void* data = std::malloc(bytes);
    if (!data) return nullptr;
    std::memcpy(data, pcm.data(), bytes);
    *outSize = static_cast<int>(bytes);
    *outFormat = channels == 1 ? CD_FORMAT_MONO16 : CD_FORMAT_STEREO16;
    *outFrequency = static_cast<int>(rate);
    return data;
}

// Any other format libsndfile reads, converted to 16-bit. The frame count of the header only
// caps the reading; memory grows with the frames actually decoded.
void* loadSndfileAudioData(SNDFILE* sf, const SF_INFO& info, int* outSize, int* outFormat,
                           int* outFrequency) {
    // Must come before the division below: a channel count of zero would make frameBytes zero.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
        noteReason("unsupported layout (" + std::to_string(info.channels) + " channels, " +
                   std::to_string(info.frames) + " frames)");
        return nullptr;
    }
    const int64_t frameBytes = 2 * static_cast<int64_t>(info.channels);
    // Dividing the limit avoids overflowing the product. For stereo, 2147483647 / 4 allows
    // 536870911 frames.
    if (info.frames > INT_MAX / frameBytes) {
        noteReason("too long");
        return nullptr;
    }
    std::vector<int16_t> pcm;
    int16_t chunk[8192];
    // The chunk is counted in samples but read in frames: 8192 frames of mono, 4096 of stereo.
    const sf_count_t chunkFrames = static_cast<sf_count_t>(8192 / info.channels);
    int64_t remaining = info.frames;
    while (remaining > 0) {
        sf_count_t want = remaining < chunkFrames ? remaining : chunkFrames;
        sf_count_t got = sf_readf_short(sf, chunk, want);
        if (got <= 0) break;
        // got counts frames, so it is multiplied by the channels to find the end of the samples.
        pcm.insert(pcm.end(), chunk, chunk + got * info.channels);
        remaining -= got;
    }
    // Fewer frames than the header promised means a truncated or damaged file, and the load is
    // refused rather than returned short.
    if (remaining > 0) {
        noteReason(std::string("file ends early: libsndfile: ") + sf_strerror(sf));
        return nullptr;
    }
    const size_t bytes = pcm.size() * sizeof(int16_t);
    void* data = std::malloc(bytes);
    if (!data) return nullptr;
    std::memcpy(data, pcm.data(), bytes);
    *outSize = static_cast<int>(bytes);
    *outFormat = info.channels == 1 ? CD_FORMAT_MONO16 : CD_FORMAT_STEREO16;
    *outFrequency = info.samplerate;
    return data;
}

// pread leaves the file position alone, so the library opened next on this descriptor still starts
// at the header. A file shorter than four bytes does not match.
bool startsWith(int fd, const char* magic) {
    char head[4] = {};
    return pread(fd, head, 4, 0) == 4 && std::memcmp(head, magic, 4) == 0;
}

}  // namespace

// The caller owns the returned descriptor and must close it. outSize may be null and is left
// untouched on failure. Failures are noted but not logged here, which is left to the calling
// entry.
int CDOpenRegularFile(const char* path, int64_t* outSize) {
    if (!path || !*path) {
        noteReason("no file name");
        return -1;
    }
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        noteReason(std::strerror(errno));
        return -1;
    }
    // Opening a directory read-only succeeds, so the kind has to be checked. Asking the descriptor
    // rather than the path guarantees that the file checked is the one opened.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        noteReason("not a regular file");
        ::close(fd);
        return -1;
    }
    if (outSize) *outSize = static_cast<int64_t>(st.st_size);
    return fd;
}

// Null arguments return null without a log line. The choice rests on the extension alone: "wav" in
// any case takes the WAV path, and a WAV file under another name takes the extended path and comes
// out as 16-bit.
void* CDGetOpenALAudioData(const char* path, int* outSize, int* outFormat, int* outFrequency) {
    if (!path || !outSize || !outFormat || !outFrequency) return nullptr;
    if (hasExtension(path, "wav")) return CDloadWaveAudioData(path, outSize, outFormat, outFrequency);
    return CDloadCafAudioData(path, outSize, outFormat, outFrequency);
}

// Keeps 8-bit files as 8-bit and has no fallback to another library. Out values are set only when
// data is returned.
void* CDloadWaveAudioData(const char* path, int* outSize, int* outFormat, int* outFrequency) {
    const char* where = "CDloadWaveAudioData";
    t_reason.clear();
    int64_t fileSize = 0;
    int fd = CDOpenRegularFile(path, &fileSize);
    if (fd < 0) return logFailure(where, path);
    // libsndfile reads RIFX; the buffers want little-endian data, as the header says.
    if (startsWith(fd, "RIFX")) {
        ::close(fd);
        noteReason("big-endian (RIFX) WAV");
        return logFailure(where, path);
    }
    // libsndfile expects the format field to be zero when it opens a file for reading.
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    // SF_FALSE keeps the descriptor ours: sf_close will not close it, so both are closed below.
    SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!sf) {
        // With no handle to ask, a null argument fetches the error of the last failed open.
        noteReason(std::string("libsndfile: ") + sf_strerror(nullptr));
        ::close(fd);
        return logFailure(where, path);
    }
    void* data = nullptr;
    // A loop that runs once, so each refusal can break out to the shared cleanup below with data
    // still null.
    do {
        const int major = info.format & SF_FORMAT_TYPEMASK;
        const int sub = info.format & SF_FORMAT_SUBMASK;
        const int endian = info.format & SF_FORMAT_ENDMASK;
        int bytesPerSample = 0;
        if (sub == SF_FORMAT_PCM_16)
            bytesPerSample = 2;
        else if (sub == SF_FORMAT_PCM_U8)
            bytesPerSample = 1;
        if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || endian == SF_ENDIAN_BIG ||
            bytesPerSample == 0) {
            noteReason("not 8- or 16-bit little-endian PCM WAV");
            break;
        }
        if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
            noteReason("unsupported layout (" + std::to_string(info.channels) + " channels, " +
                       std::to_string(info.frames) + " frames)");
            break;
        }
        // The frame count comes from the header: whole frames, and never more bytes than the
        // file holds, in 64-bit arithmetic.
        const int64_t frameBytes = static_cast<int64_t>(bytesPerSample) * info.channels;
        // Bounds the allocation whatever the header claims: a 1000-byte file of 16-bit stereo
        // cannot hold more than 1000 / 4 = 250 frames.
        const int64_t maxFrames = fileSize / frameBytes;
        int64_t frames = info.frames;
        if (frames > maxFrames) frames = maxFrames;
        if (frames <= 0 || frames > INT_MAX / frameBytes) {
            noteReason(frames <= 0 ? "no audio in the file" : "too long");
            break;
        }
        const int64_t bytes = frames * frameBytes;
        data = std::calloc(static_cast<size_t>(bytes), 1);
        if (!data) {
            noteReason("out of memory");
            break;
        }
        sf_count_t got = 0;
        // 16-bit samples are read as shorts, in the machine's byte order. 8-bit samples are read
        // raw, because a short read would widen them and OpenAL's 8-bit formats take the same
        // unsigned bytes that WAV stores.
        if (bytesPerSample == 2) {
            got = sf_readf_short(sf, static_cast<short*>(data), frames);
        } else {
            got = sf_read_raw(sf, data, bytes) / frameBytes;
        }
        if (got != frames) {  // short read
            noteReason(std::string("file ends early: libsndfile: ") + sf_strerror(sf));
            std::free(data);
            data = nullptr;
            break;
        }
        *outSize = static_cast<int>(bytes);
        *outFrequency = info.samplerate;
        if (bytesPerSample == 2) {
            *outFormat = info.channels == 1 ? CD_FORMAT_MONO16 : CD_FORMAT_STEREO16;
        } else {
            *outFormat = info.channels == 1 ? CD_FORMAT_MONO8 : CD_FORMAT_STEREO8;
        }
    } while (false);
    // The library handle goes first, while its descriptor is still open.
    sf_close(sf);
    ::close(fd);
    return data ? data : logFailure(where, path);
}

// Output is 16-bit whichever library decodes the file. Names with an MPEG extension go straight to
// libmpg123; others try libsndfile first.
void* CDloadCafAudioData(const char* path, int* outSize, int* outFormat, int* outFrequency) {
    const char* where = "CDloadCafAudioData";
    t_reason.clear();
    int fd = CDOpenRegularFile(path, nullptr);
    if (fd < 0) return logFailure(where, path);
    if (isMpegAudioPath(path)) {
        void* data = loadMpegAudioData(fd, outSize, outFormat, outFrequency);
        ::close(fd);
        return data ? data : logFailure(where, path);
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    void* data = nullptr;
    if (sf) {
        data = loadSndfileAudioData(sf, info, outSize, outFormat, outFrequency);
        sf_close(sf);
    } else {
        noteReason(std::string("libsndfile: ") + sf_strerror(nullptr));
        // The failed open has moved the file position, so the second library needs a rewind to see
        // the start of the file.
        if (lseek(fd, 0, SEEK_SET) == 0) {
            // Not a format libsndfile knows: perhaps MPEG audio under another name.
            data = loadMpegAudioData(fd, outSize, outFormat, outFrequency);
        }
    }
    ::close(fd);
    // After a successful fallback the reason still holds libsndfile's complaint, which is no
    // failure of this load.
    if (data) t_reason.clear();
    return data ? data : logFailure(where, path);
}

namespace {

// Takes over the descriptor and an opened handle whose format is already fixed, and releases both
// when destroyed.
class MpegStreamDecoder : public CDStreamDecoder {
public:
    MpegStreamDecoder(int fd, mpg123_handle* h, long rate, int channels)
        : fd_(fd), h_(h), rate_(rate), channels_(channels) {}
    ~MpegStreamDecoder() override {
        mpg123_close(h_);
        mpg123_delete(h_);
        ::close(fd_);
    }
    int channels() const override { return channels_; }
    int sampleRate() const override { return static_cast<int>(rate_); }
    // An error from the library is negative; it is reported as 0, the value for an unknown length.
    int64_t lengthInFrames() const override {
        off_t length = mpg123_length(h_);
        return length > 0 ? static_cast<int64_t>(length) : 0;
    }
    int64_t read(int16_t* out, int64_t frames) override {
        size_t done = 0;
        // libmpg123 counts bytes where this interface counts frames: 1024 stereo frames are 1024 *
        // 2 * 2 = 4096 bytes.
        const size_t bytes = static_cast<size_t>(frames) * 2u * static_cast<size_t>(channels_);
        int rc = mpg123_read(h_, out, bytes, &done);
        // The end of the stream is not an error: the last frames are returned with it, and later
        // reads give 0.
        if (rc != MPG123_OK && rc != MPG123_DONE) return -1;
        return static_cast<int64_t>(done / (2u * static_cast<size_t>(channels_)));
    }
    bool seek(int64_t frame) override { return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    int fd_;
    mpg123_handle* h_;
    long rate_;
    int channels_;
};

// Counterpart for files libsndfile can read. It also owns its descriptor and handle; the library
// already counts in frames, so no conversion is needed.
class SndfileStreamDecoder : public CDStreamDecoder {
public:
    SndfileStreamDecoder(int fd, SNDFILE* sf, const SF_INFO& info) : fd_(fd), sf_(sf), info_(info) {}
    ~SndfileStreamDecoder() override {
        sf_close(sf_);
        ::close(fd_);
    }
    int channels() const override { return info_.channels; }
    int sampleRate() const override { return info_.samplerate; }
    int64_t lengthInFrames() const override { return info_.frames > 0 ? info_.frames : 0; }
    int64_t read(int16_t* out, int64_t frames) override {
        sf_count_t got = sf_readf_short(sf_, out, frames);
        return got < 0 ? -1 : static_cast<int64_t>(got);
    }
    bool seek(int64_t frame) override { return sf_seek(sf_, frame, SEEK_SET) >= 0; }

private:
    int fd_;
    SNDFILE* sf_;
    // Filled when the file was opened; channels, rate and length are answered from it without
    // asking the library again.
    SF_INFO info_;
};

}  // namespace

// On success the decoder owns the descriptor and library handle; each failing path closes what it
// opened before logging.
std::unique_ptr<CDStreamDecoder> CDStreamDecoder::open(const char* path) {
    const char* where = "CDStreamDecoder::open";
    t_reason.clear();
    int fd = CDOpenRegularFile(path, nullptr);
    if (fd < 0) return logFailure(where, path);
    if (!isMpegAudioPath(path)) {
        SF_INFO info;
        std::memset(&info, 0, sizeof info);
        SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
        if (sf) {
            // The frame count is not checked, unlike in the whole-file loaders: a stream reads
            // until the data ends and can report its length as unknown.
            if (info.channels >= 1 && info.channels <= 2 && info.samplerate > 0) {
                return std::make_unique<SndfileStreamDecoder>(fd, sf, info);
            }
            noteReason("unsupported layout (" + std::to_string(info.channels) + " channels)");
            sf_close(sf);
            ::close(fd);
            // A file libsndfile opened but whose layout is refused does not go on to libmpg123;
            // the fallback is for files it could not open.
            return logFailure(where, path);
        }
        noteReason(std::string("libsndfile: ") + sf_strerror(nullptr));
        if (lseek(fd, 0, SEEK_SET) != 0) {
            ::close(fd);
            return logFailure(where, path);
        }
    }
    long rate = 0;
    int channels = 0;
    mpg123_handle* h = openMpg123(fd, &rate, &channels);
    if (!h) {
        ::close(fd);
        return logFailure(where, path);
    }
    // Drops the complaint libsndfile may have left before the fallback succeeded.
    t_reason.clear();
    return std::make_unique<MpegStreamDecoder>(fd, h, rate, channels);
}

}  // namespace audio
