/*
 * Small helpers for image decoding: they recognise a container by its first bytes, size a
 * four-byte-per-pixel buffer, fill in a decoded result and multiply colours by alpha. A recognised
 * signature says nothing about whether the rest of the data is valid. The byte count from
 * pixelBufferSize is written only when it returns true.
 */
#include "engine/platform/linux/CCImageCodecs.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace engine {
namespace image_codecs {

Container sniff(const unsigned char* data, size_t length) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data) return Container::Unknown;
    // The length is tested before each comparison, so short data is not read past its end.
    if (length >= 8 && std::memcmp(data, kPng, 8) == 0) return Container::Png;
    if (length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return Container::Jpeg;
    if (length >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
        return Container::Tiff;
    // Bytes 4 to 7 hold the RIFF chunk size, which varies, so they are skipped.
    if (length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Container::Webp;
    return Container::Unknown;
}

bool pixelBufferSize(long long width, long long height, int maxDimension, size_t* bytes) {
    if (width <= 0 || height <= 0 || width > maxDimension || height > maxDimension) return false;
    const unsigned long long total =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    // Dividing the limit keeps the test itself from overflowing. With a 32-bit size_t, 40000 x
    // 40000 is 1.6 billion pixels, above the limit of 1073741823, and is refused.
    if (total > SIZE_MAX / 4) return false;
    *bytes = static_cast<size_t>(total * 4);
    return true;
}

bool takePixels(DecodedImage* out, unsigned char* pixels, int width, int height, bool hasAlpha,
                bool premultiplied) {
    // Stores the pointer without copying, so the buffer has to outlive its use through out; a
    // pointer already there is not freed.
    out->pixels = pixels;
    out->width = width;
    out->height = height;
    out->hasAlpha = hasAlpha;
    out->premultiplied = premultiplied;
    return true;
}

void premultiply(unsigned char* rgba, size_t pixelCount) {
    // Each channel becomes t = c * a + 128, (t + (t >> 8)) >> 8: c * a / 255 rounded to
    // nearest for all 8-bit values. Red and blue share one multiply in two 16-bit lanes,
    // and whole pixels are loaded and stored, so the loop vectorises.
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* p = rgba + i * 4;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint32_t pixel;
        // Copying through memcpy lets rgba start at any address. In little-endian order alpha, the
        // fourth byte, lands in the top 8 bits.
        std::memcpy(&pixel, p, 4);
        const uint32_t a = pixel >> 24;
        // For c = 200 and a = 128, t is 25728 and the result (25728 + 100) >> 8 = 100. The largest
        // lane value is 65153 + 254 = 65407, which fits 16 bits, so red never carries into blue.
        uint32_t rb = (pixel & 0x00ff00ffu) * a + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        uint32_t g = ((pixel >> 8) & 0xffu) * a + 0x80u;
        g = ((g + (g >> 8)) >> 8) & 0xffu;
        pixel = rb | (g << 8) | (a << 24);
        std::memcpy(p, &pixel, 4);
#else
        // The same formula one byte at a time, which does not depend on byte order; alpha stays as
        // it was.
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned t = p[c] * a + 128;
            p[c] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
        }
#endif
    }
}

}  // namespace image_codecs
}  // namespace engine
