// libjpeg's headers need FILE and size_t declared before them.
// clang-format off
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "engine/platform/linux/CCImageCodecs.h"

// libjpeg jumps out of the library on errors, so the frames between setjmp and longjmp
// keep only plain C data.

namespace engine {
namespace image_codecs {

namespace {

// The manager sits first so that the error pointer libjpeg hands to a callback can be cast back to
// the whole struct; moving it would break each of those casts.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    // Set by jpegEmitMessage while libjpeg carries on decoding, so decodeJpeg has to look at it
    // after the last row.
    bool truncated;
    char message[JMSG_LENGTH_MAX];  // libjpeg's words for what went wrong
};

// libjpeg requires that this handler does not return. The text is formatted before the jump,
// because the setjmp branch of decodeJpeg copies it into the result.
void jpegErrorExit(j_common_ptr info) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    error->manager.format_message(info, error->message);
    longjmp(error->jump, 1);
}

// Warnings stay quiet; only a file that ends early marks the decode as failed.
void jpegEmitMessage(j_common_ptr info, int level) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    // Negative levels are warnings, the rest trace output. On an early end libjpeg feeds itself an
    // end marker and goes on, so without this flag a cut file would pass as a full picture. Only
    // the first such message is kept.
    if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF && !error->truncated) {
        error->truncated = true;
        error->manager.format_message(info, error->message);
    }
}

// The stock handler prints to stderr; this one drops the text.
void jpegOutputMessage(j_common_ptr) {}

// Progressive files with endless scans cost time without end; real ones have a dozen.
constexpr int kMaxJpegScans = 500;
// Working memory of the decoder (coefficient buffers of progressive files included).
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

// libjpeg calls this repeatedly while it works, which makes it a place to stop a long decode. The
// jump bypasses jpegErrorExit, so the message is written here by hand.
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

// jpeg_std_error fills in the whole handler table, so the overrides must come after it.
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
    // The last test keeps the cast to unsigned long for jpeg_mem_src from cutting the length where
    // that type is narrower than size_t.
    if (!data || length < 4 || length > ULONG_MAX) {
        out->error = "not a JPEG file of a readable size";
        return false;
    }

    jpeg_decompress_struct cinfo;
    JpegError error;
    installJpegErrors(&error);
    cinfo.err = &error.manager;
    // Assigned after setjmp and read after a longjmp; without volatile the value seen in the error
    // branch would be indeterminate.
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile cmykRow = nullptr;

    // Set before the first library call, since creating the decoder can already fail and jump
    // here.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(cmykRow);
        out->error = error.message;
        return false;
    }

    jpeg_create_decompress(&cinfo);
    // The memory manager exists only once the decoder is created, so the limit cannot be set
    // earlier.
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_progress_mgr progress;
    progress.progress_monitor = jpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);

    size_t bytes = 0;
    // Checked between the header and jpeg_start_decompress, so an oversized picture is refused
    // before its decoding buffers are allocated.
    if (!pixelBufferSize(cinfo.image_width, cinfo.image_height, maxDimension, &bytes)) {
        jpeg_destroy_decompress(&cinfo);
        out->error = "image size out of range";
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not into RGB, so four-ink files are fetched as CMYK and
    // converted below. Other files arrive as RGBA with an opaque fourth byte.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    // The buffer size came from the header's dimensions at four bytes per pixel; the row
    // arithmetic below holds only if the output agrees.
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
                // After this step 255 means no ink, whichever way the file stored it.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                // Scales by the black channel, rounding to nearest: c = 200 and k = 128 give
                // (25600 + 127) / 255 = 100. The row is converted in place, four bytes in and four
                // out.
                p[0] = static_cast<unsigned char>((c * k + 127) / 255);
                p[1] = static_cast<unsigned char>((m * k + 127) / 255);
                p[2] = static_cast<unsigned char>((yl * k + 127) / 255);
                p[3] = 255;
            }
        }
    }
    const bool complete = cinfo.output_scanline == height;
    // Finishing early is an error in libjpeg, hence the condition. It reads on to the end marker
    // and may still set the truncated flag, which is therefore tested afterwards.
    if (complete) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    if (!complete || error.truncated) {
        std::free(pixels);
        out->error = error.truncated ? error.message : "fewer rows than the header announces";
        return false;
    }
    return takePixels(out, pixels, static_cast<int>(width), static_cast<int>(height), false, false);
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
    // The library allocates the output and stores its final address and size when compression
    // finishes, so the results are handed over only after that.
    jpeg_mem_dest(&cinfo, &buffer, &bufferLength);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, which must be set first, and they reset the
    // quality, which must be set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast only satisfies libjpeg's non-const row type; the pixels are read. Each call
        // advances next_scanline, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    *out = buffer;
    *outLength = bufferLength;
    return true;
}

}  // namespace image_codecs
}  // namespace engine
