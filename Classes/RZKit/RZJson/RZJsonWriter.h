#pragma once

#include <cstdint>
#include <string>

#include "RZKit/RZJson/RZJsonBase.h"

namespace engine {
class CCArray;
class CCDictionary;
class CCString;
}  // namespace engine

namespace razorbill {

class RZNumber;

class RZJsonWriterInterface {
public:
    virtual ~RZJsonWriterInterface() = default;
    virtual engine::CCString* stringWithObject(engine::CCObject* object) = 0;
    virtual bool humanReadable() const { return m_humanReadable; }
    virtual void setHumanReadable(bool humanReadable) { m_humanReadable = humanReadable; }

protected:
    bool m_humanReadable = false;
};

// Writes a tree of CCDictionary (text keys), CCArray, CCString, RZNumber and RZNull as
// JSON text: compact, or with line breaks and two-space indentation when human-readable.
// The top level must be a dictionary or an array. Non-finite numbers are refused.
class RZJsonWriter : public RZJsonBase, public RZJsonWriterInterface {
public:
    static RZJsonWriter* create();

    // Autoreleased text, or null with the errors of the call in the trace (the last one
    // always code 4).
    engine::CCString* stringWithObject(engine::CCObject* object) override;
    // The same into out; false on failure.
    bool writeObject(engine::CCObject* object, std::string* out);

private:
    bool appendValue(engine::CCObject* object);
    bool appendDictionary(engine::CCDictionary* dictionary);
    bool appendArray(engine::CCArray* array);
    bool appendNumber(const RZNumber* number);
    void appendString(const std::string& text);
    void appendIndent();
    bool enterLevel();

    // Stack a write may use when the depth is unlimited.
    static constexpr uintptr_t kStackBudget = 2u * 1024u * 1024u;

    std::string* m_out = nullptr;
    uintptr_t m_stackBase = 0;  // frame address where the current write started
};

}  // namespace razorbill
