#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Unpacks the two wrappers texture files come in: gzip files and CCZ archives (a 16-byte
// header and one zlib stream, optionally enciphered with the texture key).
// Every unpacked buffer comes from malloc; the caller releases it with free.
class ZipUtils {
public:
    // Largest unpacked size accepted from any file; checked before allocating.
    static constexpr uint32_t kMaxInflatedLength = 256u * 1024u * 1024u;

    // Unpacks the gzip file at the path (opened directly). Returns the unpacked length and
    // sets *out, or returns -1 with *out null. A truncated or damaged file fails.
    static int ccInflateGZipFile(const char* path, unsigned char** out);

    // Unpacks the CCZ archive, read through the file utilities. Returns the length from the
    // header and sets *out, or -1 with *out null.
    static int ccInflateCCZFile(const char* path, unsigned char** out);

    // Same on bytes already in memory; the bytes are deciphered in place when enciphered.
    static int ccInflateCCZBuffer(unsigned char* data, size_t length, unsigned char** out);

    // Sets the 128-bit texture key; part 1 is key word 0. The key stream is rebuilt on
    // the next decipherment only when a part changes.
    static void ccSetPvrEncryptionKey(uint32_t keyPart1, uint32_t keyPart2, uint32_t keyPart3,
                                      uint32_t keyPart4);
    static void ccSetPvrEncryptionKeyPart(int index, uint32_t value);

    // Deciphers (or enciphers: the operation is its own inverse) count words in place:
    // the first 512 words fully, then every 64th word.
    static void ccDecodeEncodedPvr(uint32_t* words, int count);
};

}  // namespace engine
