/*
 * Converts between PNG data in memory and 8-bit pixel rows through libpng. Decoding reads from a
 * bounded cursor over the caller's bytes, has libpng expand each colour type to RGBA, and
 * premultiplies pictures with transparency. Encoding collects libpng's output in a buffer that
 * grows by doubling and ends up owned by the caller. Errors, those raised by the callbacks and by
 * the two functions themselves included, jump to the setjmp branch of the running function, which
 * frees what has been allocated so far. That is why the read and write structs, the setjmp and the
 * allocations must keep their order.
 */
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/linux/CCImageCodecs.h"

// libpng jumps out of the library on errors, so the frames between setjmp and longjmp
// keep only plain C data.

namespace engine {
namespace image_codecs {

namespace {

struct PngSource {
    const unsigned char* data;
    size_t length;
    size_t offset;
};

void pngRead(png_structp png, png_bytep target, size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // The offset never passes the length, so the subtraction cannot wrap, whereas adding count to
    // the offset could. png_error does not return, so the copy runs only when enough bytes remain.
    if (count > source->length - source->offset) png_error(png, "truncated");
    std::memcpy(target, source->data + source->offset, count);
    source->offset += count;
}

// libpng's message, kept in plain C storage for the frame it jumps back to.
// The first warning is kept too: libpng often says why in a warning before its error
// ("Image width exceeds user limit in IHDR", then "Invalid IHDR data").
struct PngMessage {
    char text[512];
    char warning[256];
};

// libpng requires that this handler does not return. The encoder registers no PngMessage, so the
// pointer may be null and the text is then dropped.
void pngError(png_structp png, png_const_charp message) {
    if (PngMessage* kept = static_cast<PngMessage*>(png_get_error_ptr(png))) {
        if (kept->warning[0]) {
            std::snprintf(kept->text, sizeof(kept->text), "%s (%s)", message ? message : "error",
                          kept->warning);
        } else {
            std::snprintf(kept->text, sizeof(kept->text), "%s", message ? message : "error");
        }
    }
    png_longjmp(png, 1);
}
void pngWarning(png_structp png, png_const_charp message) {
    PngMessage* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
    if (kept && !kept->warning[0] && message)
        std::snprintf(kept->warning, sizeof(kept->warning), "%s", message);
}

// Output of the encoder. Length never exceeds capacity, and once failed is set nothing more is
// appended.
struct GrowingBuffer {
    unsigned char* data;
    size_t length;
    size_t capacity;
    bool failed;
};

void growingAppend(GrowingBuffer* buffer, const unsigned char* bytes, size_t count) {
    if (buffer->failed) return;
    if (count > buffer->capacity - buffer->length) {
        size_t capacity = buffer->capacity ? buffer->capacity : 64 * 1024;
        // Doubles until the new bytes fit: with 60000 of 65536 bytes used, 10000 more need a
        // capacity of 131072.
        while (count > capacity - buffer->length) {
            // Another doubling would overflow size_t.
            if (capacity > SIZE_MAX / 2) {
                buffer->failed = true;
                return;
            }
            capacity *= 2;
        }
        // Kept apart from buffer->data until it is known to be good: when realloc fails the old
        // block is still allocated, and encodePng frees it through that pointer.
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer->data, capacity));
        if (!grown) {
            buffer->failed = true;
            return;
        }
        buffer->data = grown;
        buffer->capacity = capacity;
    }
    std::memcpy(buffer->data + buffer->length, bytes, count);
    buffer->length += count;
}

void pngWrite(png_structp png, png_bytep bytes, size_t count) {
    GrowingBuffer* buffer = static_cast<GrowingBuffer*>(png_get_io_ptr(png));
    growingAppend(buffer, bytes, count);
    // growingAppend only records a failure; raising it here takes libpng out of the encode.
    if (buffer->failed) png_error(png, "out of memory");
}

void pngFlush(png_structp) {}

}  // namespace

// Largest ancillary chunk libpng may allocate for (colour profiles run to a few hundred KB).
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u * 1024u * 1024u;

bool decodePng(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out) {
    if (!out) return false;
    *out = DecodedImage();
    if (!data || length < 8) {
        out->error = "too short for a PNG file";
        return false;
    }

    // Text starts with a usable word, and an empty warning means none has been seen yet.
    PngMessage message = {"error", ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    PngSource source = {data, length, 0};
    // Both pointers change after setjmp and are read in its error branch, so they must be
    // volatile. Null is fine there, as free ignores it.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        out->error = message.text;
        return false;
    }

    png_set_read_fn(png, &source, pngRead);
    // Makes libpng itself refuse larger dimensions while it reads the header, ahead of the check
    // below.
    png_set_user_limits(png, static_cast<png_uint_32>(maxDimension), static_cast<png_uint_32>(maxDimension));
    // libpng reads an ancillary chunk whole into memory at the size its header announces.
    // Nothing the engine draws needs text or unknown chunks: skip them unread, and cap what
    // any other chunk (a palette, a colour profile) may allocate.
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    static const png_byte kSkippedChunks[] = {'t', 'E',  'X', 't', '\0', 'z', 'T', 'X',
                                              't', '\0', 'i', 'T', 'X',  't', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // The count is in names, not bytes: each entry takes five bytes, its closing zero included.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, 3);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    size_t bytes = 0;
    if (!pixelBufferSize(width, height, maxDimension, &bytes)) png_error(png, "image size out of range");

    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    // From here to the filler, each step brings one kind of source closer to 8-bit RGBA. They are
    // only requests; libpng applies them in its own order as rows are read.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Palette, grey and RGB files can carry transparency in this separate chunk although their
    // colour type has no alpha bit.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        hasAlpha = true;
    }
    if (bitDepth == 16) png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte, so files without alpha also fill four bytes per pixel.
    if (!hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Must be requested before the info update. It returns 1 for a plain file and 7 for an
    // interlaced one.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size now reflects the requested conversions. The row pointers below are spaced width
    // * 4 bytes apart, so a longer row would run into the next one.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unexpected row layout");

    pixels = static_cast<unsigned char*>(std::malloc(bytes));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    if (passes == 1) {
        // Row by row, so each row is premultiplied while it is still in cache.
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, rows[y], nullptr);
            if (hasAlpha) premultiply(rows[y], width);
        }
    } else {
        // In an interlaced file a pixel may be filled in by a late pass, so premultiplying has to
        // wait until all passes are done.
        png_read_image(png, rows);
        if (hasAlpha) premultiply(pixels, static_cast<size_t>(width) * height);
    }
    // Reads the chunks after the pixels. A file cut off there still fails, even though its rows
    // are complete.
    png_read_end(png, nullptr);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    // The second hasAlpha is the premultiplied flag: the rows were multiplied exactly when there
    // was alpha.
    return takePixels(out, pixels, static_cast<int>(width), static_cast<int>(height), hasAlpha, hasAlpha);
}

bool encodePng(const unsigned char* pixels, int width, int height, int channels, unsigned char** out,
               size_t* outLength) {
    if (!pixels || !out || !outLength || width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        return false;
    *out = nullptr;
    *outLength = 0;

    // No message store is passed, because this function reports only success or failure.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }

    GrowingBuffer buffer = {nullptr, 0, 0, false};
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(buffer.data);
        png_destroy_write_struct(&png, &info);
        return false;
    }

    png_set_write_fn(png, &buffer, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(height)));
    if (!rows) png_error(png, "out of memory");
    // The pointers refer straight into the caller's pixels, tightly packed at width * channels
    // bytes per row, so no copy is made.
    for (int y = 0; y < height; ++y)
        rows[y] =
            const_cast<png_bytep>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(width) * channels;
    png_write_image(png, rows);
    png_write_end(png, nullptr);

    std::free(rows);
    // The buffer is not freed on this path; its ownership passes to the caller.
    png_destroy_write_struct(&png, &info);
    *out = buffer.data;
    *outLength = buffer.length;
    return true;
}

}  // namespace image_codecs
}  // namespace engine
