/*
 * Decodes a TIFF held in memory to 8-bit RGBA, premultiplied where it has alpha. libtiff reads
 * through callbacks over a cursor on the caller's bytes, and its first error message lands in the
 * result's error string. Grey and RGB files with 8 or 16-bit unsigned samples are read sample by
 * sample: a row reader hides strips, tiles and planes, then alpha is applied and the orientation
 * flips follow. Other layouts go through libtiff's own RGBA conversion, whose packed pixels are
 * rewritten in place. The cursor and the error string must outlive the open TIFF handle, since the
 * callbacks use both until it is closed.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/linux/CCImageCodecs.h"

namespace engine {
namespace image_codecs {

namespace {

// The offset may lie beyond the length after a seek; tiffRead then returns no bytes.
struct TiffSource {
    const unsigned char* data;
    toff_t length;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* target, tmsize_t count) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->offset >= source->length) return 0;
    toff_t available = source->length - source->offset;
    // A read across the end is shortened, and libtiff sees the short count: with 100 bytes, offset
    // 90 and a request for 20, it gets 10.
    toff_t n = static_cast<toff_t>(count) < available ? static_cast<toff_t>(count) : available;
    std::memcpy(target, source->data + source->offset, static_cast<size_t>(n));
    source->offset += n;
    return static_cast<tmsize_t>(n);
}

// The source is read-only, so a write reports failure.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->offset;
    else if (whence == SEEK_END)
        base = source->length;
    // Refuses a sum that would wrap around 64 bits; all bits set is libtiff's value for a failed
    // seek. A start-relative seek has base 0 and cannot fail here.
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    source->offset = base + offset;
    return source->offset;
}

// Nothing to release: the bytes belong to the caller of decodeTiff.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->length; }
// Zero tells libtiff that no mapping is available, so it goes through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// Keeps libtiff's first error, in its own words, for the caller's log line.
int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    std::string* error = static_cast<std::string*>(user);
    // Later errors are often consequences of the first, so they do not replace it.
    if (error && error->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        *error = module && *module ? std::string(module) + ": " + text : std::string(text);
    }
    // A nonzero result marks the message as handled, which keeps libtiff from passing it on to its
    // global handler.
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

// Fills the layout and returns true when decodeTiffSamples can handle the file. False is no error:
// it sends decodeTiff to the RGBA interface, and a partly filled layout is then ignored.
bool explicitTiffLayout(TIFF* tif, TiffLayout* layout) {
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    // This tag has no default to fall back on. The ones below do, so a file may leave them out.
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
    // Guarantees that the colour samples read for each pixel exist.
    if (samples < layout->colours) return false;
    layout->samples = samples;
    layout->bits = bits;
    layout->inverted = photometric == PHOTOMETRIC_MINISWHITE;
    layout->separate = planar == PLANARCONFIG_SEPARATE;

    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    // Only the first extra sample can be alpha; further ones are skipped over when pixels are
    // read. The array of kinds belongs to libtiff and is not freed here.
    if (samples > layout->colours && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) &&
        extraCount > 0 && extraKinds) {
        switch (extraKinds[0]) {
            case EXTRASAMPLE_ASSOCALPHA:
                layout->alpha = TiffLayout::Alpha::Associated;
                break;
            case EXTRASAMPLE_UNASSALPHA:
                layout->alpha = TiffLayout::Alpha::Unassociated;
                break;
            // Four-sample RGB with an unspecified extra therefore counts as associated alpha,
            // while two-sample grey with the same marking stays opaque.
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
    // Borrows the TIFF handle, which must stay open as long as the reader is in use. Pointers
    // returned by row() refer to its own vectors and may be invalid after the next call.
    TiffRowReader(TIFF* tif, const TiffLayout& layout, uint32_t width)
        : m_tif(tif), m_layout(layout), m_width(width), m_tiled(TIFFIsTiled(tif) != 0) {}

    // Row y's samples as 0..max values; null on a read failure.
    const uint16_t* row(uint32_t y) {
        if (m_tiled) return tiledRow(y);
        m_row.resize(static_cast<size_t>(m_width) * m_layout.samples);
        // Contiguous files deliver all samples of a row in one read; separate planes take one read
        // per sample, merged into the same row.
        const uint16_t planes = m_layout.separate ? m_layout.samples : 1;
        // For separate planes this is the size of one plane's row, matching what each read below
        // delivers.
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
        // A row or tile shorter than the layout implies is rejected instead of being read past its
        // end.
        if (static_cast<size_t>(count) * bytesPerSample > available) return false;
        // For separate planes the samples are spread out: with three planes, sample i of plane 1
        // goes to target[i * 3 + 1]. Contiguous data is copied straight through.
        const size_t step = m_layout.separate ? m_layout.samples : 1;
        uint16_t* out = target + (m_layout.separate ? plane : 0);
        for (uint32_t i = 0; i < count; ++i, out += step) {
            if (bytesPerSample == 1) {
                *out = bytes[i];
            } else {
                uint16_t value;  // already in this machine's order: libtiff swaps
                // memcpy because the byte buffer gives no promise of 16-bit alignment.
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
        // First row of the band of tiles: with tiles 128 high, row 300 gives 300 - 44 = 256.
        const uint32_t bandTop = y - y % tileHeight;
        // Reading rows from top to bottom decodes each tile once; jumping between bands would
        // decode them again.
        if (!m_bandLoaded || bandTop != m_bandTop) {
            const tmsize_t tileSize = TIFFTileSize(m_tif);
            if (tileSize <= 0) return nullptr;
            m_buffer.resize(static_cast<size_t>(tileSize));
            // Sized for the full tile height, so the last band has room for tile rows that lie
            // below the picture.
            m_band.assign(rowSamples * tileHeight, 0);
            const uint16_t planes = m_layout.separate ? m_layout.samples : 1;
            const uint32_t perPixel = m_layout.separate ? 1 : m_layout.samples;
            for (uint16_t plane = 0; plane < planes; ++plane) {
                for (uint32_t x0 = 0; x0 < m_width; x0 += tileWidth) {
                    if (TIFFReadTile(m_tif, m_buffer.data(), x0, bandTop, 0, plane) < 0) return nullptr;
                    // The rightmost tile usually sticks out of the picture: at width 300 with
                    // tiles 128 wide, the one at x0 = 256 supplies 44 columns.
                    const uint32_t columns = std::min(tileWidth, m_width - x0);
                    // The distance between rows inside a tile uses the full tile width, even when
                    // fewer columns are taken from it.
                    const size_t tileRowBytes =
                        static_cast<size_t>(tileWidth) * perPixel * (m_layout.bits / 8);
                    for (uint32_t r = 0; r < tileHeight; ++r) {
                        // The tile size comes from libtiff and the row size from the tags; this
                        // makes sure that they agree before the row is read.
                        if ((r + 1) * tileRowBytes > m_buffer.size()) return nullptr;
                        uint16_t* target =
                            m_band.data() + r * rowSamples + static_cast<size_t>(x0) * m_layout.samples;
                        if (!scatter(m_buffer.data() + r * tileRowBytes, tileRowBytes, columns * perPixel,
                                     plane, target))
                            return nullptr;
                    }
                }
            }
            // Recorded after every plane and tile is unpacked, so the remaining rows of the band
            // skip the reads.
            m_bandTop = bandTop;
            m_bandLoaded = true;
        }
        // Row 300 in the band starting at 256 is its row 44.
        return m_band.data() + static_cast<size_t>(y - bandTop) * rowSamples;
    }

    TIFF* m_tif;
    TiffLayout m_layout;
    uint32_t m_width;
    bool m_tiled;
    // Raw bytes of the latest scanline or tile, before scatter turns them into samples.
    std::vector<unsigned char> m_buffer;
    std::vector<uint16_t> m_row;
    // Interleaved samples of one whole band of tiles. Files in strips use m_row instead.
    std::vector<uint16_t> m_band;
    uint32_t m_bandTop = 0;
    bool m_bandLoaded = false;
};

// Premultiplied 8-bit RGBA from the explicit layouts, rounding once at the end so 16-bit
// files keep their precision through the multiply.
bool decodeTiffSamples(TIFF* tif, const TiffLayout& layout, uint32_t width, uint32_t height,
                       unsigned char* pixels, std::string* error) {
    const uint64_t max = layout.bits == 16 ? 65535u : 255u;
    // Scales 0..max to 0..255, rounding to nearest: 32768 of 65535 gives 8388607 / 65535 = 128.
    // With 8-bit samples the value comes out unchanged.
    auto to8 = [max](uint64_t value) { return static_cast<unsigned char>((value * 255 + max / 2) / max); };
    TiffRowReader reader(tif, layout, width);
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* samples = reader.row(y);
        if (!samples) {
            // libtiff's own message, if it gave one, is preferred over this general one.
            if (error->empty()) *error = "cannot read row " + std::to_string(y);
            return false;
        }
        unsigned char* out = pixels + static_cast<size_t>(y) * width * 4;
        // The step covers all samples of a pixel, so extra samples after the alpha are passed
        // over.
        for (uint32_t x = 0; x < width; ++x, samples += layout.samples, out += 4) {
            uint64_t colour[3];
            for (int c = 0; c < 3; ++c) {
                // Grey repeats its single sample in all three colours.
                uint64_t value = samples[layout.colours == 1 ? 0 : c];
                // Inverted before the alpha is applied, because the multiply and the clamp below
                // expect 0 to be black. The alpha sample itself is never inverted.
                if (layout.inverted) value = max - value;
                colour[c] = value;
            }
            // The alpha sample directly follows the colours. Without one, max stands for opaque,
            // and the clamp below then changes nothing.
            const uint64_t alpha = layout.alpha == TiffLayout::Alpha::None ? max : samples[layout.colours];
            for (int c = 0; c < 3; ++c) {
                if (layout.alpha == TiffLayout::Alpha::Unassociated) {
                    // Multiplied at the file's own depth. In an 8-bit file, colour 200 with alpha
                    // 128 becomes (25600 + 127) / 255 = 100.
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
    // Orientations that also swap rows and columns get just their flips, so width and height stay
    // as the file states them. Bottom-right gets both flips, a half turn.
    const bool flipH = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_RIGHTTOP ||
                       orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT;
    const bool flipV = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT ||
                       orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_LEFTBOT;
    // Treats a pixel as one unit, so reversing a row keeps the four bytes of each pixel in order.
    uint32_t* rgba = reinterpret_cast<uint32_t*>(pixels);
    if (flipH) {
        for (uint32_t y = 0; y < height; ++y)
            std::reverse(rgba + static_cast<size_t>(y) * width, rgba + static_cast<size_t>(y + 1) * width);
    }
    if (flipV) {
        // Swaps rows from the outside in. With five rows it exchanges 0 with 4 and 1 with 3, and
        // the middle one stays.
        for (uint32_t y = 0; y < height / 2; ++y)
            std::swap_ranges(rgba + static_cast<size_t>(y) * width, rgba + static_cast<size_t>(y + 1) * width,
                             rgba + static_cast<size_t>(height - 1 - y) * width);
    }
}

// Every other layout (palette, bilevel, YCbCr, CMYK...) through libtiff's RGBA interface.
bool decodeTiffRgba(TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, bool* hasAlpha,
                    std::string* error) {
    // libtiff expects room for 1024 characters here.
    char message[1024] = {};
    TIFFRGBAImage image;
    // The argument 1 makes libtiff stop at the first read error, so a damaged file fails instead
    // of yielding a partly filled picture.
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 1, message)) {
        if (error->empty()) *error = message;
        return false;
    }
    // Has to be set between Begin and Get. libtiff's raster otherwise starts at the bottom row.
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
        // The raster and the output share memory. The packed pixel is copied first, since the four
        // writes below overwrite that same pixel; writing byte by byte gives R, G, B, A order on
        // any machine.
        const uint32_t abgr = raster[i];
        // Without alpha the limit is 255 and the colours pass unchanged. With alpha 128, a stored
        // red of 200 is lowered to 128.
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
    // The handler writes straight into the result's error string, from opening until the handle is
    // closed.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &out->error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    // One allocation never needs more than a full picture at the size cap.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxDimension) * maxDimension * 4);

    // libtiff keeps this pointer and passes it to each callback, so the struct has to live until
    // TIFFClose.
    TiffSource source = {data, static_cast<toff_t>(length), 0};
    // In the mode string, r opens for reading and m turns memory mapping off, in line with
    // tiffMap.
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    // The handle keeps its own copy of the settings, so the options can go whether or not the open
    // succeeded.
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
        // From the successful open onward, every way out has to close the handle.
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
        // Only this path needs it: the RGBA interface is asked for top-left rows and does its own
        // flipping.
        if (ok) orientTopLeft(tif, pixels, width, height);
        hasAlpha = layout.alpha != TiffLayout::Alpha::None;
    } else {
        // The buffer holds four bytes per pixel and malloc aligns it for any basic type, so it can
        // serve as libtiff's 32-bit raster.
        ok = decodeTiffRgba(tif, width, height, reinterpret_cast<uint32_t*>(pixels), &hasAlpha, &out->error);
    }
    // Closed before the result is examined, so success and failure share one close.
    TIFFClose(tif);
    if (!ok) {
        std::free(pixels);
        return false;
    }
    out->error.clear();  // warnings-turned-errors of a file that still decoded
    // Both paths leave pixels with alpha already multiplied, so the same flag serves for hasAlpha
    // and premultiplied. From here the pixels belong to the result.
    return takePixels(out, pixels, static_cast<int>(width), static_cast<int>(height), hasAlpha, hasAlpha);
}

}  // namespace image_codecs
}  // namespace engine
