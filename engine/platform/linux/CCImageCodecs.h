#pragma once

#include <cstddef>
#include <string>

// The picture codecs behind CCImage: sniffing and pixel helpers here (CCImageCodecs.cpp),
// each format in its own file (CCImagePng.cpp, CCImageJpeg.cpp, CCImageTiff.cpp,
// CCImageWebp.cpp) over its library.

namespace engine {
namespace image_codecs {

// Pixels of a decoded picture: malloc'd RGBA rows, top to bottom.
struct DecodedImage {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;       // the source carried transparency
    bool premultiplied = false;  // colour bytes already multiplied by alpha
    std::string error;           // why a decode failed, in the library's own words where it said
};

enum class Container { Unknown, Png, Jpeg, Tiff, Webp };

// Tells the format from the first bytes.
Container sniff(const unsigned char* data, size_t length);

// width * height * 4 when both lie in 1..maxDimension; false otherwise.
bool pixelBufferSize(long long width, long long height, int maxDimension, size_t* bytes);

// Decoders: every failure, damaged or truncated input included, returns false with no
// pixels. PNG, JPEG and TIFF results with alpha come out premultiplied; WebP straight.
bool decodePng(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out);
bool decodeJpeg(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out);
bool decodeTiff(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out);
bool decodeWebp(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out);

// Hands a decoded picture's malloc'd pixels to `out`; true.
bool takePixels(DecodedImage* out, unsigned char* pixels, int width, int height, bool hasAlpha,
                bool premultiplied);

// Multiplies the colour of each RGBA pixel by its alpha, rounding to nearest.
void premultiply(unsigned char* rgba, size_t pixelCount);

// Encoders into a malloc'd buffer (*out, *outLength). PNG takes 3 (RGB) or 4 (RGBA,
// straight alpha) channels; JPEG takes RGB.
bool encodePng(const unsigned char* pixels, int width, int height, int channels, unsigned char** out,
               size_t* outLength);
bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
                size_t* outLength);

}  // namespace image_codecs
}  // namespace engine
