#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCArray;
}

namespace razorbill {

// Domain of every error of the JSON reader and writer.
extern const char* const RZJsonErrorDomain;

enum RZJsonErrorCode {
    kRZJsonErrorUnsupported = 1,  // value or key the writer cannot write
    kRZJsonErrorNumber = 2,       // malformed number
    kRZJsonErrorToken = 3,        // unexpected or missing token
    kRZJsonErrorFragment = 4,     // top level is not an object or array
    kRZJsonErrorControlChar = 5,  // unescaped control character in a string
    kRZJsonErrorUnicode = 6,      // broken \u escape
    kRZJsonErrorDepth = 7,        // nested deeper than the max depth
    kRZJsonErrorEscape = 8,       // illegal escape sequence
    kRZJsonErrorTrailingComma = 9,
    kRZJsonErrorGarbage = 10,     // text after the top-level value
    kRZJsonErrorEndOfInput = 11,  // text ends inside a value
    kRZJsonErrorNullText = 12,
};

// Shared by the reader and the writer: the error trace (innermost error first), the
// nesting depth and its limit (0 means no limit; the reader then still stops, cleanly,
// before the nesting could overflow the stack).
class RZJsonBase : public engine::CCObject {
public:
    static constexpr unsigned int kDefaultMaxDepth = 512;

    RZJsonBase();
    ~RZJsonBase() override;

    void setMaxDepth(unsigned int maxDepth) { m_maxDepth = maxDepth; }
    unsigned int maxDepth() const { return m_maxDepth; }

    // Array of RZError, or null when nothing failed since the last clear.
    engine::CCArray* errorTrace() const { return m_errorTrace; }
    void clearErrorTrace();
    // Appends one error; a null message is stored as the empty text.
    void addError(int code, const char* message);
    void addError(int code, const std::string& message);

protected:
    // Takes trace (retained) in place of the current one.
    void setErrorTrace(engine::CCArray* trace);

    engine::CCArray* m_errorTrace = nullptr;
    unsigned int m_depth = 0;
    unsigned int m_maxDepth = kDefaultMaxDepth;
};

}  // namespace razorbill
