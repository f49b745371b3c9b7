/*
 * Keeps its own copy of an engine image's pixels, four bytes each, and turns it into PNG bytes,
 * JPEG bytes or a smaller picture. The constructor does the copying and the other methods read
 * only that copy, so the engine image is not needed after it. An empty picture encodes to no
 * bytes, and so does a failed encode.
 */
#include "Lib/RZKit/CCImage_Linux.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCImageCodecs.h"

CCImage_Linux::CCImage_Linux(engine::CCImage* image) {
    // A null image, or one without pixels or size, leaves the members at their defaults.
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
        // Divides the alpha back out, rounding to nearest: colour 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by zero, and a colour above
        // its alpha is capped at 255.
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
    std::free(encoded);
    return file;
}

std::vector<unsigned char> CCImage_Linux::encodeJpeg(int quality) const {
    if (empty()) return {};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(_width) * _height * 3);
    // Alpha is dropped without being divided out, so premultiplied pixels look as if laid over
    // black.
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

CCImage_Linux CCImage_Linux::scaledToFit(int maxWidth, int maxHeight) const {
    if (empty() || (_width <= maxWidth && _height <= maxHeight)) return *this;
    // The smaller ratio fits both sides and keeps the proportions: 960 x 640 into 120 x 120 gives
    // 0.125, hence 120 x 80.
    const double scale =
        std::min(static_cast<double>(maxWidth) / _width, static_cast<double>(maxHeight) / _height);
    CCImage_Linux scaled;
    // At least 1, since a very narrow picture would truncate to 0.
    scaled._width = std::max(1, static_cast<int>(_width * scale));
    scaled._height = std::max(1, static_cast<int>(_height * scale));
    scaled._premultiplied = _premultiplied;
    scaled._pixels.resize(static_cast<std::size_t>(scaled._width) * scaled._height * 4);
    // Nearest sample: a thumbnail only.
    for (int y = 0; y < scaled._height; ++y) {
        // The clamp keeps a quotient rounded upwards inside the source.
        const int sy = std::min(_height - 1, static_cast<int>(y / scale));
        for (int x = 0; x < scaled._width; ++x) {
            const int sx = std::min(_width - 1, static_cast<int>(x / scale));
            std::copy_n(&_pixels[(static_cast<std::size_t>(sy) * _width + sx) * 4], 4,
                        &scaled._pixels[(static_cast<std::size_t>(y) * scaled._width + x) * 4]);
        }
    }
    return scaled;
}
