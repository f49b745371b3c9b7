/*
 * Turns a tree of engine objects into JSON text by recursive descent. writeObject resets the state
 * of the call (error trace, depth, stack base, output pointer), then appendDictionary and
 * appendArray recurse through appendValue, all appending to the one string behind m_out. A false
 * from any level stops the walk and travels up to writeObject, which discards the partial text.
 * Since this state lives in the writer, a writer handles one call at a time, and the append
 * methods work only while writeObject is running.
 */
#include "RZKit/RZJson/RZJsonWriter.h"

#include <charconv>
#include <cmath>
#include <typeinfo>

#include "RZKit/RZTypes/RZNull.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"

using engine::CCArray;
using engine::CCDictElement;
using engine::CCDictionary;
using engine::CCObject;
using engine::CCString;

namespace razorbill {

namespace {

// Bytes a string must escape: the quote, the backslash and every byte below 32.
struct EscapeTable {
    // Indexed by unsigned byte. Bytes 128 to 255 stay false, so multi-byte UTF-8 passes through
    // unchanged.
    bool needs[256];
    EscapeTable() {
        for (int i = 0; i < 256; ++i) needs[i] = i < 32 || i == '"' || i == '\\';
    }
};
const EscapeTable s_escape;

template <typename T>
void appendInteger(std::string& out, T value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion has
    // room and its error code need not be read.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// "%f": six digits after the point, never an exponent.
void appendFixed(std::string& out, double value) {
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, which fits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

enum class Kind { Dictionary, Array, String, Number, Null, Other };

// The value's kind: exact classes by their type first (cheap), subclasses by cast.
Kind kindOf(CCObject* object) {
    // typeid of a dereferenced null pointer throws, so the object must not be null; appendValue
    // sorts nulls out first.
    const std::type_info& type = typeid(*object);
    if (type == typeid(RZNumber)) return Kind::Number;
    if (type == typeid(CCString)) return Kind::String;
    if (type == typeid(CCDictionary)) return Kind::Dictionary;
    if (type == typeid(CCArray)) return Kind::Array;
    if (type == typeid(RZNull)) return Kind::Null;
    if (dynamic_cast<CCDictionary*>(object)) return Kind::Dictionary;
    if (dynamic_cast<CCArray*>(object)) return Kind::Array;
    if (dynamic_cast<CCString*>(object)) return Kind::String;
    if (dynamic_cast<RZNumber*>(object)) return Kind::Number;
    if (dynamic_cast<RZNull*>(object)) return Kind::Null;
    return Kind::Other;
}

}  // namespace

RZJsonWriter* RZJsonWriter::create() {
    auto* writer = new RZJsonWriter();
    writer->autorelease();
    return writer;
}

CCString* RZJsonWriter::stringWithObject(CCObject* object) {
    std::string text;
    if (!writeObject(object, &text)) return nullptr;
    auto* result = new CCString(text);
    result->autorelease();
    return result;
}

bool RZJsonWriter::writeObject(CCObject* object, std::string* out) {
    clearErrorTrace();
    m_depth = 0;
    // enterLevel measures the stack used so far against this frame, so it must be taken before the
    // descent starts.
    m_stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    std::string local;
    // With a null out the text goes to the local string and is dropped; the call then only tells
    // whether the tree can be written.
    m_out = out ? out : &local;
    m_out->clear();
    bool ok = false;
    // A null object fails both casts and leaves ok false, so it ends in the same error as any
    // other wrong top-level type.
    if (auto* dictionary = dynamic_cast<CCDictionary*>(object)) {
        ok = appendDictionary(dictionary);
    } else if (auto* array = dynamic_cast<CCArray*>(object)) {
        ok = appendArray(array);
    }
    m_out = nullptr;
    if (!ok) {
        // Added after every failure, also one deep in the tree, so the specific cause stands in
        // the entries before it.
        addError(kRZJsonErrorFragment, "Not valid type for JSON");
        if (out) out->clear();
    }
    return ok;
}

// Counts the new container before testing it: with m_maxDepth 2 the third nested container is
// refused. The count is not restored on failure, because the whole write stops there and
// writeObject starts again from 0.
bool RZJsonWriter::enterLevel() {
    ++m_depth;
    bool tooDeep = m_maxDepth != 0 && m_depth > m_maxDepth;
    if (m_maxDepth == 0) {
        // Without a limit a cyclic tree must still not overflow the stack.
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // Deeper calls have lower addresses on a stack that grows downwards. The first comparison
        // keeps the unsigned subtraction from wrapping round.
        tooDeep = m_stackBase > here && m_stackBase - here > kStackBudget;
    }
    if (tooDeep) {
        addError(kRZJsonErrorDepth, "Nested too deep");
        return false;
    }
    return true;
}

void RZJsonWriter::appendIndent() {
    // Depth 1 gives two spaces and depth 2 four, so m_depth must already be that of the line about
    // to be written.
    m_out->push_back('\n');
    m_out->append(static_cast<size_t>(m_depth) * 2, ' ');
}

bool RZJsonWriter::appendValue(CCObject* object) {
    // A null pointer is an error and not a JSON null; that is written only for an RZNull object.
    if (!object) {
        addError(kRZJsonErrorUnsupported, "JSON serialisation not supported");
        return false;
    }
    // kindOf has already proved the class, subclasses included, so the static casts below hold.
    switch (kindOf(object)) {
        case Kind::Dictionary:
            return appendDictionary(static_cast<CCDictionary*>(object));
        case Kind::Array:
            return appendArray(static_cast<CCArray*>(object));
        case Kind::String:
            appendString(static_cast<CCString*>(object)->getString());
            return true;
        case Kind::Number:
            return appendNumber(static_cast<RZNumber*>(object));
        case Kind::Null:
            m_out->append("null", 4);
            return true;
        case Kind::Other:
            break;
    }
    addError(kRZJsonErrorUnsupported, "JSON serialisation not supported");
    return false;
}

bool RZJsonWriter::appendDictionary(CCDictionary* dictionary) {
    if (!enterLevel()) return false;
    m_out->push_back('{');
    bool first = true;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dictionary, element) {
        if (!first) m_out->push_back(',');
        first = false;
        if (m_humanReadable) appendIndent();
        // Tested inside the loop, so an empty dictionary is written as {} whatever its key type.
        if (dictionary->getKeyType() != CCDictionary::kCCDictStr) {
            addError(kRZJsonErrorUnsupported, "JSON object key must be string");
            return false;
        }
        const std::string& key = element->getStrKeyString();
        appendString(key);
        if (m_humanReadable) {
            m_out->append(" : ", 3);
        } else {
            m_out->push_back(':');
        }
        // Errors are added from the inside out: for {"a":{"b":x}} with an unsupported x, the trace
        // gets the value's error, then key b, then key a.
        if (!appendValue(element->getObject())) {
            // The key is a text argument of the message, cut at its first zero byte.
            addError(kRZJsonErrorUnsupported,
                     std::string("Unsupported value for key ") + key.c_str() + " in object");
            return false;
        }
    }
    // The level is given back first, so the closing brace lines up with the line that opened the
    // object. An empty one stays {} without a line break.
    --m_depth;
    if (m_humanReadable && !first) appendIndent();
    m_out->push_back('}');
    return true;
}

bool RZJsonWriter::appendArray(CCArray* array) {
    if (!enterLevel()) return false;
    m_out->push_back('[');
    bool first = true;
    for (CCObject* element : *array) {
        if (!first) m_out->push_back(',');
        first = false;
        if (m_humanReadable) appendIndent();
        // An array adds no error of its own, so the trace does not tell which index failed.
        if (!appendValue(element)) return false;
    }
    --m_depth;
    if (m_humanReadable && !first) appendIndent();
    m_out->push_back(']');
    return true;
}

// Copies stretches of plain bytes in one go and stops only at bytes that need an escape. For a"b
// the run a is copied, then \", and runStart moves to 2, so the last append copies b.
void RZJsonWriter::appendString(const std::string& text) {
    std::string& out = *m_out;
    out.push_back('"');
    const size_t length = text.size();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        if (!s_escape.needs[c]) continue;
        out.append(text, runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"", 2);
                break;
            case '\\':
                out.append("\\\\", 2);
                break;
            case '\b':
                out.append("\\b", 2);
                break;
            case '\t':
                out.append("\\t", 2);
                break;
            case '\n':
                out.append("\\n", 2);
                break;
            case '\f':
                out.append("\\f", 2);
                break;
            case '\r':
                out.append("\\r", 2);
                break;
            default: {
                static const char kHex[] = "0123456789abcdef";
                const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(escape, 6);
                break;
            }
        }
    }
    // When the last byte was escaped, runStart equals length and this appends nothing.
    out.append(text, runStart, length - runStart);
    out.push_back('"');
}

bool RZJsonWriter::appendNumber(const RZNumber* number) {
    switch (number->valueType()) {
        case kRZNumberTypeBool:
            if (number->boolValue()) {
                m_out->append("true", 4);
            } else {
                m_out->append("false", 5);
            }
            return true;
        case kRZNumberTypeInt:
            appendInteger(*m_out, number->intValue());
            return true;
        case kRZNumberTypeInt64:
            appendInteger(*m_out, number->int64Value());
            return true;
        default:
            // Float and double both write the double view, so a float read from text
            // keeps its digits; a float made from a float value writes as before.
            if (!std::isfinite(number->doubleValue())) {
                addError(kRZJsonErrorUnsupported, "JSON serialisation not supported");
                return false;
            }
            // 0.5 becomes 0.500000, and 0.0000001 becomes 0.000000: anything beyond six decimals
            // is lost.
            appendFixed(*m_out, number->doubleValue());
            return true;
    }
}

}  // namespace razorbill
