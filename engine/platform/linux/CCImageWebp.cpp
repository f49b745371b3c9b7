/*
 * Decodes one WebP picture held in memory into four-byte RGBA pixels. decodeWebp clears the
 * result, reads the picture's size from its header, has pixelBufferSize work out the buffer, then
 * lets libwebp fill that buffer and hands it to takePixels. Up to that call, a failing step puts
 * its reason in out->error and returns false; where libwebp gave a status, webpStatusText supplies
 * the words.
 */
#include <webp/decode.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/linux/CCImageCodecs.h"

namespace engine {
namespace image_codecs {

namespace {

// libwebp reports a status code only; its names are its words.
const char* webpStatusText(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK:
            return "VP8_STATUS_OK";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "VP8_STATUS_OUT_OF_MEMORY";
        case VP8_STATUS_INVALID_PARAM:
            return "VP8_STATUS_INVALID_PARAM";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "VP8_STATUS_BITSTREAM_ERROR";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "VP8_STATUS_UNSUPPORTED_FEATURE";
        case VP8_STATUS_SUSPENDED:
            return "VP8_STATUS_SUSPENDED";
        case VP8_STATUS_USER_ABORT:
            return "VP8_STATUS_USER_ABORT";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "VP8_STATUS_NOT_ENOUGH_DATA";
    }
    // Reached for a value outside the codes above, so callers get a text and not null.
    return "unknown libwebp status";
}

}  // namespace

bool decodeWebp(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out) {
    if (!out) return false;
    *out = DecodedImage();
    if (!data || length == 0) {
        out->error = "empty WebP data";
        return false;
    }

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        out->error = "libwebp version mismatch";
        return false;
    }
    // Parses the header only. config.input then supplies the size, the stride and the alpha flag
    // used below.
    const VP8StatusCode features = WebPGetFeatures(data, length, &config.input);
    if (features != VP8_STATUS_OK) {
        out->error = webpStatusText(features);
        return false;
    }
    size_t bytes = 0;
    // The size comes from the file, so it is checked before it decides an allocation.
    if (!pixelBufferSize(config.input.width, config.input.height, maxDimension, &bytes)) {
        out->error = "image size out of range";
        return false;
    }

    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        out->error = "out of memory";
        return false;
    }
    // The decoder writes straight into the picture's own buffer.
    config.output.colorspace = MODE_RGBA;
    // With external memory libwebp neither allocates nor frees the pixels, so the failure path
    // below frees them itself.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    // Rows are packed without padding: a width of 100 gives a stride of 400 bytes.
    config.output.u.RGBA.stride = config.input.width * 4;
    config.output.u.RGBA.size = bytes;
    const VP8StatusCode decoded = WebPDecode(data, length, &config);
    if (decoded != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        std::free(pixels);
        out->error = webpStatusText(decoded);
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    return takePixels(out, pixels, config.input.width, config.input.height, config.input.has_alpha != 0,
                      false);
}

}  // namespace image_codecs
}  // namespace engine
