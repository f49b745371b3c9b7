/*
 * Encrypts text with the RC4 stream cipher and carries the result as base64, and reverses both
 * steps. The CCString forms unpack their arguments and call the byte-string forms, which pair the
 * cipher with RZBase64Encode: cipher then encode, or decode then cipher. One cipher routine serves
 * both directions, because applying the same key stream twice restores the data.
 */
#include "RZKit/RZCoder/RZEncryptRC4.h"

#include <cstring>
#include <memory>

#include "RZKit/RZCoder/RZBase64Encode.h"
#include "engine/cocoa/CCString.h"

using engine::CCString;

namespace razorbill {

void RZEncryptRC4Swap(unsigned char* a, unsigned char* b) {
    const unsigned char t = *a;
    *a = *b;
    *b = t;
}

// A null data, key or out returns with outLength untouched, while an empty key sets it to 0. The
// state is local, so each call starts the key stream afresh. Data and out may be the same buffer,
// since a byte is read before its place is written.
void RZEncryptRC4RC4(const unsigned char* data, unsigned int dataLength, const unsigned char* key,
                     unsigned int keyLength, unsigned char* out, unsigned int* outLength) {
    if (!data || !key || !out) return;
    if (keyLength == 0) {
        if (outLength) *outLength = 0;
        return;
    }
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    unsigned int j = 0;
    for (unsigned int i = 0; i < 256; ++i) {
        // The key repeats over the 256 steps, and i % keyLength is why an empty key had to return
        // earlier. With the key "Key" the first step gives j = 0 + 0 + 75 and swaps entries 0 and
        // 75.
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        RZEncryptRC4Swap(&s[i], &s[j]);
    }
    unsigned int x = 0;
    unsigned int y = 0;
    for (unsigned int k = 0; k < dataLength; ++k) {
        x = (x + 1) & 0xFF;
        y = (y + s[x]) & 0xFF;
        RZEncryptRC4Swap(&s[x], &s[y]);
        out[k] = data[k] ^ s[(s[x] + s[y]) & 0xFF];
    }
    if (outLength) *outLength = dataLength;
}

bool RZEncryptRC4::encryptBytes(const std::string& plain, const std::string& key, std::string* base64) {
    if (key.empty() || !base64) return false;
    // The extra byte keeps the buffer non-empty for an empty text, which encrypts to an empty
    // base64 text and still answers true.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[plain.size() + 1]);
    unsigned int length = 0;
    RZEncryptRC4RC4(reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<unsigned int>(plain.size()),
                    reinterpret_cast<const unsigned char*>(key.data()), static_cast<unsigned int>(key.size()),
                    buffer.get(), &length);
    *base64 = RZBase64Encode::encode(buffer.get(), length);
    return true;
}

bool RZEncryptRC4::decryptBytes(const std::string& base64, const std::string& key, std::string* plain) {
    if (key.empty() || !plain) return false;
    unsigned char* decoded = nullptr;
    unsigned int decodedLength = 0;
    RZBase64Encode::decode(base64, &decoded, &decodedLength);
    std::unique_ptr<unsigned char[]> owner(decoded);
    // Cleared only after decoding, so plain may be the same string as base64.
    plain->clear();
    // Text that does not decode gives an empty plain and true, just like empty input; false is
    // kept for an empty key or a null plain.
    if (!decoded || decodedLength == 0) return true;
    plain->resize(decodedLength);
    unsigned int length = 0;
    RZEncryptRC4RC4(decoded, decodedLength, reinterpret_cast<const unsigned char*>(key.data()),
                    static_cast<unsigned int>(key.size()), reinterpret_cast<unsigned char*>(&(*plain)[0]),
                    &length);
    // Texts end at their first zero byte, as the engine's string-from-data does.
    plain->resize(std::strlen(plain->c_str()));
    return true;
}

// Null comes back for a null argument or an empty key. The text is read as a C string, so it ends
// at its first zero byte.
CCString* RZEncryptRC4::encrypt(CCString* text, CCString* key) {
    if (!text || !key) return nullptr;
    std::string base64;
    if (!encryptBytes(text->getCString(), key->getCString(), &base64)) return nullptr;
    return CCString::create(base64);
}

CCString* RZEncryptRC4::decrypt(CCString* text, CCString* key) {
    if (!text || !key) return nullptr;
    std::string plain;
    if (!decryptBytes(text->getCString(), key->getCString(), &plain)) return nullptr;
    return CCString::create(plain);
}

}  // namespace razorbill
