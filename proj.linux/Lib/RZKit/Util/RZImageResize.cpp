/*
 * Draws engine images into new pixel buffers with pixman, or copies them. The fit and fill methods
 * work out one scale and a rectangle, then hand both to imageWithImageScaledToSizeInRect, which
 * does the drawing; an image already smaller than the target in both directions skips that step
 * and is copied. Each result is a fresh autoreleased image with its own buffer, and the input's
 * pixels are left as they were. Drawn results are premultiplied, while a copy keeps the flag of
 * its input.
 */
#include "Lib/RZKit/Util/RZImageResize.h"

#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Lib/RZKit/Util/RZImageCache.h"
#include "engine/platform/CCImage.h"

using engine::CCImage;
using engine::CCRect;
using engine::CCSize;

namespace razorbill {

namespace {

// An engine image that takes a pixel buffer made here.
class DrawnImage : public CCImage {
public:
    // The buffer belongs to the image from here on, so callers must neither free nor reuse it.
    void adopt(unsigned char* pixels, int width, int height, bool premultiplied) {
        adoptPixels(pixels, width, height, premultiplied);
    }
};

// The pixel size and the premultiplied flag carry over, and the screen's scale plays no part. Null
// when memory runs out.
CCImage* copyOf(CCImage* image) {
    const size_t bytes = static_cast<size_t>(image->getDataLen());
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) return nullptr;
    std::memcpy(pixels, image->getData(), bytes);
    auto* copy = new DrawnImage();
    copy->adopt(pixels, image->getWidth(), image->getHeight(), image->isPremultipliedAlpha());
    copy->autorelease();
    return copy;
}

// Strict in both directions, comparing image pixels with the size's points: 50 x 100 against 100 x
// 100 is not smaller, so it goes through the scaling.
bool smallerInBoth(CCImage* image, const CCSize& size) {
    return image->getWidth() < size.width && image->getHeight() < size.height;
}

}  // namespace

float RZImageResize::drawingScale() { return RZImageCache::screenScale(); }

CCImage* RZImageResize::imageWithImageScaledToSizeInRect(CCImage* image, const CCSize& size,
                                                         const CCRect& rect) {
    if (!image || !image->getData() || image->getWidth() == 0 || image->getHeight() == 0) return nullptr;
    const float scale = drawingScale();
    // Only a scale of exactly 2 doubles the pixels and makes the result opaque; any other scale
    // draws one pixel per point and keeps transparency.
    const bool retina = scale == 2.0f;
    const float factor = retina ? 2.0f : 1.0f;
    const double outWidth = std::round(size.width * factor);
    const double outHeight = std::round(size.height * factor);
    // Written as a negated conjunction so that a NaN size fails too. The upper limit also keeps
    // both values within the 16 bits of the fill rectangle below.
    if (!(outWidth >= 1 && outHeight >= 1 && outWidth <= kMaxDimension && outHeight <= kMaxDimension))
        return nullptr;
    if (!(rect.size.width > 0 && rect.size.height > 0)) return nullptr;
    const int width = static_cast<int>(outWidth);
    const int height = static_cast<int>(outHeight);

    // pixman draws premultiplied colour; straight pixels are multiplied on a copy.
    const int srcWidth = image->getWidth();
    const int srcHeight = image->getHeight();
    // A private copy, because the multiplication below must not touch the caller's image. It has
    // to outlive src, since pixman reads these bytes in place.
    std::vector<uint8_t> source(image->getData(), image->getData() + image->getDataLen());
    if (!image->isPremultipliedAlpha()) {
        for (size_t i = 0; i < source.size(); i += 4) {
            const unsigned a = source[i + 3];
            // Adding 127 rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            for (int c = 0; c < 3; ++c) source[i + c] = static_cast<uint8_t>((source[i + c] * a + 127) / 255);
        }
    }

    // Zeroed memory is fully transparent, which is the background when the result is not opaque.
    auto* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(width) * height, 4));
    if (!pixels) return nullptr;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, srcWidth, srcHeight,
                                                   reinterpret_cast<uint32_t*>(source.data()), srcWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height,
                                                   reinterpret_cast<uint32_t*>(pixels), width * 4);
    if (!src || !dst) {
        if (src) pixman_image_unref(src);
        if (dst) pixman_image_unref(dst);
        // pixman does not own bits handed to it, so unreferencing dst leaves this buffer to be
        // freed here.
        std::free(pixels);
        return nullptr;
    }
    if (retina) {
        // An opaque context: black where nothing is drawn.
        const pixman_color_t black = {0, 0, 0, 0xffff};
        const pixman_rectangle16_t all = {0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &black, 1, &all);
    }

    // Destination pixel -> source pixel: undo the rectangle's placement and scale.
    const double sx = srcWidth / (rect.size.width * factor);
    const double sy = srcHeight / (rect.size.height * factor);
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    pixman_transform_scale(&transform, nullptr, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(-rect.origin.x * factor * sx),
                               pixman_double_to_fixed(-rect.origin.y * factor * sy));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples outside the source are transparent, so the background stays visible around the
    // rectangle.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
    pixman_image_unref(src);
    pixman_image_unref(dst);

    if (retina) {
        // Index 3 is the alpha byte of the first pixel and every fourth byte after it is the next
        // one's.
        for (size_t i = 3; i < static_cast<size_t>(width) * height * 4; i += 4) pixels[i] = 255;
    }
    auto* result = new DrawnImage();
    result->adopt(pixels, width, height, true);
    result->autorelease();
    return result;
}

CCImage* RZImageResize::imageWithImageScaledToFitToSize(CCImage* image, const CCSize& size) {
    if (!image || image->getWidth() == 0 || image->getHeight() == 0) return nullptr;
    if (smallerInBoth(image, size)) return copyOf(image);
    const float w = image->getWidth();
    const float h = image->getHeight();
    // The smaller ratio keeps both sides inside: 400 x 200 into 100 x 100 gives 0.25 and a result
    // of 100 x 50. A very thin image can round to less than one pixel, which yields null.
    const float s = std::fmin(size.width / w, size.height / h);
    return imageWithImageScaledToSizeInRect(image, CCSize(w * s, h * s), CCRect(0, 0, w * s, h * s));
}

CCImage* RZImageResize::imageWithImageScaledToFillToSize(CCImage* image, const CCSize& size) {
    if (!image || image->getWidth() == 0 || image->getHeight() == 0) return nullptr;
    if (smallerInBoth(image, size)) return copyOf(image);
    const float w = image->getWidth();
    const float h = image->getHeight();
    const float rw = size.width / w;
    const float rh = size.height / h;
    // The larger ratio leaves no gap: 400 x 200 into 100 x 100 gives 0.5, so the image is drawn
    // 200 x 100.
    const float s = std::fmax(rw, rh);
    const float scaledWidth = w * s;
    const float scaledHeight = h * s;
    float x = 0;
    float y = 0;
    // Only the direction with the smaller ratio overflows, and half its excess becomes a negative
    // origin: (100 - 200) * 0.5 = -50 in that example.
    if (rw > rh) {
        y = (size.height - scaledHeight) * 0.5f;
    } else {
        x = (size.width - scaledWidth) * 0.5f;
    }
    return imageWithImageScaledToSizeInRect(image, size, CCRect(x, y, scaledWidth, scaledHeight));
}

}  // namespace razorbill
