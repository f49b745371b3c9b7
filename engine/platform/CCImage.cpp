/*
 * Fills an image from a file, bytes in memory, raw pixels or rendered text, and writes it out as
 * PNG or JPEG. File and memory loads meet in decodeImageData, which follows the requested format
 * for WebP and raw data and otherwise lets decodeEncodedBytes choose a codec from the content.
 * Successful loads end in adoptPixels, which frees the old buffer and takes over the new one, so a
 * failed load leaves the earlier picture in place. The decoding helpers pass the reason for a
 * failure upwards, and the public entry point logs it once.
 */
#include "engine/platform/CCImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCImageCodecs.h"
#include "engine/platform/linux/CCTextRenderer.h"

namespace engine {

namespace {

bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // Without this check the subtraction below would wrap around for a text shorter than the
    // suffix.
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        // For "Photo.PNG" and ".png" the comparison starts at index 9 - 4 = 5, the dot. The casts
        // matter because tolower is undefined for negative char values.
        const unsigned char a = static_cast<unsigned char>(text[text.size() - n + i]);
        if (std::tolower(a) != std::tolower(static_cast<unsigned char>(suffix[i]))) return false;
    }
    return true;
}

}  // namespace

CCImage::CCImage() = default;

CCImage::~CCImage() { releasePixels(); }

// Leaves the object empty but reusable: the sizes go to zero with the pointer, so getDataLen never
// describes freed memory. The alpha flags and the bits per component keep their last values.
void CCImage::releasePixels() {
    std::free(m_pData);
    m_pData = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

// The buffer must come from malloc, hold four bytes per pixel and differ from the one already
// held, which is freed first. Both sides are narrowed to unsigned short, so they must not exceed
// 65535; kMaxDimension keeps well below that. The alpha flag says that the buffer has a fourth
// channel, not that some pixel is transparent.
void CCImage::adoptPixels(unsigned char* pixels, int width, int height, bool premultiplied) {
    releasePixels();
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = 8;
    m_bHasAlpha = true;
    m_bPreMulti = premultiplied;
}

bool CCImage::initWithImageFile(const char* strPath, EImageFormat imageType) {
    if (!strPath || !*strPath) {
        CCLog("CCImage::initWithImageFile(): no file name");
        return false;
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(strPath);
    // Why a file cannot be read is asked of the file system before reading, so the log line
    // names it; the reader itself only says that it failed.
    // A relative name that comes back unchanged was found nowhere in the resources.
    const bool found = !fullPath.empty() && (files->isAbsolutePath(strPath) || fullPath != strPath);
    struct stat info;
    if (!found) {
        // No system call has set errno for this case, so the usual "not found" text is taken from
        // ENOENT directly.
        CCLog("CCImage::initWithImageFile(): %s: %s", strPath, std::strerror(ENOENT));
        return false;
    }
    if (stat(fullPath.c_str(), &info) != 0) {
        CCLog("CCImage::initWithImageFile(): %s: %s", strPath, std::strerror(errno));
        return false;
    }
    // A directory also passes stat, so the file type needs its own test.
    if (!S_ISREG(info.st_mode)) {
        CCLog("CCImage::initWithImageFile(): %s: not a regular file", strPath);
        return false;
    }
    if (info.st_size == 0) {
        CCLog("CCImage::initWithImageFile(): %s: empty file", strPath);
        return false;
    }
    // The decoder takes the length as an int, and 0x7fffffff is the largest value a 32-bit int
    // holds; a bigger size would turn negative in the cast below.
    if (static_cast<unsigned long long>(info.st_size) > 0x7fffffffull) {
        CCLog("CCImage::initWithImageFile(): %s: file too large (%lld bytes)", strPath,
              static_cast<long long>(info.st_size));
        return false;
    }
    unsigned long size = 0;
    unsigned char* data = files->getFileData(fullPath.c_str(), "rb", &size);
    if (!data || size == 0) {
        // Covers a buffer returned with size zero as well; delete[] on null does nothing.
        delete[] data;
        CCLog("CCImage::initWithImageFile(): %s: cannot read the file", strPath);
        return false;
    }
    std::string reason;
    const bool ok = decodeImageData(data, static_cast<int>(size), imageType, 0, 0, 8, &reason);
    // The encoded bytes are finished with whether decoding worked or not, since the image keeps a
    // pixel buffer of its own. They are released with delete[], unlike the pixels, which use free.
    delete[] data;
    if (!ok) CCLog("CCImage::initWithImageFile(): %s: %s", strPath, reason.c_str());
    return ok;
}

bool CCImage::initWithImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                                int nBitsPerComponent) {
    std::string reason;
    if (decodeImageData(pData, nDataLen, eFmt, nWidth, nHeight, nBitsPerComponent, &reason)) return true;
    CCLog("CCImage::initWithImageData(): %s", reason.c_str());
    return false;
}

// The size and bits arguments count only for raw data; encoded pictures carry their own
// dimensions. The reason pointer must not be null, and it is written only on failure.
bool CCImage::decodeImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                              int nBitsPerComponent, std::string* reason) {
    if (!pData || nDataLen <= 0) {
        *reason = "no image data";
        return false;
    }
    // Asking for WebP by name keeps the colours straight and the premultiplied flag off. The same
    // bytes loaded under another format are recognised by content instead and come out
    // premultiplied if they have alpha, so the requested format changes the resulting pixels.
    if (eFmt == kFmtWebp) {
        image_codecs::DecodedImage decoded;
        if (!image_codecs::decodeWebp(static_cast<const unsigned char*>(pData), static_cast<size_t>(nDataLen),
                                      kMaxDimension, &decoded)) {
            *reason = "WebP: " + decoded.error;
            return false;
        }
        adoptPixels(decoded.pixels, decoded.width, decoded.height, false);
        return true;
    }
    if (eFmt == kFmtRawData) {
        if (_initWithRawData(pData, nDataLen, nWidth, nHeight, nBitsPerComponent, false)) return true;
        *reason = "raw pixels do not match their size";
        return false;
    }

    // Like the platform decoder, the bytes say what they are, whatever format was asked for.
    return decodeEncodedBytes(static_cast<const unsigned char*>(pData), static_cast<size_t>(nDataLen),
                              kMaxDimension, true, reason);
}

// Each codec fills the same DecodedImage, so the shared tail can either report its error or hand
// its pixels over. The length and dimension limit go to the codec unchanged.
bool CCImage::decodeEncodedBytes(const unsigned char* bytes, size_t length, int maxDimension, bool takeTiff,
                                 std::string* reason) {
    using namespace image_codecs;
    DecodedImage decoded;
    bool ok = false;
    // Stays empty when no codec is chosen, so those messages appear without a format prefix.
    const char* kind = "";
    switch (sniff(bytes, length)) {
        case Container::Png:
            kind = "PNG: ";
            ok = decodePng(bytes, length, maxDimension, &decoded);
            break;
        case Container::Jpeg:
            kind = "JPEG: ";
            ok = decodeJpeg(bytes, length, maxDimension, &decoded);
            break;
        case Container::Tiff:
            // Leaving the switch here keeps ok false, so a refused TIFF takes the same failure
            // path as unknown bytes, with a message that does not list TIFF.
            if (!takeTiff) {
                decoded.error = "not a PNG, JPEG or WebP image";
                break;
            }
            kind = "TIFF: ";
            ok = decodeTiff(bytes, length, maxDimension, &decoded);
            break;
        case Container::Webp:
            kind = "WebP: ";
            ok = decodeWebp(bytes, length, maxDimension, &decoded);
            if (ok && decoded.hasAlpha) {
                // The WebP decoder delivers straight colours, so they are multiplied here and the
                // flag is set along with them; changing one without the other would make later
                // users misread the pixels. The cast makes the pixel count a size_t product.
                premultiply(decoded.pixels, static_cast<size_t>(decoded.width) * decoded.height);
                decoded.premultiplied = true;
            }
            break;
        case Container::Unknown:
            decoded.error =
                takeTiff ? "not a PNG, JPEG, TIFF or WebP image" : "not a PNG, JPEG or WebP image";
            break;
    }
    if (!ok) {
        *reason = kind + decoded.error;
        return false;
    }
    // Ownership of the pixels moves to the image here, so they must not be freed afterwards.
    adoptPixels(decoded.pixels, decoded.width, decoded.height, decoded.premultiplied);
    return true;
}

// Copies the caller's pixels, so the caller keeps its own buffer. Nothing is logged, and a failure
// leaves the current picture alone because the copy is adopted last.
bool CCImage::_initWithRawData(void* pData, int nDatalen, int nWidth, int nHeight, int nBitsPerComponent,
                               bool /*bPreMulti*/) {
    size_t bytes = 0;
    if (!pData || nDatalen <= 0) return false;
    if (!image_codecs::pixelBufferSize(nWidth, nHeight, kMaxDimension, &bytes)) return false;
    // A longer input is accepted and its tail ignored; a shorter one would make memcpy read past
    // its end.
    if (static_cast<size_t>(nDatalen) < bytes) return false;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) return false;
    std::memcpy(pixels, pData, bytes);
    // Raw pixels keep the image's premultiplied flag as it was.
    const bool premultiplied = m_bPreMulti;
    adoptPixels(pixels, nWidth, nHeight, premultiplied);
    // Must follow adoptPixels, which sets the value to 8. The number is only recorded: the size
    // check and the copy do not depend on it.
    m_nBitsPerComponent = nBitsPerComponent;
    return true;
}

// Gives straight pixels like a WebP request through decodeImageData, but drops the decoder's error
// text and logs nothing.
bool CCImage::_initWithWebpData(void* pData, int nDataLen) {
    if (!pData || nDataLen <= 0) return false;
    image_codecs::DecodedImage decoded;
    if (!image_codecs::decodeWebp(static_cast<const unsigned char*>(pData), static_cast<size_t>(nDataLen),
                                  kMaxDimension, &decoded))
        return false;
    adoptPixels(decoded.pixels, decoded.width, decoded.height, false);
    return true;
}

bool CCImage::initWithString(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                             const char* pFontName, int nSize) {
    // The remaining parameters take their declared defaults: tint 1, 1, 1 and neither shadow nor
    // outline.
    return initWithStringShadowStroke(pText, nWidth, nHeight, eAlignMask, pFontName, nSize);
}

bool CCImage::initWithStringShadowStroke(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                                         const char* pFontName, int nSize, float textTintR, float textTintG,
                                         float textTintB, bool shadow, float shadowOffsetX,
                                         float shadowOffsetY, float /*shadowOpacity*/, float shadowBlur,
                                         bool stroke, float strokeR, float strokeG, float strokeB,
                                         float strokeSize) {
    if (!pText) {
        CCLog("CCImage::initWithStringShadowStroke(): no text");
        return false;
    }
    text_render::TextStyle style;
    style.fontName = pFontName ? pFontName : "";
    style.fontSize = nSize;
    style.width = nWidth;
    style.height = nHeight;
    // Both alignments travel in one number: kAlignTopRight is 0x12, whose high four bits 1 mean
    // top and low four bits 2 mean right.
    style.align = static_cast<int>(eAlignMask);
    style.red = textTintR;
    style.green = textTintG;
    style.blue = textTintB;
    style.shadow = shadow;
    style.shadowX = shadowOffsetX;
    style.shadowY = shadowOffsetY;
    style.shadowBlur = shadowBlur;
    style.outline = stroke;
    style.outlineRed = strokeR;
    style.outlineGreen = strokeG;
    style.outlineBlue = strokeB;
    style.outlineWidth = strokeSize;
    image_codecs::DecodedImage rendered;
    if (!text_render::renderText(pText, style, kMaxDimension, &rendered)) {
        CCLog("CCImage::initWithStringShadowStroke(): %s", rendered.error.c_str());
        return false;
    }
    adoptPixels(rendered.pixels, rendered.width, rendered.height, true);
    return true;
}

// Builds a separate pixel buffer in the layout the encoder needs, encodes it in memory and writes
// the file last, so the image itself is never changed. Alpha survives only for a ".png" path with
// bIsToRGB false; as that parameter defaults to true, a plain call drops it.
bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB) {
    if (!pszFilePath) {
        CCLog("CCImage::saveToFile(): no path");
        return false;
    }
    const std::string path(pszFilePath);
    if (!m_pData || m_nWidth == 0 || m_nHeight == 0) {
        CCLog("CCImage::saveToFile(): %s: the image holds no pixels", path.c_str());
        return false;
    }
    const bool png = endsWithIgnoringCase(path, ".png");
    const int channels = (png && m_bHasAlpha && !bIsToRGB) ? 4 : 3;
    const size_t count = static_cast<size_t>(m_nWidth) * m_nHeight;

    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(count * channels));
    if (!pixels) {
        CCLog("CCImage::saveToFile(): %s: no memory for %dx%d pixels", path.c_str(), m_nWidth, m_nHeight);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        // The source always advances four bytes per pixel and the target three or four: with three
        // channels, pixel 2 is read at offset 8 and written at offset 6.
        const unsigned char* source = m_pData + i * 4;
        unsigned char* target = pixels + i * channels;
        if (channels == 4) {
            // The buffer is written as premultiplied RGBA; PNG stores straight alpha.
            const unsigned a = source[3];
            // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A colour above its alpha would exceed a byte, as 200 at alpha 100 gives 510, so
            // the result is capped at 255. Alpha zero would divide by zero and yields black
            // instead.
            for (int c = 0; c < 3; ++c)
                target[c] =
                    a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (source[c] * 255u + a / 2) / a));
            target[3] = source[3];
        } else {
            // Colours are copied as stored, so premultiplied translucent pixels look as if laid
            // over black.
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }

    // Starting from null keeps the free below valid when the encoder fails without giving a
    // buffer.
    unsigned char* encoded = nullptr;
    size_t encodedLength = 0;
    const bool encodedOk =
        png ? image_codecs::encodePng(pixels, m_nWidth, m_nHeight, channels, &encoded, &encodedLength)
            : image_codecs::encodeJpeg(pixels, m_nWidth, m_nHeight, 100, &encoded, &encodedLength);
    std::free(pixels);
    // Set beforehand for an encoding failure, where the write is skipped; the writer receives the
    // same string for a reason of its own.
    std::string reason = png ? "cannot be encoded as PNG" : "cannot be encoded as JPEG";
    const bool ok = encodedOk && ccWriteFileAtomically(path, encoded, encodedLength, &reason);
    std::free(encoded);
    if (!ok) CCLog("CCImage::saveToFile(): %s: %s", path.c_str(), reason.c_str());
    return ok;
}

}  // namespace engine
