/*
 * Turns bytes into base64 text and back. Encoding packs three bytes into a 24-bit group and writes
 * it as four alphabet characters, filling up a short last group with "=". Decoding goes through a
 * reverse table built from the same alphabet, in three layers: the string form calls the
 * allocating form, which sizes a buffer and calls the form that fills it. The innermost layer
 * counts errors, and the middle one turns a nonzero count into a null buffer and length 0.
 */
#include "RZKit/RZCoder/RZBase64Encode.h"

#include <cstdio>

namespace razorbill {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each byte, or -1 for bytes outside the alphabet.
struct DecodeTable {
    signed char value[256];
    DecodeTable() {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};

const DecodeTable& decodeTable() {
    // Built on the first call and shared by later ones; the language runs this initialisation once
    // even when threads race to it.
    static const DecodeTable table;
    return table;
}

}  // namespace

std::string RZBase64Encode::encode(const unsigned char* bytes, unsigned int length) {
    std::string out;
    if (!bytes || length == 0) return out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.resize((static_cast<size_t>(length) + 2) / 3 * 4);
    char* dst = &out[0];
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
        const unsigned int group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *dst++ = kAlphabet[(group >> 18) & 63];
        *dst++ = kAlphabet[(group >> 12) & 63];
        *dst++ = kAlphabet[(group >> 6) & 63];
        *dst++ = kAlphabet[group & 63];
    }
    const unsigned int rest = length - i;
    if (rest == 1) {
        // A lone "M" becomes 0x4D0000: the values 19 and 16 carry its 8 bits, giving "TQ==".
        const unsigned int group = bytes[i] << 16;
        *dst++ = kAlphabet[(group >> 18) & 63];
        *dst++ = kAlphabet[(group >> 12) & 63];
        *dst++ = '=';
        *dst++ = '=';
    } else if (rest == 2) {
        const unsigned int group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        *dst++ = kAlphabet[(group >> 18) & 63];
        *dst++ = kAlphabet[(group >> 12) & 63];
        *dst++ = kAlphabet[(group >> 6) & 63];
        *dst++ = '=';
    }
    return out;
}

int RZBase64Encode::decodeBase64(const unsigned char* text, unsigned int length, unsigned char* output,
                                 unsigned int* outLength) {
    const DecodeTable& table = decodeTable();
    int errors = 0;
    unsigned int written = 0;
    unsigned int group = 0;
    int collected = 0;
    bool sawPad = false;
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c == '=') {
            sawPad = true;
            break;
        }
        const int v = table.value[c];
        if (v < 0) continue;  // spaces, line breaks and other strays
        group = (group << 6) | static_cast<unsigned int>(v);
        if (++collected == 4) {
            output[written++] = static_cast<unsigned char>(group >> 16);
            output[written++] = static_cast<unsigned char>(group >> 8);
            output[written++] = static_cast<unsigned char>(group);
            group = 0;
            collected = 0;
        }
    }
    if (sawPad) {
        // Two characters hold 12 bits, of which the top 8 are the byte: "TQ==" collects 19 * 64 +
        // 16 = 1232, and 1232 >> 4 is 77, "M". Three characters hold 18 bits, so two bytes come
        // out and the last 2 bits are dropped.
        if (collected == 2) {
            output[written++] = static_cast<unsigned char>(group >> 4);
        } else if (collected == 3) {
            output[written++] = static_cast<unsigned char>(group >> 10);
            output[written++] = static_cast<unsigned char>(group >> 2);
        } else if (collected == 1) {
            std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
            ++errors;
        }
    } else if (collected > 0) {
        // Text whose length is not a multiple of four needs its "=": a bare "TQ" leaves two
        // characters, reports 12 bits and counts as an error.
        std::fprintf(stderr, "base64 encoding incomplete: at least %d bits truncated", (4 - collected) * 6);
        ++errors;
    }
    if (outLength) *outLength = written;
    return errors;
}

unsigned int RZBase64Encode::decodeBase64(const unsigned char* text, unsigned int length,
                                          unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text) return 0;
    // Four characters give three bytes, and skipped bytes only make the result shorter. An empty
    // text still gets a one-byte buffer, so the caller receives a non-null pointer with length 0
    // and must free it.
    unsigned char* buffer = new unsigned char[static_cast<size_t>(length) * 3 / 4 + 1];
    unsigned int outLength = 0;
    if (decodeBase64(text, length, buffer, &outLength) != 0) {
        std::fputs("Base64Utils: error decoding", stdout);
        std::fflush(stdout);
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return outLength;
}

unsigned int RZBase64Encode::decode(const std::string& text, unsigned char** out, unsigned int* outLength) {
    unsigned char* buffer = nullptr;
    const unsigned int length = decodeBase64(reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<unsigned int>(text.size()), &buffer);
    if (out) {
        *out = buffer;
    } else {
        delete[] buffer;
    }
    if (outLength) *outLength = length;
    return length;
}

}  // namespace razorbill
