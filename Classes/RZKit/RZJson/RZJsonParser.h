#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RZKit/RZJson/RZJsonBase.h"

namespace razorbill {

class RZJsonParserInterface {
public:
    virtual ~RZJsonParserInterface() = default;
    virtual engine::CCObject* objectWithString(const char* text) = 0;
};

// Reads JSON text into engine containers: objects become CCDictionary, arrays CCArray,
// strings CCString, numbers and true/false RZNumber, null RZNull. Every failure gives
// null and leaves its errors in the trace, innermost first; nothing is logged.
class RZJsonParser : public RZJsonBase, public RZJsonParserInterface {
public:
    RZJsonParser();

    static RZJsonParser* create();

    // The top-level CCDictionary or CCArray (autoreleased), or null.
    engine::CCObject* objectWithString(const char* text) override;
    // The same over length bytes; a zero byte inside them reads as a control character.
    engine::CCObject* objectWithBytes(const char* bytes, size_t length);

private:
    // Each reader answers a new object whose reference the caller holds, or null.
    engine::CCObject* readValue();
    engine::CCObject* readArray();
    engine::CCObject* readObject();
    engine::CCObject* readNumber();
    // After the opening quote; the text goes to out.
    bool readString(std::string& out);
    bool readUnicodeEscape(unsigned int* codePoint);
    bool readHexQuad(unsigned int* value);
    void skipWhiteSpace();
    // Enters one level of nesting; true when that is past the limit.
    bool tooDeep();

    // Stack a read may use when the depth is unlimited.
    static constexpr uintptr_t kStackBudget = 2u * 1024u * 1024u;

    const char* m_cur = nullptr;
    const char* m_end = nullptr;
    std::string m_scratch;
    std::vector<engine::CCObject*> m_elements;  // elements of the arrays being read, each held once
    const bool* m_stopSet;                      // bytes that end a run of plain string bytes
    const bool* m_whiteSpace;                   // the six white-space bytes
    uintptr_t m_stackBase = 0;                  // frame address where the current read started
};

}  // namespace razorbill
