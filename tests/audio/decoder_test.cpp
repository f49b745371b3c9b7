/*
 * Decodes fixture files with the one-shot call CDGetOpenALAudioData and with CDStreamDecoder, and
 * checks size, format, rate, sample content and the log text of refusals. The one-shot tests go
 * through decode(), which fills a Decoded that frees the samples at the end of its scope, even
 * when an ASSERT leaves the test early. Files built at run time sit in a TempDir local to the
 * test, so they must not be used after it returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/CDConfig.h"
#include "audio/CDOpenALSupport.h"
#include "audio_test_support.h"

using namespace audio;
using audiotest::fixture;

namespace {

// Owns the decoded samples. The destructor frees them, so a copy would free the same block twice;
// pass it by reference. A refused file leaves data null, which free() accepts.
struct Decoded {
    void* data = nullptr;
    int size = 0, format = 0, freq = 0;
    ~Decoded() { std::free(data); }
};

// Use a fresh Decoded for each call: the pointer is overwritten without freeing what it held.
void decode(const std::string& path, Decoded& out) {
    out.data = CDGetOpenALAudioData(path.c_str(), &out.size, &out.format, &out.freq);
}

// Sign changes of a 16-bit signal, ignoring small values near zero (coding noise): about
// twice its frequency per second.
int zeroCrossings(const int16_t* samples, int count, int stride) {
    // count is in samples, not bytes, so callers pass size / 2. A stride of 1 suits mono; 2 would
    // follow one channel of interleaved stereo.
    int crossings = 0;
    int sign = 0;
    for (int i = 0; i < count; i += stride) {
        // Values within 2000 of zero give 0 and leave the last clear sign in place. So 3000, 500,
        // -3000 counts one change, and 3000, 500, 2500 counts none.
        const int s = samples[i] > 2000 ? 1 : (samples[i] < -2000 ? -1 : 0);
        if (s != 0 && sign != 0 && s != sign) ++crossings;
        if (s != 0) sign = s;
    }
    return crossings;
}

struct Accepted {
    const char* file;
    int format;
    int freq;
    int size;  // exact, or 0 to check only the frame alignment
};

}  // namespace

TEST(Decoder, AcceptedFilesGiveTheirFormatRateAndWholeFrames) {
    // Exact sizes are frames times bytes per frame: 2205 stereo 16-bit frames are 2205 * 4 = 8820
    // bytes.
    const Accepted cases[] = {
        {"tone_mono16.wav", CD_FORMAT_MONO16, 22050, 5512 * 2},
        {"tone_stereo16.wav", CD_FORMAT_STEREO16, 22050, 2205 * 4},
        {"tone_mono8.wav", CD_FORMAT_MONO8, 22050, 2205},
        // Anything but WAV is always 16-bit, whatever the file holds.
        {"tone_24bit.aiff", CD_FORMAT_MONO16, 22050, 0},
        {"tone_mono.mp3", CD_FORMAT_MONO16, 22050, 0},
        {"music_stereo.mp3", CD_FORMAT_STEREO16, 22050, 0},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded d;
        decode(fixture(c.file), d);
        // A failed ASSERT ends the whole test, not just this round; the checks below need a
        // decoded buffer.
        ASSERT_NE(d.data, nullptr);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.freq, c.freq);
        if (c.size) {
            EXPECT_EQ(d.size, c.size);
        }
        const int frameBytes = (c.format == CD_FORMAT_STEREO16) ? 4 : (c.format == CD_FORMAT_MONO16 ? 2 : 1);
        EXPECT_GT(d.size, 0);
        EXPECT_EQ(d.size % frameBytes, 0);
    }
}

TEST(Decoder, SamplesHoldTheTone) {
    Decoded wav;
    decode(fixture("tone_mono16.wav"), wav);
    ASSERT_NE(wav.data, nullptr);
    // 440 Hz for 0.25 s: about 220 sign changes.
    EXPECT_NEAR(zeroCrossings(static_cast<int16_t*>(wav.data), wav.size / 2, 1), 220, 4);

    Decoded mp3;
    decode(fixture("tone_mono.mp3"), mp3);
    ASSERT_NE(mp3.data, nullptr);
    // Two bytes per mono sample, so half a second is 22050 bytes. Dividing the crossings by the
    // measured length keeps the expected 2 * 440 = 880 per second independent of small differences
    // in length.
    const double seconds = mp3.size / 2.0 / 22050.0;
    EXPECT_NEAR(seconds, 0.5, 0.03);  // the encoder's padding is trimmed
    EXPECT_NEAR(zeroCrossings(static_cast<int16_t*>(mp3.data), mp3.size / 2, 1) / seconds, 880, 30);

    Decoded eight;
    decode(fixture("tone_mono8.wav"), eight);
    ASSERT_NE(eight.data, nullptr);
    // 8-bit WAV data stays unsigned, centred on 128, as the OpenAL 8-bit formats want.
    long sum = 0;
    const unsigned char* bytes = static_cast<unsigned char*>(eight.data);
    for (int i = 0; i < eight.size; ++i) sum += bytes[i];
    // A tone swings equally to both sides of its centre, so the mean byte shows where that centre
    // lies.
    EXPECT_NEAR(static_cast<double>(sum) / eight.size, 128.0, 3.0);
}

TEST(Decoder, RefusedFilesGiveNull) {
    audiotest::TempDir dir;
    const std::string folderNamedWav = dir.file("folder.wav");
    ASSERT_EQ(mkdir(folderNamedWav.c_str(), 0700), 0);
    const std::string empty = dir.file("empty.wav");
    fclose(fopen(empty.c_str(), "w"));
    // Each refusal is one log line naming the file and why, in the libraries' words.
    const struct {
        std::string path;
        // What the log line must start with after "Engine: ", %s being the path. An empty reason
        // means the file need not be refused and skips the checks.
        const char* reason;
    } refused[] = {
        {fixture("tone_24bit.wav"), "CDloadWaveAudioData(): %s: not 8- or 16-bit little-endian PCM WAV"},
        {fixture("tone_3ch.wav"), "CDloadWaveAudioData(): %s: unsupported layout (3 channels"},
        {fixture("tone_rifx.wav"), "CDloadWaveAudioData(): %s: big-endian (RIFX) WAV"},
        {fixture("not_audio.wav"), "CDloadWaveAudioData(): %s: libsndfile: "},
        {fixture("truncated.wav"), ""},  // read as far as it goes
        {fixture("not_audio.mp3"), "CDloadCafAudioData(): %s: libmpg123: "},
        {fixture("cut_vorbis.ogg"), "CDloadCafAudioData(): %s: "},  // cut inside its setup header
        {fixture("missing.wav"), "CDloadWaveAudioData(): %s: No such file or directory"},
        {folderNamedWav, "CDloadWaveAudioData(): %s: not a regular file"},
        {empty, "CDloadWaveAudioData(): %s: libsndfile: "},
        {"", "CDloadCafAudioData(): %s: no file name"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        Decoded d;
        testing::internal::CaptureStdout();
        decode(c.path, d);
        // Ends the capture, so it has to come before the continue below; the next round starts a
        // new one.
        const std::string log = testing::internal::GetCapturedStdout();
        if (!*c.reason) continue;
        EXPECT_EQ(d.data, nullptr);
        std::string expected = c.reason;
        expected.replace(expected.find("%s"), 2, c.path);
        // rfind with position 0 can match only at the start, so text that follows the expected
        // part is free to vary.
        EXPECT_EQ(log.rfind("Engine: " + expected, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // Called directly because decode() takes a std::string, which cannot be built from a null
    // pointer.
    int size = 0, format = 0, freq = 0;
    EXPECT_EQ(CDGetOpenALAudioData(nullptr, &size, &format, &freq), nullptr);
}

TEST(Decoder, HeaderPromisingMoreThanTheFileIsBoundByTheFile) {
    // The header says 11024 bytes of samples; the file ends after 4957 of them, mid-frame.
    Decoded d;
    decode(fixture("truncated.wav"), d);
    ASSERT_NE(d.data, nullptr);
    // 4957 / 2 leaves 2478 whole frames, or 4956 bytes; the odd byte is dropped.
    EXPECT_EQ(d.size, 4956);
    EXPECT_EQ(d.format, CD_FORMAT_MONO16);

    // A data chunk whose size field is near 4 GiB must not be trusted for the allocation.
    audiotest::TempDir dir;
    FILE* in = fopen(fixture("tone_mono16.wav").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // A 44-byte header plus 5512 samples of 2 bytes: 44 + 11024 = 11068.
    std::vector<unsigned char> bytes(11068);
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), in), bytes.size());
    fclose(in);
    ASSERT_EQ(std::memcmp(&bytes[36], "data", 4), 0);
    // Bytes 40 to 43 hold the chunk size, low byte first; all 0xFF gives 4294967295.
    bytes[40] = bytes[41] = bytes[42] = 0xFF;
    bytes[43] = 0xFF;
    const std::string huge = dir.file("huge.wav");
    FILE* out = fopen(huge.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    Decoded h;
    decode(huge, h);
    // Refusing the file is accepted too; if samples come back, they may not exceed the 11024 bytes
    // present.
    if (h.data) {
        EXPECT_LE(h.size, 11068 - 44);
    }
}

TEST(StreamDecoder, ReadsPieceByPieceAndSeeksBack) {
    auto decoder = CDStreamDecoder::open(fixture("music_stereo.mp3").c_str());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_EQ(decoder->sampleRate(), 22050);
    std::vector<int16_t> first(1024 * 2), again(1024 * 2), chunk(1024 * 2);
    ASSERT_EQ(decoder->read(first.data(), 1024), 1024);
    int64_t total = 1024;
    // read() counts frames, not samples, so each 1024-frame piece needs room for 2048 values. The
    // total starts at 1024 for the piece read above.
    for (int64_t got; (got = decoder->read(chunk.data(), 1024)) > 0;) total += got;
    EXPECT_NEAR(total / 22050.0, 1.0, 0.03);
    ASSERT_TRUE(decoder->seek(0));
    ASSERT_EQ(decoder->read(again.data(), 1024), 1024);
    // MPEG audio restarts without the previous frame's overlap, so allow small differences.
    int maxDiff = 0;
    for (size_t i = 0; i < first.size(); ++i) maxDiff = std::max(maxDiff, std::abs(first[i] - again[i]));
    EXPECT_LT(maxDiff, 800);

    EXPECT_EQ(CDStreamDecoder::open(fixture("not_audio.mp3").c_str()), nullptr);
    EXPECT_EQ(CDStreamDecoder::open(fixture("tone_3ch.wav").c_str()), nullptr);
    auto wav = CDStreamDecoder::open(fixture("tone_mono16.wav").c_str());
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->lengthInFrames(), 5512);
}
