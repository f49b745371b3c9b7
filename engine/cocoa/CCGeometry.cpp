/*
 * Implements the comparison and overlap tests of the 2D value types and turns brace-delimited text
 * into them. The rectangle reader cuts its text into two pair texts and hands both to the pair
 * reader that points and sizes also use, which converts each number in turn. A failure at either
 * level comes out as the zero value, so callers cannot tell malformed text from text that spells
 * zeros.
 */
#include "engine/cocoa/CCGeometry.h"

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

// Const objects at namespace scope are normally local to their source file; the extern
// declarations in the included header give these three external linkage.
const CCPoint CCPointZero;
const CCSize CCSizeZero;
const CCRect CCRectZero;

bool CCPoint::equals(const CCPoint& other) const {
    // The difference is absolute and must be strictly below FLT_EPSILON. Neighbouring floats of
    // magnitude 1 or more are at least that far apart, so there only identical values match; NaN
    // matches nothing.
    return std::fabs(x - other.x) < FLT_EPSILON && std::fabs(y - other.y) < FLT_EPSILON;
}

bool CCSize::equals(const CCSize& other) const {
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

bool CCRect::equals(const CCRect& other) const {
    return origin.equals(other.origin) && size.equals(other.size);
}

bool CCRect::containsPoint(const CCPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool CCRect::intersectsRect(const CCRect& other) const {
    // Negates the four ways of lying apart. The comparisons are strict, so x ranges 0 to 10 and 10
    // to 20 still meet at 10.
    return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() || getMaxY() < other.getMinY() ||
             other.getMaxY() < getMinY());
}

namespace {

// Sprite-sheet numbers always use '.', whatever the process locale says.
float readFloat(const std::string& piece) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Parsing stops at the first character that does not fit: "12px" gives 12, and a piece without
    // a number gives 0 instead of failing the pair.
    double value = strtod_l(piece.c_str(), nullptr, cLocale);
    if (std::isinf(value) || std::isnan(value)) return static_cast<float>(value);
    // Converting a double outside the float range is undefined, so finite values are clamped
    // first: 1e39 becomes FLT_MAX.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// "{a,b}": exactly two non-empty pieces between the first '{' and the first '}'.
bool readPair(const std::string& text, float& first, float& second) {
    if (text.empty()) return false;
    size_t open = text.find('{');
    size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) return false;
    size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    std::string a = inner.substr(0, comma);
    std::string b = inner.substr(comma + 1);
    if (a.empty() || b.empty()) return false;
    first = readFloat(a);
    second = readFloat(b);
    return true;
}

}  // namespace

CCPoint CCPointFromString(const char* text) {
    float x = 0.0f, y = 0.0f;
    if (!text || !readPair(text, x, y)) return CCPointZero;
    return CCPoint(x, y);
}

CCSize CCSizeFromString(const char* text) {
    float width = 0.0f, height = 0.0f;
    if (!text || !readPair(text, width, height)) return CCSizeZero;
    return CCSize(width, height);
}

CCRect CCRectFromString(const char* text) {
    if (!text) return CCRectZero;
    const std::string all(text);
    size_t open = all.find('{');
    size_t close1 = all.find('}');
    if (open == std::string::npos || close1 == std::string::npos) return CCRectZero;
    size_t close2 = all.find('}', close1 + 1);
    if (close2 == std::string::npos) return CCRectZero;
    size_t close3 = all.find('}', close2 + 1);
    if (close3 == std::string::npos || close3 < open) return CCRectZero;

    // For "{{1,2},{3,4}}" the content is "{1,2},{3,4}". Searching for the comma from the first '}'
    // skips the one inside the origin and leaves "{1,2}" and "{3,4}" for readPair.
    const std::string content = all.substr(open + 1, close3 - open - 1);
    size_t originEnd = content.find('}');
    if (originEnd == std::string::npos) return CCRectZero;
    size_t comma = content.find(',', originEnd);
    if (comma == std::string::npos) return CCRectZero;

    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (!readPair(content.substr(0, comma), x, y)) return CCRectZero;
    if (!readPair(content.substr(comma + 1), width, height)) return CCRectZero;
    return CCRect(x, y, width, height);
}

}  // namespace engine
