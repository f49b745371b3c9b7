#include "engine/platform/linux/CCImageCodecs.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The libpng and libjpeg parts jump out of the libraries on errors, so they keep only
// plain C data in the frames between setjmp and longjmp.

namespace engine {
namespace image_codecs {

Container sniff(const unsigned char* data, size_t length) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data) return Container::Unknown;
    if (length >= 8 && std::memcmp(data, kPng, 8) == 0) return Container::Png;
    if (length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return Container::Jpeg;
    if (length >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
        return Container::Tiff;
    if (length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Container::Webp;
    return Container::Unknown;
}

bool pixelBufferSize(long long width, long long height, int maxDimension, size_t* bytes) {
    if (width <= 0 || height <= 0 || width > maxDimension || height > maxDimension) return false;
    const unsigned long long total =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (total > SIZE_MAX / 4) return false;
    *bytes = static_cast<size_t>(total * 4);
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
        std::memcpy(&pixel, p, 4);
        const uint32_t a = pixel >> 24;
        uint32_t rb = (pixel & 0x00ff00ffu) * a + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        uint32_t g = ((pixel >> 8) & 0xffu) * a + 0x80u;
        g = ((g + (g >> 8)) >> 8) & 0xffu;
        pixel = rb | (g << 8) | (a << 24);
        std::memcpy(p, &pixel, 4);
#else
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned t = p[c] * a + 128;
            p[c] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
        }
#endif
    }
}

// ---------------------------------------------------------------- PNG

namespace {

struct PngSource {
    const unsigned char* data;
    size_t length;
    size_t offset;
};

void pngRead(png_structp png, png_bytep target, size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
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
        while (count > capacity - buffer->length) {
            if (capacity > SIZE_MAX / 2) {
                buffer->failed = true;
                return;
            }
            capacity *= 2;
        }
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

    PngMessage message = {"error", ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    PngSource source = {data, length, 0};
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
    png_set_user_limits(png, static_cast<png_uint_32>(maxDimension), static_cast<png_uint_32>(maxDimension));
    // libpng reads an ancillary chunk whole into memory at the size its header announces.
    // Nothing the engine draws needs text or unknown chunks: skip them unread, and cap what
    // any other chunk (a palette, a colour profile) may allocate.
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    static const png_byte kSkippedChunks[] = {'t', 'E',  'X', 't', '\0', 'z', 'T', 'X',
                                              't', '\0', 'i', 'T', 'X',  't', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, 3);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    size_t bytes = 0;
    if (!pixelBufferSize(width, height, maxDimension, &bytes)) png_error(png, "image size out of range");

    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        hasAlpha = true;
    }
    if (bitDepth == 16) png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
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
        png_read_image(png, rows);
        if (hasAlpha) premultiply(pixels, static_cast<size_t>(width) * height);
    }
    png_read_end(png, nullptr);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    out->pixels = pixels;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->hasAlpha = hasAlpha;
    out->premultiplied = hasAlpha;
    return true;
}

bool encodePng(const unsigned char* pixels, int width, int height, int channels, unsigned char** out,
               size_t* outLength) {
    if (!pixels || !out || !outLength || width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        return false;
    *out = nullptr;
    *outLength = 0;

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
    for (int y = 0; y < height; ++y)
        rows[y] =
            const_cast<png_bytep>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(width) * channels;
    png_write_image(png, rows);
    png_write_end(png, nullptr);

    std::free(rows);
    png_destroy_write_struct(&png, &info);
    *out = buffer.data;
    *outLength = buffer.length;
    return true;
}

// ---------------------------------------------------------------- JPEG

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];  // libjpeg's words for what went wrong
};

void jpegErrorExit(j_common_ptr info) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    error->manager.format_message(info, error->message);
    longjmp(error->jump, 1);
}

// Warnings stay quiet; only a file that ends early marks the decode as failed.
void jpegEmitMessage(j_common_ptr info, int level) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF && !error->truncated) {
        error->truncated = true;
        error->manager.format_message(info, error->message);
    }
}

void jpegOutputMessage(j_common_ptr) {}

// Progressive files with endless scans cost time without end; real ones have a dozen.
constexpr int kMaxJpegScans = 500;
// Working memory of the decoder (coefficient buffers of progressive files included).
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

void jpegProgress(j_common_ptr info) {
    if (info->is_decompressor) {
        j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(info);
        if (cinfo->input_scan_number > kMaxJpegScans) {
            JpegError* error = reinterpret_cast<JpegError*>(info->err);
            std::snprintf(error->message, sizeof(error->message), "more than %d scans", kMaxJpegScans);
            longjmp(error->jump, 1);
        }
    }
}

void installJpegErrors(JpegError* error) {
    jpeg_std_error(&error->manager);
    error->manager.error_exit = jpegErrorExit;
    error->manager.emit_message = jpegEmitMessage;
    error->manager.output_message = jpegOutputMessage;
    error->truncated = false;
    std::snprintf(error->message, sizeof(error->message), "%s", "error");
}

}  // namespace

bool decodeJpeg(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out) {
    if (!out) return false;
    *out = DecodedImage();
    if (!data || length < 4 || length > ULONG_MAX) {
        out->error = "not a JPEG file of a readable size";
        return false;
    }

    jpeg_decompress_struct cinfo;
    JpegError error;
    installJpegErrors(&error);
    cinfo.err = &error.manager;
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile cmykRow = nullptr;

    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(cmykRow);
        out->error = error.message;
        return false;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_progress_mgr progress;
    progress.progress_monitor = jpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);

    size_t bytes = 0;
    if (!pixelBufferSize(cinfo.image_width, cinfo.image_height, maxDimension, &bytes)) {
        jpeg_destroy_decompress(&cinfo);
        out->error = "image size out of range";
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    if (cinfo.output_components != 4 || width != cinfo.image_width || height != cinfo.image_height) {
        jpeg_destroy_decompress(&cinfo);
        out->error = "unexpected output layout";
        return false;
    }
    pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        out->error = "out of memory";
        return false;
    }
    // Adobe writers store CMYK inverted.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < height) {
        unsigned char* row = pixels + static_cast<size_t>(cinfo.output_scanline) * width * 4;
        JSAMPROW rowPointer = row;
        if (jpeg_read_scanlines(&cinfo, &rowPointer, 1) != 1) break;
        if (cmyk) {
            for (JDIMENSION x = 0; x < width; ++x) {
                unsigned char* p = row + x * 4;
                unsigned c = p[0], m = p[1], yl = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                p[0] = static_cast<unsigned char>((c * k + 127) / 255);
                p[1] = static_cast<unsigned char>((m * k + 127) / 255);
                p[2] = static_cast<unsigned char>((yl * k + 127) / 255);
                p[3] = 255;
            }
        }
    }
    const bool complete = cinfo.output_scanline == height;
    if (complete) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    if (!complete || error.truncated) {
        std::free(pixels);
        out->error = error.truncated ? error.message : "fewer rows than the header announces";
        return false;
    }
    out->pixels = pixels;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->hasAlpha = false;
    out->premultiplied = false;
    return true;
}

bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
                size_t* outLength) {
    if (!rgb || !out || !outLength || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION)
        return false;
    *out = nullptr;
    *outLength = 0;

    jpeg_compress_struct cinfo;
    JpegError error;
    installJpegErrors(&error);
    cinfo.err = &error.manager;
    unsigned char* buffer = nullptr;
    unsigned long bufferLength = 0;

    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &bufferLength);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    *out = buffer;
    *outLength = bufferLength;
    return true;
}

// ---------------------------------------------------------------- TIFF

namespace {

struct TiffSource {
    const unsigned char* data;
    toff_t length;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* target, tmsize_t count) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->offset >= source->length) return 0;
    toff_t available = source->length - source->offset;
    toff_t n = static_cast<toff_t>(count) < available ? static_cast<toff_t>(count) : available;
    std::memcpy(target, source->data + source->offset, static_cast<size_t>(n));
    source->offset += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->offset;
    else if (whence == SEEK_END)
        base = source->length;
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    source->offset = base + offset;
    return source->offset;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->length; }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// Keeps libtiff's first error, in its own words, for the caller's log line.
int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    std::string* error = static_cast<std::string*>(user);
    if (error && error->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        *error = module && *module ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;
}
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// What a TIFF's samples mean, for the layouts decoded here sample by sample: grey or RGB,
// 8 or 16 bits of unsigned integers, with or without an alpha sample, in one plane or one
// plane per sample, in strips or tiles. libtiff's RGBA interface premultiplies only some of
// these (unassociated grey alpha comes back straight, 16-bit grey alpha is dropped), so its
// answers cannot be relied on for transparency.
struct TiffLayout {
    uint16_t colours = 0;   // 1 grey, 3 RGB
    uint16_t samples = 0;   // per pixel, extra samples included
    uint16_t bits = 0;      // 8 or 16
    bool inverted = false;  // min-is-white
    bool separate = false;  // one plane per sample
    enum class Alpha { None, Associated, Unassociated } alpha = Alpha::None;
};

bool explicitTiffLayout(TIFF* tif, TiffLayout* layout) {
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (sampleFormat != SAMPLEFORMAT_UINT || (bits != 8 && bits != 16)) return false;
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        layout->colours = 1;
    } else if (photometric == PHOTOMETRIC_RGB) {
        layout->colours = 3;
    } else {
        return false;
    }
    if (samples < layout->colours) return false;
    layout->samples = samples;
    layout->bits = bits;
    layout->inverted = photometric == PHOTOMETRIC_MINISWHITE;
    layout->separate = planar == PLANARCONFIG_SEPARATE;

    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    if (samples > layout->colours && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) &&
        extraCount > 0 && extraKinds) {
        switch (extraKinds[0]) {
            case EXTRASAMPLE_ASSOCALPHA:
                layout->alpha = TiffLayout::Alpha::Associated;
                break;
            case EXTRASAMPLE_UNASSALPHA:
                layout->alpha = TiffLayout::Alpha::Unassociated;
                break;
            default:
                // Old writers left the alpha of RGBA files unspecified; they meant associated.
                if (layout->colours == 3) layout->alpha = TiffLayout::Alpha::Associated;
                break;
        }
    }
    return true;
}

// Samples of one picture row, interleaved, whatever the file's planes and tiles.
class TiffRowReader {
public:
    TiffRowReader(TIFF* tif, const TiffLayout& layout, uint32_t width)
        : m_tif(tif), m_layout(layout), m_width(width), m_tiled(TIFFIsTiled(tif) != 0) {}

    // Row y's samples as 0..max values; null on a read failure.
    const uint16_t* row(uint32_t y) {
        if (m_tiled) return tiledRow(y);
        m_row.resize(static_cast<size_t>(m_width) * m_layout.samples);
        const uint16_t planes = m_layout.separate ? m_layout.samples : 1;
        const tmsize_t size = TIFFScanlineSize(m_tif);
        if (size <= 0) return nullptr;
        m_buffer.resize(static_cast<size_t>(size));
        for (uint16_t plane = 0; plane < planes; ++plane) {
            if (TIFFReadScanline(m_tif, m_buffer.data(), y, plane) < 0) return nullptr;
            const uint32_t perPixel = m_layout.separate ? 1 : m_layout.samples;
            if (!scatter(m_buffer.data(), static_cast<size_t>(size), m_width * perPixel, plane, m_row.data()))
                return nullptr;
        }
        return m_row.data();
    }

private:
    // Unpacks `count` samples of one plane (every sample when contiguous) into `target`.
    bool scatter(const unsigned char* bytes, size_t available, uint32_t count, uint16_t plane,
                 uint16_t* target) const {
        const size_t bytesPerSample = m_layout.bits / 8;
        if (static_cast<size_t>(count) * bytesPerSample > available) return false;
        const size_t step = m_layout.separate ? m_layout.samples : 1;
        uint16_t* out = target + (m_layout.separate ? plane : 0);
        for (uint32_t i = 0; i < count; ++i, out += step) {
            if (bytesPerSample == 1) {
                *out = bytes[i];
            } else {
                uint16_t value;  // already in this machine's order: libtiff swaps
                std::memcpy(&value, bytes + i * 2, 2);
                *out = value;
            }
        }
        return true;
    }

    // Reads every tile of the band holding row y, then serves the band's rows.
    const uint16_t* tiledRow(uint32_t y) {
        uint32_t tileWidth = 0;
        uint32_t tileHeight = 0;
        if (!TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &tileWidth) ||
            !TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &tileHeight) || tileWidth == 0 || tileHeight == 0)
            return nullptr;
        const size_t rowSamples = static_cast<size_t>(m_width) * m_layout.samples;
        const uint32_t bandTop = y - y % tileHeight;
        if (!m_bandLoaded || bandTop != m_bandTop) {
            const tmsize_t tileSize = TIFFTileSize(m_tif);
            if (tileSize <= 0) return nullptr;
            m_buffer.resize(static_cast<size_t>(tileSize));
            m_band.assign(rowSamples * tileHeight, 0);
            const uint16_t planes = m_layout.separate ? m_layout.samples : 1;
            const uint32_t perPixel = m_layout.separate ? 1 : m_layout.samples;
            for (uint16_t plane = 0; plane < planes; ++plane) {
                for (uint32_t x0 = 0; x0 < m_width; x0 += tileWidth) {
                    if (TIFFReadTile(m_tif, m_buffer.data(), x0, bandTop, 0, plane) < 0) return nullptr;
                    const uint32_t columns = std::min(tileWidth, m_width - x0);
                    const size_t tileRowBytes =
                        static_cast<size_t>(tileWidth) * perPixel * (m_layout.bits / 8);
                    for (uint32_t r = 0; r < tileHeight; ++r) {
                        if ((r + 1) * tileRowBytes > m_buffer.size()) return nullptr;
                        uint16_t* target =
                            m_band.data() + r * rowSamples + static_cast<size_t>(x0) * m_layout.samples;
                        if (!scatter(m_buffer.data() + r * tileRowBytes, tileRowBytes, columns * perPixel,
                                     plane, target))
                            return nullptr;
                    }
                }
            }
            m_bandTop = bandTop;
            m_bandLoaded = true;
        }
        return m_band.data() + static_cast<size_t>(y - bandTop) * rowSamples;
    }

    TIFF* m_tif;
    TiffLayout m_layout;
    uint32_t m_width;
    bool m_tiled;
    std::vector<unsigned char> m_buffer;
    std::vector<uint16_t> m_row;
    std::vector<uint16_t> m_band;
    uint32_t m_bandTop = 0;
    bool m_bandLoaded = false;
};

// Premultiplied 8-bit RGBA from the explicit layouts, rounding once at the end so 16-bit
// files keep their precision through the multiply.
bool decodeTiffSamples(TIFF* tif, const TiffLayout& layout, uint32_t width, uint32_t height,
                       unsigned char* pixels, std::string* error) {
    const uint64_t max = layout.bits == 16 ? 65535u : 255u;
    auto to8 = [max](uint64_t value) { return static_cast<unsigned char>((value * 255 + max / 2) / max); };
    TiffRowReader reader(tif, layout, width);
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* samples = reader.row(y);
        if (!samples) {
            if (error->empty()) *error = "cannot read row " + std::to_string(y);
            return false;
        }
        unsigned char* out = pixels + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, samples += layout.samples, out += 4) {
            uint64_t colour[3];
            for (int c = 0; c < 3; ++c) {
                uint64_t value = samples[layout.colours == 1 ? 0 : c];
                if (layout.inverted) value = max - value;
                colour[c] = value;
            }
            const uint64_t alpha = layout.alpha == TiffLayout::Alpha::None ? max : samples[layout.colours];
            for (int c = 0; c < 3; ++c) {
                if (layout.alpha == TiffLayout::Alpha::Unassociated) {
                    colour[c] = (colour[c] * alpha + max / 2) / max;
                } else if (colour[c] > alpha) {
                    colour[c] = alpha;  // associated colour never exceeds its alpha
                }
                out[c] = to8(colour[c]);
            }
            out[3] = to8(alpha);
        }
    }
    return true;
}

// The file's orientation as libtiff's RGBA interface applies it: flips only.
void orientTopLeft(TIFF* tif, unsigned char* pixels, uint32_t width, uint32_t height) {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    const bool flipH = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_RIGHTTOP ||
                       orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT;
    const bool flipV = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT ||
                       orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_LEFTBOT;
    uint32_t* rgba = reinterpret_cast<uint32_t*>(pixels);
    if (flipH) {
        for (uint32_t y = 0; y < height; ++y)
            std::reverse(rgba + static_cast<size_t>(y) * width, rgba + static_cast<size_t>(y + 1) * width);
    }
    if (flipV) {
        for (uint32_t y = 0; y < height / 2; ++y)
            std::swap_ranges(rgba + static_cast<size_t>(y) * width, rgba + static_cast<size_t>(y + 1) * width,
                             rgba + static_cast<size_t>(height - 1 - y) * width);
    }
}

// Every other layout (palette, bilevel, YCbCr, CMYK...) through libtiff's RGBA interface.
bool decodeTiffRgba(TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, bool* hasAlpha,
                    std::string* error) {
    char message[1024] = {};
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 1, message)) {
        if (error->empty()) *error = message;
        return false;
    }
    image.req_orientation = ORIENTATION_TOPLEFT;
    const bool ok = TIFFRGBAImageGet(&image, raster, width, height) != 0;
    // These layouts carry alpha only in forms the interface hands back multiplied through.
    *hasAlpha = image.alpha != 0;
    TIFFRGBAImageEnd(&image);
    if (!ok) {
        if (error->empty()) *error = "cannot read the image";
        return false;
    }
    unsigned char* pixels = reinterpret_cast<unsigned char*>(raster);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t abgr = raster[i];
        const uint32_t alpha = *hasAlpha ? TIFFGetA(abgr) : 255;
        // Associated samples come back as the file holds them, and a file may hold colour
        // above its alpha, which premultiplied pixels never have.
        pixels[i * 4 + 0] = static_cast<unsigned char>(std::min<uint32_t>(TIFFGetR(abgr), alpha));
        pixels[i * 4 + 1] = static_cast<unsigned char>(std::min<uint32_t>(TIFFGetG(abgr), alpha));
        pixels[i * 4 + 2] = static_cast<unsigned char>(std::min<uint32_t>(TIFFGetB(abgr), alpha));
        pixels[i * 4 + 3] = static_cast<unsigned char>(alpha);
    }
    return true;
}

}  // namespace

bool decodeTiff(const unsigned char* data, size_t length, int maxDimension, DecodedImage* out) {
    if (!out) return false;
    *out = DecodedImage();
    if (!data || length < 8) {
        out->error = "too short for a TIFF file";
        return false;
    }

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &out->error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    // One allocation never needs more than a full picture at the size cap.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxDimension) * maxDimension * 4);

    TiffSource source = {data, static_cast<toff_t>(length), 0};
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        if (out->error.empty()) out->error = "not a readable TIFF file";
        return false;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    size_t bytes = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        !pixelBufferSize(width, height, maxDimension, &bytes)) {
        if (out->error.empty()) out->error = "image size out of range";
        TIFFClose(tif);
        return false;
    }
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        out->error = "out of memory";
        TIFFClose(tif);
        return false;
    }

    TiffLayout layout;
    bool ok = false;
    bool hasAlpha = false;
    if (explicitTiffLayout(tif, &layout)) {
        ok = decodeTiffSamples(tif, layout, width, height, pixels, &out->error);
        if (ok) orientTopLeft(tif, pixels, width, height);
        hasAlpha = layout.alpha != TiffLayout::Alpha::None;
    } else {
        ok = decodeTiffRgba(tif, width, height, reinterpret_cast<uint32_t*>(pixels), &hasAlpha, &out->error);
    }
    TIFFClose(tif);
    if (!ok) {
        std::free(pixels);
        return false;
    }
    out->error.clear();  // warnings-turned-errors of a file that still decoded
    out->pixels = pixels;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->hasAlpha = hasAlpha;
    out->premultiplied = hasAlpha;
    return true;
}

// ---------------------------------------------------------------- WebP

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
    const VP8StatusCode features = WebPGetFeatures(data, length, &config.input);
    if (features != VP8_STATUS_OK) {
        out->error = webpStatusText(features);
        return false;
    }
    size_t bytes = 0;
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
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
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
    out->pixels = pixels;
    out->width = config.input.width;
    out->height = config.input.height;
    out->hasAlpha = config.input.has_alpha != 0;
    out->premultiplied = false;
    return true;
}

}  // namespace image_codecs
}  // namespace engine
