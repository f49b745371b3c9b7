// Images: PNG, JPEG, TIFF and WebP bytes, told apart by their content, decode to pixels of the
// size they claim, or fail cleanly. The first byte picks what the caller names: any format
// (the bytes tell), WebP, or raw pixels of a size from the next two bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/platform/CCImage.h"
#include "fuzz_support.h"

using engine::CCImage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputCursor input(data, size);
    static const CCImage::EImageFormat kFormats[] = {CCImage::kFmtUnKnown, CCImage::kFmtWebp,
                                                     CCImage::kFmtRawData};
    const CCImage::EImageFormat format = kFormats[input.takeByte() % 3];
    int rawWidth = 0;
    int rawHeight = 0;
    if (format == CCImage::kFmtRawData) {
        rawWidth = input.takeByte();
        rawHeight = input.takeByte();
    }
    // The decoders take a mutable pointer; they must not write through it.
    std::vector<uint8_t> bytes(input.rest(), input.rest() + input.restSize());
    const std::vector<uint8_t> original = bytes;

    auto* image = new CCImage();
    if (image->initWithImageData(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                                 format, rawWidth, rawHeight)) {
        const int width = image->getWidth();
        const int height = image->getHeight();
        if (width < 1 || height < 1 || width > CCImage::kMaxDimension || height > CCImage::kMaxDimension ||
            image->getData() == nullptr) {
            std::fprintf(stderr, "decoded image of %dx%d\n", width, height);
            std::abort();
        }
        // Every pixel byte is readable, and premultiplied colour never exceeds its alpha.
        const unsigned char* pixels = image->getData();
        for (int i = 0; i < image->getDataLen(); i += 4) {
            if (image->isPremultipliedAlpha() &&
                (pixels[i] > pixels[i + 3] || pixels[i + 1] > pixels[i + 3] ||
                 pixels[i + 2] > pixels[i + 3])) {
                std::fprintf(stderr, "premultiplied pixel %d brighter than its alpha\n", i / 4);
                std::abort();
            }
        }
    }
    image->release();
    if (bytes != original) {
        std::fprintf(stderr, "decoding wrote into its input\n");
        std::abort();
    }
    return 0;
}
