/*
 * Unpacks gzip files and CCZ archives into malloc buffers with zlib. The gzip path reads from disk
 * into a growing buffer, as the final size is not known beforehand. The CCZ path checks the
 * header, deciphers the bytes if needed, and inflates once into a buffer of the promised size.
 * Deciphering uses a key stream cached in file-level state, which is built on first use and again
 * after a key part changes.
 */
#include "engine/support/zip_support/ZipUtils.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/CCFileUtils.h"

namespace engine {

namespace {

// Magic in bytes 0 to 3, compression type in 4 and 5, version in 6 and 7, unpacked length in 12 to
// 15; bytes 8 to 11 are not read here.
constexpr size_t kCCZHeaderLength = 16;
constexpr int kKeyStreamWords = 1024;
constexpr int kFullyEncipheredWords = 512;
constexpr int kSparseStride = 64;
constexpr unsigned int kGZipFirstRead = 512u * 1024u;

// Texture key: four parts, zero until the game supplies them, and the key stream made
// from them. Main thread only.
uint32_t s_uEncryptedPvrKeyParts[4] = {0, 0, 0, 0};
uint32_t s_uEncryptionKey[kKeyStreamWords];
bool s_bEncryptionKeyIsValid = false;

// XXTEA (Corrected Block TEA) encipherment of one block of n words.
void xxteaEncipher(uint32_t* v, int n, const uint32_t key[4]) {
    const uint32_t delta = 0x9e3779b9u;
    // Fewer rounds for longer blocks: for 1024 words, 52 / n is 0 and 6 rounds remain. The cipher
    // needs n to be at least 2.
    int rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    do {
        sum += delta;
        const uint32_t e = (sum >> 2) & 3;
        int p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            z = v[p];
        }
        y = v[0];
        // The last word has word 0 as its next neighbour. p has left the loop as n - 1, which
        // selects the key word for this position.
        v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        z = v[n - 1];
    } while (--rounds);
}

// The stream always starts from zero words, so it depends on the current key alone.
void buildKeyStream() {
    std::memset(s_uEncryptionKey, 0, sizeof(s_uEncryptionKey));
    xxteaEncipher(s_uEncryptionKey, kKeyStreamWords, s_uEncryptedPvrKeyParts);
    s_bEncryptionKeyIsValid = true;
}

uint32_t readBigEndian32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // run into an int's sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readBigEndian16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Deciphers whole little-endian words of the byte range in place.
void decipherBytes(unsigned char* bytes, size_t length) {
    // One to three bytes left over at the end stay as they are.
    const size_t count = length / 4;
    if (count == 0) return;
    if (count > size_t(INT_MAX)) return;
    uint32_t* words = static_cast<uint32_t*>(std::malloc(count * 4));
    if (!words) return;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + i * 4;
        // Building the words from bytes works at any alignment and gives the same values on every
        // host byte order.
        words[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    ZipUtils::ccDecodeEncodedPvr(words, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = bytes + i * 4;
        p[0] = static_cast<unsigned char>(words[i]);
        p[1] = static_cast<unsigned char>(words[i] >> 8);
        p[2] = static_cast<unsigned char>(words[i] >> 16);
        p[3] = static_cast<unsigned char>(words[i] >> 24);
    }
    std::free(words);
}

}  // namespace

void ZipUtils::ccSetPvrEncryptionKeyPart(int index, uint32_t value) {
    if (index < 0 || index > 3) return;
    // Setting the same value again keeps the finished key stream, so repeated calls cost no
    // rebuild.
    if (s_uEncryptedPvrKeyParts[index] != value) {
        s_uEncryptedPvrKeyParts[index] = value;
        s_bEncryptionKeyIsValid = false;
    }
}

void ZipUtils::ccSetPvrEncryptionKey(uint32_t keyPart1, uint32_t keyPart2, uint32_t keyPart3,
                                     uint32_t keyPart4) {
    ccSetPvrEncryptionKeyPart(0, keyPart1);
    ccSetPvrEncryptionKeyPart(1, keyPart2);
    ccSetPvrEncryptionKeyPart(2, keyPart3);
    ccSetPvrEncryptionKeyPart(3, keyPart4);
}

void ZipUtils::ccDecodeEncodedPvr(uint32_t* words, int count) {
    if (!words || count <= 0) return;
    if (!s_bEncryptionKeyIsValid) buildKeyStream();

    int k = 0;
    int i = 0;
    for (; i < count && i < kFullyEncipheredWords; ++i) {
        words[i] ^= s_uEncryptionKey[k];
        k = (k + 1) % kKeyStreamWords;
    }
    // k runs on from the first loop. With 1000 words, this changes words 512, 576 and so on to
    // 960, using stream words 512 to 519. At word 33280 the stream starts over from its word 0.
    // With 512 words or fewer, nothing is left to do here.
    for (i = kFullyEncipheredWords; i < count; i += kSparseStride) {
        words[i] ^= s_uEncryptionKey[k];
        k = (k + 1) % kKeyStreamWords;
    }
}

int ZipUtils::ccInflateGZipFile(const char* path, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!path) return -1;

    // Only gzip data counts: zlib would hand back any other file (an empty or cut one
    // included) unchanged as if it had been unpacked.
    FILE* raw = std::fopen(path, "rb");
    if (!raw) return -1;
    unsigned char magic[2] = {0, 0};
    const size_t magicLength = std::fread(magic, 1, 2, raw);
    std::fclose(raw);
    if (magicLength != 2 || magic[0] != 0x1f || magic[1] != 0x8b) return -1;

    gzFile file = gzopen(path, "rb");
    if (!file) return -1;

    // Before each read, request equals the free space behind offset. The buffer grows from 512 KiB
    // to 1.5 MiB, 3.5 MiB and so on, up to 255.5 MiB.
    unsigned int request = kGZipFirstRead;
    size_t total = kGZipFirstRead;
    size_t offset = 0;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(total));
    if (!buffer) {
        gzclose(file);
        return -1;
    }

    bool failed = false;
    for (;;) {
        const int got = gzread(file, buffer + offset, request);
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;
        offset += static_cast<size_t>(got);
        // gzread fills the whole request unless the data ends or fails, so a short count ends the
        // loop; the error check below tells the two apart.
        if (static_cast<unsigned int>(got) < request) break;

        // The next read doubles; the total stays within the unpacked-size cap.
        if (request > kMaxInflatedLength / 2 || total + size_t(request) * 2 > kMaxInflatedLength) {
            failed = true;
            break;
        }
        request *= 2;
        total += request;
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer, total));
        // A failed realloc leaves the old block allocated, and buffer still points to it for the
        // free below.
        if (!grown) {
            failed = true;
            break;
        }
        buffer = grown;
    }

    // A stream cut short or with a bad check value is reported by the error state or on
    // close, after the data read so far; either way the result is a failure.
    int errnum = Z_OK;
    // The error state must be read before gzclose, which destroys it.
    gzerror(file, &errnum);
    if (errnum != Z_OK && errnum != Z_STREAM_END) failed = true;
    if (gzclose(file) != Z_OK) failed = true;

    if (failed) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    // Empty content returns 0 with a buffer that the caller still has to free.
    return static_cast<int>(offset);
}

int ZipUtils::ccInflateCCZBuffer(unsigned char* data, size_t length, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!data || length < kCCZHeaderLength) return -1;

    const uint16_t compressionType = readBigEndian16(data + 4);
    const uint16_t version = readBigEndian16(data + 6);
    if (std::memcmp(data, "CCZ!", 4) == 0) {
        if (version > 2 || compressionType != 0) return -1;
    } else if (std::memcmp(data, "CCZp", 4) == 0) {
        if (version != 0 || compressionType != 0) return -1;
        // This must come before the length is read, since bytes 12 to 15 are enciphered too. The
        // magic stays unchanged, so unpacking the same bytes a second time would apply the stream
        // again and scramble them.
        decipherBytes(data + 12, length - 12);
    } else {
        return -1;
    }

    const uint32_t expected = readBigEndian32(data + 12);
    if (expected > kMaxInflatedLength) return -1;
    const size_t bodyLength = length - kCCZHeaderLength;
    // zlib counts its input in an unsigned int, so a longer body would be cut by the cast below.
    if (bodyLength > UINT_MAX) return -1;

    // malloc(0) may return null, which would look like a failed allocation; one byte avoids that
    // for an empty archive.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(expected ? expected : 1));
    if (!buffer) return -1;

    // Zeroed fields make zlib use its default allocator.
    z_stream stream{};
    stream.next_in = data + kCCZHeaderLength;
    stream.avail_in = static_cast<uInt>(bodyLength);
    stream.next_out = buffer;
    stream.avail_out = expected;
    if (inflateInit(&stream) != Z_OK) {
        std::free(buffer);
        return -1;
    }
    // A single call is enough because input and output are both complete. A stream longer than
    // promised runs out of room and does not reach Z_STREAM_END.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);

    // The stream must end exactly at the length the header promised.
    if (result != Z_STREAM_END || produced != expected) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(expected);
}

int ZipUtils::ccInflateCCZFile(const char* path, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!path) return -1;

    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    if (!data) return -1;
    const int result = (size == 0) ? -1 : ccInflateCCZBuffer(data, size, out);
    // The unpacked data has its own buffer, so the file's bytes can go whether or not unpacking
    // worked.
    delete[] data;
    return result;
}

}  // namespace engine
