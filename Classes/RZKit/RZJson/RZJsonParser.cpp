/*
 * Turns JSON bytes into a tree of engine objects by recursive descent. objectWithBytes sets a
 * cursor over the caller's buffer, readValue picks a reader by the first byte, and the array and
 * object readers call readValue again for what they contain. They share the cursor, the depth
 * count and the element stack, so a parser runs one read at a time. A null value means failure:
 * each enclosing array or object adds its own error, frees what it has gathered and passes null
 * up.
 */
#include "RZKit/RZJson/RZJsonParser.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "RZKit/RZTypes/RZNull.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"

using engine::CCArray;
using engine::CCDictionary;
using engine::CCObject;
using engine::CCString;

namespace razorbill {

namespace {

// Bytes that end a run of plain string characters: the quote, the backslash and the
// control bytes. The zero byte is in it too, so texts given with a length read the same
// as zero-terminated ones. Built once, before the first parser reads.
struct ByteTables {
    bool stopSet[256];
    bool whiteSpace[256];
    ByteTables() {
        for (int i = 0; i < 256; ++i) {
            stopSet[i] = i < 32 || i == '"' || i == '\\';
            // Vertical tab and form feed count as white space here too, beyond the four bytes of
            // the JSON standard.
            whiteSpace[i] = i == ' ' || i == '\t' || i == '\n' || i == '\v' || i == '\f' || i == '\r';
        }
    }
};

// The static lives until the program ends, so the pointers into it that each parser keeps stay
// valid.
const ByteTables& byteTables() {
    static const ByteTables tables;
    return tables;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Value of a hex digit in either case, so 'b' and 'B' give 11; -1 marks any other byte, and
// readHexQuad tests for that sign.
inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends one code point in one to four bytes: 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC and
// 0x1F600 becomes F0 9F 98 80. Surrogate halves do not get here, since readUnicodeEscape joins or
// refuses them. Code point 0 appends a real zero byte, which std::string keeps.
void appendUtf8(std::string& out, unsigned int cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string hexMessage(const char* prefix, unsigned int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s'0x%x'", prefix, value);
    return buffer;
}

}  // namespace

RZJsonParser::RZJsonParser() : m_stopSet(byteTables().stopSet), m_whiteSpace(byteTables().whiteSpace) {}

RZJsonParser* RZJsonParser::create() {
    auto* parser = new RZJsonParser();
    parser->autorelease();
    return parser;
}

CCObject* RZJsonParser::objectWithString(const char* text) {
    // Tested before strlen, which must not see null. The trace is cleared here as well because
    // this path does not reach objectWithBytes.
    if (!text) {
        clearErrorTrace();
        addError(kRZJsonErrorNullText, "Json string is NULL");
        return nullptr;
    }
    return objectWithBytes(text, std::strlen(text));
}

CCObject* RZJsonParser::objectWithBytes(const char* bytes, size_t length) {
    clearErrorTrace();
    if (!bytes) {
        addError(kRZJsonErrorNullText, "Json string is NULL");
        return nullptr;
    }
    // The buffer is read in place, so it must stay alive and unchanged during the call; both
    // pointers are dropped again at the end.
    m_cur = bytes;
    m_end = bytes + length;
    // A failed read returns without counting its open levels down, so the depth has to start from
    // zero each time.
    m_depth = 0;
    m_stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    CCObject* value = readValue();
    if (value) {
        skipWhiteSpace();
        // This test comes before the one for the top-level type, so "5 6" is reported as garbage
        // and a lone "5" as a fragment.
        if (m_cur != m_end) {
            addError(kRZJsonErrorGarbage, "Garbage after JSON");
            value->release();
            value = nullptr;
        } else if (!dynamic_cast<CCDictionary*>(value) && !dynamic_cast<CCArray*>(value)) {
            addError(kRZJsonErrorFragment, "Valid fragment, but not JSON");
            value->release();
            value = nullptr;
        }
    }
    m_cur = m_end = nullptr;
    // The readers hand over a reference of their own; here it passes to the autorelease pool, so
    // the caller must retain the tree to keep it.
    if (value) value->autorelease();
    return value;
}

bool RZJsonParser::tooDeep() {
    // With a limit of 512 the 512th open level still passes and the 513th fails. The array and
    // object readers count down again at their closing bracket.
    if (m_maxDepth != 0) return ++m_depth > m_maxDepth;
    // Without a limit the text still must not overflow the stack: stop cleanly once the
    // nesting has used the stack budget (thousands of levels).
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // The stack is taken to grow downwards. The first test also keeps the unsigned subtraction
    // from wrapping round when the current frame is not below the base.
    return m_stackBase > here && m_stackBase - here > kStackBudget;
}

void RZJsonParser::skipWhiteSpace() {
    while (m_cur < m_end && m_whiteSpace[static_cast<unsigned char>(*m_cur)]) ++m_cur;
}

// Takes the first byte and chooses the reader by it. For '{', '[' and '"' the cursor is then
// already past the opening byte, as those readers expect.
CCObject* RZJsonParser::readValue() {
    skipWhiteSpace();
    if (m_cur == m_end) {
        addError(kRZJsonErrorEndOfInput, "Unexpected end of string");
        return nullptr;
    }
    const char c = *m_cur++;
    switch (c) {
        case '{':
            return readObject();
        case '[':
            return readArray();
        case '"': {
            // One buffer serves all string values, which works because no other string is read
            // between filling it and making the CCString.
            if (!readString(m_scratch)) return nullptr;
            return new CCString(m_scratch);
        }
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            // The first byte belongs to the number's text, so it is put back before readNumber
            // marks its start.
            --m_cur;
            return readNumber();
        case 't':
            // The length is tested first so that memcmp cannot read past the end: for "tru" just
            // two bytes are left after the 't', and the literal is refused.
            if (m_end - m_cur >= 3 && std::memcmp(m_cur, "rue", 3) == 0) {
                m_cur += 3;
                auto* number = new RZNumber();
                number->initWithBool(true);
                return number;
            }
            addError(kRZJsonErrorToken, "Expected 'true'");
            return nullptr;
        case 'f':
            if (m_end - m_cur >= 4 && std::memcmp(m_cur, "alse", 4) == 0) {
                m_cur += 4;
                auto* number = new RZNumber();
                number->initWithBool(false);
                return number;
            }
            addError(kRZJsonErrorToken, "Expected 'false'");
            return nullptr;
        case 'n':
            if (m_end - m_cur >= 3 && std::memcmp(m_cur, "ull", 3) == 0) {
                m_cur += 3;
                // A JSON null is an object of its own, which leaves the null pointer free to mean
                // failure.
                return new RZNull();
            }
            addError(kRZJsonErrorToken, "Expected 'null'");
            return nullptr;
        case '+':
            addError(kRZJsonErrorNumber, "Leading + disallowed in number");
            return nullptr;
        default:
            addError(kRZJsonErrorToken, "Unrecognised leading character");
            return nullptr;
    }
}

CCObject* RZJsonParser::readArray() {
    if (tooDeep()) {
        addError(kRZJsonErrorDepth, "Nested too deep");
        return nullptr;
    }
    // Elements wait on a stack shared by all levels; the array is made once they are all
    // read, at its final size, instead of growing step by step.
    const size_t base = m_elements.size();
    // For [1,[2,3]] the outer base is 0 and 1 is pushed; the inner array starts at base 1, pushes
    // 2 and 3, takes those two off again and is then itself pushed at index 1.
    for (;;) {
        if (m_cur == m_end) {
            addError(kRZJsonErrorEndOfInput, "End of input while parsing array");
            break;
        }
        // White space may run up to the end, so the end is tested again before the byte is looked
        // at; readValue reports the end of input in that case.
        skipWhiteSpace();
        if (m_cur < m_end && *m_cur == ']') {
            ++m_cur;
            // Without a limit tooDeep leaves the count alone, and lowering it here would wrap the
            // unsigned value below zero.
            if (m_maxDepth != 0) --m_depth;
            const size_t count = m_elements.size() - base;
            auto* array = new CCArray();
            array->initWithCapacity(static_cast<unsigned int>(count < 8 ? 8 : count));
            for (size_t i = base; i < m_elements.size(); ++i) {
                array->addObject(m_elements[i]);
                // The array holds its own reference by now, so the one kept by the stack is given
                // up.
                m_elements[i]->release();
            }
            m_elements.resize(base);
            return array;
        }
        CCObject* value = readValue();
        if (!value) {
            addError(kRZJsonErrorToken, "Expected value while parsing array");
            break;
        }
        m_elements.push_back(value);
        skipWhiteSpace();
        if (m_cur < m_end && *m_cur == ',') {
            ++m_cur;
            skipWhiteSpace();
            // Looking ahead here is what refuses "[1,]"; at the top of the loop the bracket would
            // pass as a normal end.
            if (m_cur < m_end && *m_cur == ']') {
                addError(kRZJsonErrorTrailingComma, "Trailing comma disallowed in array");
                break;
            }
        }
    }
    // Frees just the elements of this level. Those below base belong to the enclosing arrays,
    // which free them as the null travels up.
    for (size_t i = base; i < m_elements.size(); ++i) m_elements[i]->release();
    m_elements.resize(base);
    return nullptr;
}

CCObject* RZJsonParser::readObject() {
    if (tooDeep()) {
        addError(kRZJsonErrorDepth, "Nested too deep");
        return nullptr;
    }
    auto* dictionary = new CCDictionary();
    // Keys need a buffer for each level: the value is read between reading the key and using it,
    // and strings nested in it overwrite m_scratch.
    std::string key;
    for (;;) {
        if (m_cur == m_end) {
            addError(kRZJsonErrorEndOfInput, "End of input while parsing object");
            break;
        }
        skipWhiteSpace();
        if (m_cur < m_end && *m_cur == '}') {
            ++m_cur;
            if (m_maxDepth != 0) --m_depth;
            return dictionary;
        }
        // Single quotes and bare words are refused as keys. The end is tested first so that the
        // byte is not read past the buffer.
        if (m_cur == m_end || *m_cur != '"') {
            addError(kRZJsonErrorToken, "Object key string expected");
            break;
        }
        ++m_cur;
        if (!readString(key)) {
            addError(kRZJsonErrorToken, "Object key string expected");
            break;
        }
        skipWhiteSpace();
        if (m_cur == m_end || *m_cur != ':') {
            addError(kRZJsonErrorToken, "Expected ':' separating key and value");
            break;
        }
        ++m_cur;
        CCObject* value = readValue();
        if (!value) {
            // The key is a text argument of the message, cut at its first zero byte.
            addError(kRZJsonErrorToken, std::string("Object value expected for key: ") + key.c_str());
            break;
        }
        dictionary->setObject(value, key);
        value->release();
        skipWhiteSpace();
        if (m_cur < m_end && *m_cur == ',') {
            ++m_cur;
            skipWhiteSpace();
            if (m_cur < m_end && *m_cur == '}') {
                addError(kRZJsonErrorTrailingComma, "Trailing comma disallowed in object");
                break;
            }
        }
    }
    // Releasing the dictionary also lets go of the values already stored in it.
    dictionary->release();
    return nullptr;
}

// Copies plain runs whole and decodes the escapes between them: for ab\ncd and a closing quote,
// the first run gives ab, the escape a line feed and the second run cd. Bytes from 0x80 up do not
// stop a run, so UTF-8 text goes through unchanged and unchecked.
bool RZJsonParser::readString(std::string& out) {
    // Common case first: a run of plain bytes ended by the closing quote.
    const char* p = m_cur;
    while (p < m_end && !m_stopSet[static_cast<unsigned char>(*p)]) ++p;
    // Assigning, not appending, clears what an earlier string left in the buffer.
    out.assign(m_cur, p);
    m_cur = p;
    if (p < m_end && *p == '"') {
        ++m_cur;
        return true;
    }
    for (;;) {
        if (m_cur == m_end) {
            // The text ends where its terminating zero would stand.
            addError(kRZJsonErrorControlChar, "Unescaped control character '0x0'");
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(*m_cur);
        if (c == '"') {
            ++m_cur;
            return true;
        }
        if (c == '\\') {
            ++m_cur;
            // A backslash as the last byte gives a zero here, which no case accepts, so it ends as
            // an illegal escape.
            const char escape = m_cur < m_end ? *m_cur++ : '\0';
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned int codePoint = 0;
                    if (!readUnicodeEscape(&codePoint)) {
                        addError(kRZJsonErrorUnicode, "Broken unicode character");
                        return false;
                    }
                    appendUtf8(out, codePoint);
                    break;
                }
                default: {
                    // The byte as a signed char widened to 16 bits: 0xE4 shows as ffe4.
                    const auto shown =
                        static_cast<unsigned short>(static_cast<short>(static_cast<signed char>(escape)));
                    addError(kRZJsonErrorEscape, hexMessage("Illegal escape sequence ", shown));
                    return false;
                }
            }
            // Text that ends right after an escape is reported as end of input, unlike text that
            // ends in a plain run.
            if (m_cur == m_end) {
                addError(kRZJsonErrorEndOfInput, "Unexpected EOF while parsing string");
                return false;
            }
            p = m_cur;
            while (p < m_end && !m_stopSet[static_cast<unsigned char>(*p)]) ++p;
            out.append(m_cur, p);
            m_cur = p;
            continue;
        }
        // With quote and backslash handled above, the only stop bytes left are those below 32; a
        // raw tab is reported as '0x9'.
        addError(kRZJsonErrorControlChar, hexMessage("Unescaped control character ", c));
        return false;
    }
}

// Reads exactly four hex digits, highest first: 00e9 runs through 0, 0, 14 and 14 * 16 + 9 = 233.
// On failure value is left untouched.
bool RZJsonParser::readHexQuad(unsigned int* value) {
    unsigned int result = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = m_cur < m_end ? hexValue(*m_cur) : -1;
        if (digit < 0) {
            addError(kRZJsonErrorUnicode, "Missing hex digit in quad");
            return false;
        }
        result = result * 16 + static_cast<unsigned int>(digit);
        ++m_cur;
    }
    *value = result;
    return true;
}

bool RZJsonParser::readUnicodeEscape(unsigned int* codePoint) {
    unsigned int high = 0;
    if (!readHexQuad(&high)) {
        addError(kRZJsonErrorUnicode, "Missing hex quad");
        return false;
    }
    if (high < 0xD800 || high > 0xDFFF) {
        *codePoint = high;
        return true;
    }
    // 0xDC00 to 0xDFFF are low halves, which cannot open a pair.
    if (high >= 0xDC00) {
        addError(kRZJsonErrorUnicode, "Invalid high character in surrogate pair");
        return false;
    }
    unsigned int low = 0;
    if (m_end - m_cur < 2 || m_cur[0] != '\\' || m_cur[1] != 'u') {
        addError(kRZJsonErrorUnicode, "Missing low character in surrogate pair");
        return false;
    }
    m_cur += 2;
    if (!readHexQuad(&low)) {
        addError(kRZJsonErrorUnicode, "Missing low character in surrogate pair");
        return false;
    }
    if (low < 0xDC00 || low > 0xDFFF) {
        addError(kRZJsonErrorUnicode, "Invalid low surrogate char");
        return false;
    }
    *codePoint = (high - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
    return true;
}

// Checks the JSON number grammar by moving the cursor, then converts the whole slice from start at
// once. The first byte can be read without a test for the end because readValue has just put it
// back.
CCObject* RZJsonParser::readNumber() {
    const char* start = m_cur;
    if (*m_cur == '-') ++m_cur;
    // A zero must stand alone before the point or exponent: "0", "-0" and "0.5" pass, "01" does
    // not.
    if (m_cur < m_end && *m_cur == '0') {
        ++m_cur;
        if (m_cur < m_end && isDigit(*m_cur)) {
            addError(kRZJsonErrorNumber, "Leading 0 disallowed in number");
            return nullptr;
        }
    } else if (m_cur < m_end && isDigit(*m_cur)) {
        while (m_cur < m_end && isDigit(*m_cur)) ++m_cur;
    } else {
        addError(kRZJsonErrorNumber, "No digits after initial minus");
        return nullptr;
    }
    if (m_cur < m_end && *m_cur == '.') {
        ++m_cur;
        // At least one digit must follow, so "1." is refused, and likewise "1e" and "1e+" below.
        if (m_cur == m_end || !isDigit(*m_cur)) {
            addError(kRZJsonErrorNumber, "No digits after decimal point");
            return nullptr;
        }
        while (m_cur < m_end && isDigit(*m_cur)) ++m_cur;
    }
    if (m_cur < m_end && (*m_cur == 'e' || *m_cur == 'E')) {
        ++m_cur;
        if (m_cur < m_end && (*m_cur == '+' || *m_cur == '-')) ++m_cur;
        if (m_cur == m_end || !isDigit(*m_cur)) {
            addError(kRZJsonErrorNumber, "No digits after exponent");
            return nullptr;
        }
        while (m_cur < m_end && isDigit(*m_cur)) ++m_cur;
    }
    auto* number = new RZNumber();
    // The slice is given with its length, since the text goes on after the number and has no zero
    // byte there.
    if (!number->initWithText(start, static_cast<size_t>(m_cur - start))) {
        number->release();
        addError(kRZJsonErrorNumber, "Failed creating decimal instance");
        return nullptr;
    }
    // A number past the largest double would read as infinity, which no JSON text can
    // hold: the tree could never be written back.
    if (std::isinf(number->doubleValue())) {
        number->release();
        addError(kRZJsonErrorNumber, "Number out of range for a double");
        return nullptr;
    }
    return number;
}

}  // namespace razorbill
