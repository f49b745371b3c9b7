// The text forms of points, sizes and rectangles: any text reads as a value or as zero, and a
// value written back in the same form reads as itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/cocoa/CCGeometry.h"

using engine::CCPoint;
using engine::CCRect;
using engine::CCSize;

namespace {

// Nine significant digits are enough for a float to read back exactly: 0.1f becomes 0.100000001.
std::string number(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// NaN is unequal even to itself, so two NaNs are matched separately; 0 and -0 count as the same.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The text goes to stderr before the abort, which the fuzzer records as a crash.
[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s does not read back from %s\n", what, text.c_str());
    std::abort();
}

}  // namespace

// The first parse of the raw input may give any value. Each value is then written in its normal
// form and parsed again, and that second result must agree with the first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy adds the terminator that the raw input lacks and the parsers need.
    const std::string text(reinterpret_cast<const char*>(data),
                           size);  // ends at its first zero for the parser
    const CCPoint point = engine::CCPointFromString(text.c_str());
    const CCSize sizeValue = engine::CCSizeFromString(text.c_str());
    const CCRect rect = engine::CCRectFromString(text.c_str());

    const std::string pointText = "{" + number(point.x) + "," + number(point.y) + "}";
    const CCPoint point2 = engine::CCPointFromString(pointText.c_str());
    if (!same(point.x, point2.x) || !same(point.y, point2.y)) fail("a point", pointText);

    const std::string sizeText = "{" + number(sizeValue.width) + "," + number(sizeValue.height) + "}";
    const CCSize size2 = engine::CCSizeFromString(sizeText.c_str());
    if (!same(sizeValue.width, size2.width) || !same(sizeValue.height, size2.height))
        fail("a size", sizeText);

    // The origin and size are nested in their own braces, for example {{0,0},{10,20}}.
    const std::string rectText = "{{" + number(rect.origin.x) + "," + number(rect.origin.y) + "},{" +
                                 number(rect.size.width) + "," + number(rect.size.height) + "}}";
    const CCRect rect2 = engine::CCRectFromString(rectText.c_str());
    if (!same(rect.origin.x, rect2.origin.x) || !same(rect.origin.y, rect2.origin.y) ||
        !same(rect.size.width, rect2.size.width) || !same(rect.size.height, rect2.size.height))
        fail("a rectangle", rectText);
    return 0;
}
