/*
 * Copies an engine image's RGBA pixels and turns that copy into PNG bytes, JPEG bytes or a new
 * engine image. Both encoders work from temporary buffers and leave the stored pixels alone, so
 * one picture can be encoded repeatedly.
 */
#include "platform/CCImage_Linux.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCImageCodecs.h"

CCImage_Linux::CCImage_Linux(engine::CCImage* image) {
    // Returning here leaves the size at zero and _pixels empty, which is what the other methods
    // test through empty().
    if (!image || !image->getData() || image->getWidth() == 0 || image->getHeight() == 0) return;
    _width = image->getWidth();
    _height = image->getHeight();
    _premultiplied = image->isPremultipliedAlpha();
    _pixels.assign(image->getData(), image->getData() + image->getDataLen());
}

std::vector<unsigned char> CCImage_Linux::encodePng() const {
    if (empty()) return {};
    std::vector<unsigned char> straight = _pixels;
    if (_premultiplied) {
        // PNG stores straight alpha, so each colour is divided by its alpha, rounded to nearest:
        // colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and
        // becomes black; min() caps a colour larger than its alpha.
        for (std::size_t i = 0; i < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            for (int c = 0; c < 3; ++c)
                straight[i + c] =
                    a == 0 ? 0
                           : static_cast<unsigned char>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
        }
    }
    unsigned char* encoded = nullptr;
    std::size_t length = 0;
    std::vector<unsigned char> file;
    if (engine::image_codecs::encodePng(straight.data(), _width, _height, 4, &encoded, &length))
        file.assign(encoded, encoded + length);
    // Runs after a failed encoding too; free() accepts the initial null.
    std::free(encoded);
    return file;
}

std::vector<unsigned char> CCImage_Linux::encodeJpeg(int quality) const {
    if (empty()) return {};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(_width) * _height * 3);
    // Pixel 2 is read from byte 8 and written to byte 6, skipping alpha.
    for (std::size_t p = 0, count = rgb.size() / 3; p < count; ++p)
        for (int c = 0; c < 3; ++c) rgb[p * 3 + c] = _pixels[p * 4 + c];
    unsigned char* encoded = nullptr;
    std::size_t length = 0;
    std::vector<unsigned char> file;
    if (engine::image_codecs::encodeJpeg(rgb.data(), _width, _height, quality, &encoded, &length))
        file.assign(encoded, encoded + length);
    std::free(encoded);
    return file;
}

engine::CCImage* CCImage_Linux::toEngineImage() const {
    if (empty()) return nullptr;
    auto* image = new engine::CCImage();
    std::vector<unsigned char> pixels = _pixels;
    if (!image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                  engine::CCImage::kFmtRawData, _width, _height, 8)) {
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}
