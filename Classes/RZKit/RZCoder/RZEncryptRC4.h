#pragma once

#include <string>

namespace engine {
class CCString;
}

namespace razorbill {

// Plain RC4 (no discarded key-stream bytes) over dataLength bytes into out; sets
// *outLength to dataLength. Does nothing when data, key or out is null; an empty key is
// refused (the key schedule needs at least one byte) and gives *outLength 0.
void RZEncryptRC4RC4(const unsigned char* data, unsigned int dataLength, const unsigned char* key,
                     unsigned int keyLength, unsigned char* out, unsigned int* outLength);

void RZEncryptRC4Swap(unsigned char* a, unsigned char* b);

// Text cipher of the archive files: RC4 under the key's bytes, carried as base64.
class RZEncryptRC4 {
public:
    // Base64 of the enciphered bytes of text; null when text or key is null or empty key.
    static engine::CCString* encrypt(engine::CCString* text, engine::CCString* key);
    // Deciphered bytes of the base64 text (up to the first zero byte); the empty string
    // when the base64 does not decode; null when text or key is null or the key empty.
    static engine::CCString* decrypt(engine::CCString* text, engine::CCString* key);

    // The same on plain byte strings; false for an empty key.
    static bool encryptBytes(const std::string& plain, const std::string& key, std::string* base64);
    static bool decryptBytes(const std::string& base64, const std::string& key, std::string* plain);
};

}  // namespace razorbill
