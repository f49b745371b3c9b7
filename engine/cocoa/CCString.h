#pragma once

#include <cstdarg>
#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {

// Immutable-by-convention text object (bytes, UTF-8 by convention, never validated).
class CCString : public CCObject {
public:
    CCString() = default;
    explicit CCString(const char* text);
    explicit CCString(const std::string& text);
    ~CCString() override;

    static CCString* create(const std::string& text);
    // printf-style; text longer than kMaxFormattedLength bytes is cut to that length.
    static CCString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The bytes as a zero-terminated text (ending at the first zero within length);
    // null when bytes is null.
    static CCString* createWithData(const unsigned char* bytes, unsigned long length);

    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool initWithFormatAndValist(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    const char* getCString() const { return m_sString.c_str(); }
    const std::string& getString() const { return m_sString; }
    unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }

    // Decimal conversions in the C locale, whatever the process locale is; leading
    // white space skipped, reading stops at the first character that cannot continue
    // the number, 0 when none; out-of-range values saturate to the type's range.
    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false" exactly; true otherwise.
    bool boolValue() const;

    int compare(const char* text) const;

    bool isEqual(const CCObject* object) override;
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    // Longest formatting kept by createWithFormat/initWithFormat.
    static constexpr size_t kMaxFormattedLength = 100 * 1024 - 1;

private:
    std::string m_sString;
};

}  // namespace engine
