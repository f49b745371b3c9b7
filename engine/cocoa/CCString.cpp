/*
 * A text object that formats, parses and compares its bytes. The formatted creators go through
 * initWithFormatAndValist, which tries a stack buffer first and the heap for longer text.
 * Floating-point reads share parseDouble, so they agree on locale and overflow, while intValue
 * scans the digits itself. The create functions return autoreleased strings, but copyWithZone
 * leaves its new string's reference to the caller.
 */
#include "engine/cocoa/CCString.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDataVisitor.h"

namespace engine {

namespace {

// Most formatted texts are short: try a stack buffer before the heap.
constexpr size_t kSmallFormatBuffer = 512;

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Number parsing must not follow the process locale (a "," decimal point would
// change every stored file's numbers).
locale_t cLocale() {
    // Made once on first use and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The text read as strtod reads it in the C locale; overflow saturates to the largest
// finite value instead of becoming infinite.
double parseDouble(const std::string& text) {
    if (text.empty()) return 0.0;
    errno = 0;
    double value = strtod_l(text.c_str(), nullptr, cLocale());
    // Underflow also sets ERANGE, so the infinity test singles out overflow: "1e999" becomes
    // DBL_MAX. A text that spells out "inf" sets no error and stays infinite.
    if (errno == ERANGE && std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
    return value;
}

}  // namespace

CCString::CCString(const char* text) : m_sString(text) {}

CCString::CCString(const std::string& text) : m_sString(text) {}

CCString::~CCString() = default;

CCString* CCString::create(const std::string& text) {
    auto* string = new CCString(text);
    string->autorelease();
    return string;
}

CCString* CCString::createWithFormat(const char* format, ...) {
    CCString* string = create("");
    va_list args;
    va_start(args, format);
    const bool ok = string->initWithFormatAndValist(format, args);
    va_end(args);
    // On failure the empty string is already in the autorelease pool, so nothing needs releasing
    // here.
    return ok ? string : nullptr;
}

CCString* CCString::createWithData(const unsigned char* bytes, unsigned long length) {
    if (!bytes) return nullptr;
    const char* text = reinterpret_cast<const char*>(bytes);
    // strnlen never reads past length, so the bytes need no terminator of their own.
    return create(std::string(text, strnlen(text, length)));
}

bool CCString::initWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = initWithFormatAndValist(format, args);
    va_end(args);
    return ok;
}

bool CCString::initWithFormatAndValist(const char* format, va_list args) {
    char small[kSmallFormatBuffer];
    va_list retry;
    // Formatting consumes args, so the heap pass works from this copy; every return path must end
    // it.
    va_copy(retry, args);
    int needed = vsnprintf(small, sizeof(small), format, args);
    // A formatting error yields an empty text and still counts as success; only a failed
    // allocation returns false.
    if (needed < 0) {
        va_end(retry);
        m_sString.clear();
        return true;
    }
    if (static_cast<size_t>(needed) < sizeof(small)) {
        va_end(retry);
        m_sString.assign(small, static_cast<size_t>(needed));
        return true;
    }
    // A text needing 200000 bytes keeps 102399, in a buffer of 102400 with the terminator.
    // vsnprintf does the cutting, by bytes, so a multi-byte character can be split at the end.
    size_t kept = std::min(static_cast<size_t>(needed), kMaxFormattedLength);
    char* buffer = static_cast<char*>(std::malloc(kept + 1));
    if (!buffer) {
        va_end(retry);
        return false;
    }
    vsnprintf(buffer, kept + 1, format, retry);
    va_end(retry);
    m_sString.assign(buffer, kept);
    std::free(buffer);
    return true;
}

int CCString::intValue() const {
    const char* p = m_sString.c_str();
    while (isCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulate towards the sign's limit so INT_MIN reads exactly.
    long long value = 0;
    // The limit is 2147483648 for negative numbers and 2147483647 otherwise. It is computed in
    // long long because negating INT_MIN would overflow an int.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping at the limit also keeps value from overflowing on long digit runs:
        // "99999999999" stops at its tenth digit and returns INT_MAX.
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

float CCString::floatValue() const {
    double value = parseDouble(m_sString);
    // Clamped before the cast, since a finite double such as 1e39 does not fit a float. A true
    // infinity passes through unchanged.
    if (value > FLT_MAX && !std::isinf(value)) return FLT_MAX;
    if (value < -FLT_MAX && !std::isinf(value)) return -FLT_MAX;
    return static_cast<float>(value);
}

double CCString::doubleValue() const { return parseDouble(m_sString); }

// The match is on the exact text, so "00", "False" and " 0" all count as true.
bool CCString::boolValue() const { return !(m_sString.empty() || m_sString == "0" || m_sString == "false"); }

int CCString::compare(const char* text) const { return std::strcmp(m_sString.c_str(), text); }

bool CCString::isEqual(const CCObject* object) {
    // The cast gives null for a null object or one of another type, and both compare unequal.
    auto* other = dynamic_cast<const CCString*>(object);
    return other && other->m_sString == m_sString;
}

CCObject* CCString::copyWithZone(CCZone*) { return new CCString(m_sString.c_str()); }

void CCString::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace engine
