#include "engine/cocoa/CCKeyedHash.h"

#include <sodium.h>

#include <array>

namespace engine {

namespace {

const unsigned char* processKey() {
    static const std::array<unsigned char, crypto_shorthash_KEYBYTES> key = [] {
        std::array<unsigned char, crypto_shorthash_KEYBYTES> fresh{};
        // Idempotent and thread-safe. Should it fail, randombytes_buf still reads the
        // kernel's random source (and stops the process if it cannot).
        if (sodium_init() < 0) {
        }
        randombytes_buf(fresh.data(), fresh.size());
        return fresh;
    }();
    return key.data();
}

}  // namespace

uint32_t ccKeyedHash(const void* data, size_t length) {
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, static_cast<const unsigned char*>(data), length, processKey());
    uint32_t hash = 0;
    for (int i = 0; i < 4; ++i) hash |= static_cast<uint32_t>(out[i]) << (8 * i);
    return hash;
}

}  // namespace engine
