// Text rendering: any UTF-8 (or bytes that are not) renders to an image within the size
// limit, or fails cleanly. Leading bytes choose the box, alignment, size, font and effects.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/CCImage.h"
#include "fuzz_support.h"

using engine::CCImage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputCursor input(data, size);
    static const int kWidths[] = {0, 1, 64, 300, 1000};
    static const int kHeights[] = {0, 1, 40, 200};
    static const CCImage::ETextAlign kAligns[] = {
        CCImage::kAlignCenter,     CCImage::kAlignTop,         CCImage::kAlignTopRight,
        CCImage::kAlignRight,      CCImage::kAlignBottomRight, CCImage::kAlignBottom,
        CCImage::kAlignBottomLeft, CCImage::kAlignLeft,        CCImage::kAlignTopLeft};
    static const int kSizes[] = {0, 1, 12, 24, 48, 96};
    static const char* const kFonts[] = {"", "Marker Felt", "DejaVu Sans", "WenQuanYi Micro Hei",
                                         "no-such-font.ttf"};

    const uint8_t box = input.takeByte();
    const uint8_t look = input.takeByte();
    const uint8_t effects = input.takeByte();
    const int width = kWidths[box % 5];
    const int height = kHeights[(box / 5) % 4];
    const CCImage::ETextAlign align = kAligns[look % 9];
    const int fontSize = kSizes[(look / 9) % 6];
    const char* font = kFonts[effects % 5];
    const bool shadow = (effects & 0x20) != 0;
    const bool stroke = (effects & 0x40) != 0;
    const std::string text(reinterpret_cast<const char*>(input.rest()), input.restSize());

    auto* image = new CCImage();
    // The canvas holds at least the box; text larger than the box makes it larger.
    if (image->initWithStringShadowStroke(text.c_str(), width, height, align, font, fontSize, 1.f, 0.5f,
                                          0.25f, shadow, 3.f, -3.f, 0.5f, 2.f, stroke, 0.f, 0.f, 1.f, 2.f)) {
        const int w = image->getWidth();
        const int h = image->getHeight();
        if (w < 1 || h < 1 || w > CCImage::kMaxDimension || h > CCImage::kMaxDimension || !image->getData() ||
            w < width || h < height) {
            std::fprintf(stderr, "text rendered to %dx%d in a box of %dx%d\n", w, h, width, height);
            std::abort();
        }
    }
    image->release();
    return 0;
}
