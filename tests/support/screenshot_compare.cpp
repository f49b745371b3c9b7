/*
 * Compares a captured frame with a reference picture and keeps evidence when they differ.
 * compareScreenshot() ties the steps together: readPng() brings both files to the same 8-bit RGBA
 * layout, compareImages() decides, and on a failure writePng() stores the frame and the picture
 * made by differenceImage(). Problems with files are reported through error texts that end up in
 * the comparison's message. The verdict and the difference picture judge a pixel alike, by its
 * worst channel.
 */
#include "support/screenshot_compare.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace lftest {

namespace {

// "shots/menu.png" becomes "menu". A name that is nothing but ".png" is kept whole.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return name;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

int channelDifference(std::uint8_t a, std::uint8_t b) {
    return std::abs(static_cast<int>(a) - static_cast<int>(b));
}

}  // namespace

// The image is filled in only at the very end, so after a failure it is as the caller passed it;
// compareScreenshot() relies on this for an unreadable reference. The error pointer may be null.
bool readPng(const std::string& path, RgbaImage* image, std::string* error) {
    // The classic reader: the simplified one takes 16-bit files for linear light and
    // re-encodes them, where a screenshot wants its values scaled.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error) *error = path + ": cannot open";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // These are declared ahead of setjmp because longjmp runs no destructors; they are destroyed
    // at the ordinary return instead.
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // A libpng error in any call below jumps back to this condition with a non-zero value, so this
    // one block cleans up for all of them. The test of info comes first because png may be null,
    // and png_jmpbuf must not be used on it then.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        if (error) *error = path + ": not a readable PNG file";
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);  // palette and low-bit grey to 8 bits, transparency to alpha
    // Scales 16-bit channels to the 8-bit range, so 65535 becomes 255. Together with the calls
    // around it this makes every pixel four bytes, which the buffer size below depends on.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Only files that still have no alpha get this opaque one; existing transparency is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the conversions above and precede the reading of rows, so that libpng applies
    // them to its row layout.
    png_read_update_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // The cast comes first so that the product is not computed in 32 bits: 40000 x 40000 pixels
    // need 6.4 billion bytes.
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    // The row pointers lead into the one pixel buffer, so it must not be resized after this. With
    // a width of 10, row 2 starts at byte 80.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &pixels[static_cast<std::size_t>(y) * width * 4];
    png_read_image(png, rows.data());
    // Reads on to the end of the file, so damage after the last row can also fail the read.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels = std::move(pixels);
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string* error) {
    // The signs are tested before the casts, which would turn a negative size into a huge one. A 2
    // x 3 picture must have exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        if (error) *error = path + ": not a whole RGBA picture";
        return false;
    }
    png_image png;
    // libpng's simplified interface wants the structure zeroed, with the version set, before its
    // first use.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the samples as they are; the second, the row stride, means rows packed
    // without gaps.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        if (error) *error = path + ": " + png.message;
        return false;
    }
    return true;
}

// Both pictures must hold width * height * 4 bytes, since only the sizes are compared before the
// pixels are indexed. On a size mismatch the counts stay 0 and only the message is set.
ScreenshotComparison compareImages(const RgbaImage& actual, const RgbaImage& reference,
                                   const ScreenshotTolerance& tolerance) {
    ScreenshotComparison result;
    if (actual.width != reference.width || actual.height != reference.height) {
        std::ostringstream why;
        why << "the frame is " << actual.width << "x" << actual.height << ", the reference "
            << reference.width << "x" << reference.height;
        result.message = why.str();
        return result;
    }
    result.pixelCount = static_cast<std::size_t>(actual.width) * static_cast<std::size_t>(actual.height);
    for (std::size_t i = 0; i < result.pixelCount; ++i) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c)
            worst = std::max(worst, channelDifference(actual.pixels[i * 4 + c], reference.pixels[i * 4 + c]));
        result.worstChannelDifference = std::max(result.worstChannelDifference, worst);
        // The worst channel decides, so a pixel counts once however many of its channels are off.
        if (worst > tolerance.maxChannelDifference) ++result.offPixels;
    }
    // With the default share, a 640 x 480 frame has 307200 pixels and a bound of 307.2: 307 off
    // pixels match, 308 do not.
    result.matches = static_cast<double>(result.offPixels) <=
                     tolerance.maxOffPixelShare * static_cast<double>(result.pixelCount);
    if (!result.matches) {
        std::ostringstream why;
        why << result.offPixels << " of " << result.pixelCount << " pixels differ by more than "
            << tolerance.maxChannelDifference << " in a channel (at most " << tolerance.maxOffPixelShare * 100
            << "% may), the largest difference is " << result.worstChannelDifference;
        result.message = why.str();
    }
    return result;
}

// Pictures of different sizes give an empty one with width 0, which compareScreenshot() takes as
// nothing to write.
RgbaImage differenceImage(const RgbaImage& actual, const RgbaImage& reference,
                          const ScreenshotTolerance& tolerance) {
    RgbaImage out;
    if (actual.width != reference.width || actual.height != reference.height) return out;
    out.width = actual.width;
    out.height = actual.height;
    out.pixels.resize(actual.pixels.size());
    const std::size_t count = out.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c)
            worst = std::max(worst, channelDifference(actual.pixels[i * 4 + c], reference.pixels[i * 4 + c]));
        std::uint8_t* pixel = &out.pixels[i * 4];
        // With a tolerance of 8, a difference of 9 is red and one of 1 to 8 yellow; an equal pixel
        // is dimmed, 200 becoming 50.
        if (worst > tolerance.maxChannelDifference) {
            pixel[0] = 255, pixel[1] = 0, pixel[2] = 0;
        } else if (worst > 0) {
            pixel[0] = 255, pixel[1] = 255, pixel[2] = 0;
        } else {
            for (std::size_t c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(actual.pixels[i * 4 + c] / 4);
        }
        // Fully opaque whatever the frame's own alpha, so marks on transparent pixels stay
        // visible.
        pixel[3] = 255;
    }
    return out;
}

ScreenshotComparison compareScreenshot(const std::string& actualPath, const std::string& referencePath,
                                       const std::string& failureFolder,
                                       const ScreenshotTolerance& tolerance) {
    ScreenshotComparison result;
    RgbaImage actual;
    RgbaImage reference;
    std::string error;
    // Without a frame there is nothing to keep, so this ends here even when a failure folder is
    // given.
    if (!readPng(actualPath, &actual, &error)) {
        result.message = "cannot read the frame: " + error;
        return result;
    }
    if (!readPng(referencePath, &reference, &error)) {
        // No return here: the frame was read and is still kept below, though there is nothing to
        // compare it with.
        result.message = "cannot read the reference: " + error;
    } else {
        result = compareImages(actual, reference, tolerance);
        if (result.matches) return result;
    }
    if (failureFolder.empty()) return result;

    const std::string name = baseName(actualPath);
    // The name comes from the frame's file name alone, so frames of the same name from different
    // folders replace each other in one failure folder.
    const std::string kept = inFolder(failureFolder, name + "-actual.png");
    if (writePng(kept, actual, &error)) {
        result.keptActualPath = kept;
        result.message += "\n  actual frame: " + kept;
    } else {
        result.message += "\n  cannot keep the actual frame: " + error;
    }
    // An unread reference is still 0 x 0 and so differs in size; the result is then empty and no
    // difference file is written.
    const RgbaImage difference = differenceImage(actual, reference, tolerance);
    if (difference.width > 0) {
        const std::string path = inFolder(failureFolder, name + "-difference.png");
        if (writePng(path, difference, &error)) {
            result.differencePath = path;
            result.message += "\n  differences (red: over the tolerance, yellow: within): " + path;
        } else {
            result.message += "\n  cannot write the differences: " + error;
        }
    }
    result.message += "\n  reference: " + referencePath;
    return result;
}

}  // namespace lftest
