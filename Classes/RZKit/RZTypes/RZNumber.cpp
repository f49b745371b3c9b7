/*
 * Turns a native value or a text into five views of a number plus a type tag. The init methods
 * write all of them together, so the getters are plain reads and no view is left over from an
 * earlier value. A text of up to 15 plain digits is read in one pass; other texts are parsed
 * twice, once as an integer and once as a double, and their form then picks the tag. The create
 * methods wrap one init each and return an autoreleased object.
 */
#include "RZKit/RZTypes/RZNumber.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/cocoa/CCString.h"

namespace razorbill {

// Limits are tested before the cast because casting an out-of-range double to int is undefined.
// Inside the range the fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
int RZSaturatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

long long RZSaturatedInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; everything at or above it saturates.
    if (value >= 9223372036854775808.0) return LLONG_MAX;
    if (value <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(value);
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading decimal integer as strtoll reads it (white space, sign, digits), saturated.
long long leadingInteger(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned long long magnitude = 0;
    // The negative side reaches one further: 2^63 against 2^63 - 1.
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    bool saturated = false;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Further digits are skipped once the limit is hit, so the result cannot wrap.
        if (saturated) continue;
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tests magnitude * 10 + digit against the limit without computing it, since the product
        // could wrap. For a positive text at magnitude 922337203685477580, digit 7 gives a bound
        // of 922337203685477580 and is accepted; digit 8 gives 922337203685477579 and saturates.
        if (magnitude > (limit - digit) / 10) {
            saturated = true;
            magnitude = limit;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // A magnitude of 2^63 has no positive long long to negate, so it is answered apart.
    if (negative) return magnitude == 9223372036854775808ULL ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

int clampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The text read the way atof reads it, in the C locale.
double leadingDouble(const char* text, size_t length) {
    double value = 0.0;
    const auto result = std::from_chars(text, text + length, value);
    // Accepted only when the whole text was used; an empty text fails here and strtod then gives
    // 0.
    if (result.ec == std::errc() && result.ptr == text + length) return value;
    // Leading blanks or sign, trailing text, out of range: the C library's reading.
    const std::string copy(text, length);
    // The copy supplies the terminating zero that strtod needs and the text may lack.
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

RZNumber::RZNumber() = default;

bool RZNumber::initWithBool(bool value) {
    m_bool = value;
    m_int = value ? 1 : 0;
    m_float = value ? 1.0f : 0.0f;
    m_double = value ? 1.0 : 0.0;
    m_int64 = value ? 1 : 0;
    m_valueType = kRZNumberTypeBool;
    return true;
}

bool RZNumber::initWithInt(int value) {
    m_bool = value != 0;
    m_int = value;
    m_float = static_cast<float>(value);
    m_double = static_cast<double>(value);
    m_int64 = value;
    m_valueType = kRZNumberTypeInt;
    return true;
}

bool RZNumber::initWithFloat(float value) {
    // NaN is unequal to zero, so its bool view is true while both integer views are 0.
    m_bool = value != 0.0f;
    m_int = RZSaturatedInt(value);
    m_float = value;
    m_double = static_cast<double>(value);
    m_int64 = RZSaturatedInt64(value);
    m_valueType = kRZNumberTypeFloat;
    return true;
}

bool RZNumber::initWithDouble(double value) {
    m_bool = value != 0.0;
    m_int = RZSaturatedInt(value);
    m_float = static_cast<float>(value);
    m_double = value;
    m_int64 = RZSaturatedInt64(value);
    m_valueType = kRZNumberTypeDouble;
    return true;
}

bool RZNumber::initWithText(const char* text, size_t length) {
    if (!text) {
        initWithInt(0);
        m_bool = false;
        return true;
    }
    // Texts end at their first zero byte, as engine strings do.
    const void* zero = std::memchr(text, 0, length);
    if (zero) length = static_cast<size_t>(static_cast<const char*>(zero) - text);

    // Short whole numbers (the common case of JSON texts): every view is exact from
    // the integer itself, the same values the general reading below gives.
    {
        const size_t sign = (length > 0 && text[0] == '-') ? 1 : 0;
        // Fifteen digits stay below 2^53, so the double view is exact and the sum cannot overflow.
        // A lone minus has no digit and goes to the general reading.
        if (length > sign && length - sign <= 15) {
            long long value = 0;
            size_t i = sign;
            for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
            if (i == length) {
                if (sign) value = -value;
                // Only the exact text 0 is false here; 00 and -0 are true, as in the general
                // reading.
                m_bool = !(length == 1 && text[0] == '0');
                m_int64 = value;
                m_int = clampToInt(value);
                // An integer zero has no sign, so -0 is given its negative zero by hand, as strtod
                // would.
                m_double = sign && value == 0 ? -0.0 : static_cast<double>(value);
                m_float = static_cast<float>(m_double);
                // 3000000000 is tagged int64, keeps its value in the 64-bit view and has
                // 2147483647 in the int view.
                m_valueType = (value >= INT_MIN && value <= INT_MAX) ? kRZNumberTypeInt : kRZNumberTypeInt64;
                return true;
            }
        }
    }

    const bool isTrue = length == 4 && std::memcmp(text, "true", 4) == 0;
    const bool isFalse = length == 5 && std::memcmp(text, "false", 5) == 0;
    // Truth follows the text and not its number: an unknown word is true although its numeric
    // views are 0. The text true likewise has a true bool view and zeros in the others, unlike
    // initWithBool(true), which gives ones.
    m_bool = !(length == 0 || (length == 1 && text[0] == '0') || isFalse);
    m_double = leadingDouble(text, length);
    m_float = static_cast<float>(m_double);
    m_int64 = leadingInteger(text, length);
    m_int = clampToInt(m_int64);

    if (isTrue || isFalse) {
        m_valueType = kRZNumberTypeBool;
    } else if (std::memchr(text, '.', length)) {
        // Float only when the float view holds the whole magnitude; one that overflowed to
        // infinity holds none of it (and could never be written back).
        const bool floatOverflowed = std::isinf(m_float) && !std::isinf(m_double);
        // Rounding decides the tag. For 0.1 the nearest float lies slightly above the double, so
        // it is float; for 0.7 it lies slightly below, so it is double. 1.5e300 overflows the
        // float view and is double.
        m_valueType = (floatOverflowed || std::fabs(m_double) > std::fabs(static_cast<double>(m_float)))
                          ? kRZNumberTypeDouble
                          : kRZNumberTypeFloat;
    } else if (std::memchr(text, 'e', length) || std::memchr(text, 'E', length)) {
        m_valueType = kRZNumberTypeDouble;
        m_int = RZSaturatedInt(m_double);
    } else {
        // Whole numbers stay int only inside the 32-bit range.
        m_valueType = (m_int64 >= INT_MIN && m_int64 <= INT_MAX) ? kRZNumberTypeInt : kRZNumberTypeInt64;
    }
    return true;
}

bool RZNumber::initWithString(engine::CCString* text) {
    if (!text) return initWithText(nullptr, 0);
    return initWithText(text->getCString(), static_cast<size_t>(text->length()));
}

// The member defaults already make this int 0, so no init is needed.
RZNumber* RZNumber::create() {
    RZNumber* number = new RZNumber();
    number->autorelease();
    return number;
}

RZNumber* RZNumber::create(bool value) {
    RZNumber* number = new RZNumber();
    number->initWithBool(value);
    number->autorelease();
    return number;
}

RZNumber* RZNumber::create(int value) {
    RZNumber* number = new RZNumber();
    number->initWithInt(value);
    number->autorelease();
    return number;
}

RZNumber* RZNumber::create(float value) {
    RZNumber* number = new RZNumber();
    number->initWithFloat(value);
    number->autorelease();
    return number;
}

RZNumber* RZNumber::create(double value) {
    RZNumber* number = new RZNumber();
    number->initWithDouble(value);
    number->autorelease();
    return number;
}

RZNumber* RZNumber::create(engine::CCString* text) {
    RZNumber* number = new RZNumber();
    number->initWithString(text);
    number->autorelease();
    return number;
}

}  // namespace razorbill
