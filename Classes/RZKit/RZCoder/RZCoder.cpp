/*
 * Converts engine containers, boxed numbers and records into a tree of dictionaries, arrays,
 * texts, RZNumber and RZNull, and back. Both directions share two recursive walks,
 * convertDictionary and convertArray, which take the conversion of a single value as a function
 * and so reach nested containers and records. The walks share a depth count and an overflow mark
 * in file-level state, which also covers walks started from inside a record's encodeWithCoder.
 * Internal helpers return a new reference that the caller must release, while the public tree
 * operations return autoreleased results. Numbers go into the tree as RZNumber, the kind the
 * decode methods look for.
 */
#include "RZKit/RZCoder/RZCoder.h"

#include "RZKit/RZCoder/RZCoding.h"
#include "RZKit/RZTypes/RZNull.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"

using engine::CCArray;
using engine::CCDictElement;
using engine::CCDictionary;
using engine::CCObject;
using engine::CCString;

namespace razorbill {

namespace {

// These texts mark a record in saved trees. encodeRecord writes them and decodeRecord compares
// against them, so changing one makes earlier trees decode their records as plain dictionaries.
const char kCodingClassKey[] = "CodingClass";
const char kCodingValueKey[] = "CodingValue";
const char kCoderClassName[] = "RZCoder";

// Nesting of the tree walk in progress, across nested records' encodeWithCoder calls.
// Main thread only, like the rest of the coder.
int s_depth = 0;
// Stays set after a failed walk until the next outermost level clears it, so it has a meaning only
// while a level is alive.
bool s_overflow = false;

// One level of a tree walk. The outermost level clears the overflow mark; a level past
// the limit sets it and its walk gives nothing.
class DepthLevel {
public:
    // The depth is read before it is raised below, so only a walk that starts from zero counts as
    // outermost.
    DepthLevel() : m_outermost(s_depth == 0) {
        if (m_outermost) s_overflow = false;
        ++s_depth;
        // Level 512 still passes; level 513 sets the mark.
        if (s_depth > RZCoder::kMaxDepth) s_overflow = true;
    }
    // Runs on every return path, including the early return of a level that is too deep, so the
    // count comes back to zero after a failed walk too.
    ~DepthLevel() { --s_depth; }
    // Once any level overflowed, every walk stops: a cyclic tree must not be walked
    // again through each of its siblings.
    bool tooDeep() const { return s_overflow; }
    // True when this is the outermost level and some level below overflowed.
    bool failedOutermost() const { return m_outermost && s_overflow; }

private:
    bool m_outermost;
};

// Hands the creating reference to the autorelease pool; null passes through, so a failed
// conversion can be wrapped directly.
template <typename T>
T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

// The new objects below carry one reference for the caller (null for nothing).
CCDictionary* encodeDictionary(CCDictionary* source);
CCArray* encodeArray(CCArray* source);
CCDictionary* encodeRecord(RZCoding* record);
CCDictionary* decodeDictionary(CCDictionary* source);
CCArray* decodeArray(CCArray* source);

// The result of a level's walk, or null (released) when the walk overflowed below it.
template <typename T>
T* unlessOverflowed(const DepthLevel& level, T* result) {
    // Inner levels may return partly filled results after an overflow. They end up inside the
    // outermost result, or are released on the way, and this release discards the whole tree at
    // once.
    if (level.failedOutermost()) {
        result->release();
        return nullptr;
    }
    return result;
}

// One value turned into its new form (one reference for the caller), or null when dropped.
using ValueConverter = CCObject* (*)(CCObject*);

// The tree holds text keys: encoding writes integer keys as text, decoding keeps only a
// dictionary of text keys (any other comes back empty).
enum class KeyRule { kIntegerKeysAsText, kTextKeysOnly };

// Walks one dictionary level. Entries whose value is null or converts to null are left out, so the
// result can be smaller than the source. Null comes back for a null source, for a level that is
// too deep, and at the outermost level when anything below overflowed.
CCDictionary* convertDictionary(CCDictionary* source, ValueConverter convert, KeyRule rule) {
    if (!source) return nullptr;
    DepthLevel level;
    if (level.tooDeep()) return nullptr;
    auto* result = new CCDictionary();
    const CCDictionary::CCDictType keyType = source->getKeyType();
    const bool integerKeys = keyType == CCDictionary::kCCDictInt;
    if (rule == KeyRule::kIntegerKeysAsText || keyType == CCDictionary::kCCDictStr) {
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(source, element) {
            // Without this stop a cyclic tree would be exponential: a dictionary holding itself
            // under two keys would branch twice at each of 512 levels.
            if (s_overflow) break;
            CCObject* value = element->getObject();
            if (!value) continue;
            CCObject* converted = convert(value);
            if (!converted) continue;
            // The integer key 7 becomes the text "7". Decoding does not turn it back, so readers
            // of a decoded tree must look it up as text.
            if (integerKeys) {
                result->setObject(converted, std::to_string(element->getIntKey()));
            } else {
                result->setObject(converted, element->getStrKeyString());
            }
            // The dictionary holds its own reference, so the one convert returned is given up
            // here.
            converted->release();
        }
    }
    return unlessOverflowed(level, result);
}

// Dropped entries leave no gap: an array of three whose middle value is a CCDouble encodes to two
// entries, and the third moves to index 1.
CCArray* convertArray(CCArray* source, ValueConverter convert) {
    if (!source) return nullptr;
    DepthLevel level;
    if (level.tooDeep()) return nullptr;
    auto* result = new CCArray();
    result->initWithCapacity(source->count());
    for (CCObject* value : *source) {
        if (s_overflow) break;
        if (!value) continue;
        CCObject* converted = convert(value);
        if (!converted) continue;
        result->addObject(converted);
        converted->release();
    }
    return unlessOverflowed(level, result);
}

// The tree value for one source value, or null when it is dropped.
CCObject* encodeValue(CCObject* value) {
    // These are already tree values, so the same object goes into the tree rather than a copy. The
    // extra reference balances the release the walk does after storing it.
    if (dynamic_cast<RZNull*>(value) || dynamic_cast<RZNumber*>(value) || dynamic_cast<CCString*>(value)) {
        value->retain();
        return value;
    }
    if (auto* array = dynamic_cast<CCArray*>(value)) return encodeArray(array);
    if (auto* dictionary = dynamic_cast<CCDictionary*>(value)) return encodeDictionary(dictionary);
    // The engine's boxes become RZNumber because the decode methods cast to that class; a box left
    // as it is would read back as the default.
    if (auto* boxed = dynamic_cast<engine::CCInteger*>(value)) {
        auto* number = new RZNumber();
        number->initWithInt(boxed->getValue());
        return number;
    }
    if (auto* boxed = dynamic_cast<engine::CCFloat*>(value)) {
        auto* number = new RZNumber();
        number->initWithFloat(boxed->getValue());
        return number;
    }
    if (auto* boxed = dynamic_cast<engine::CCBool*>(value)) {
        auto* number = new RZNumber();
        number->initWithBool(boxed->getValue());
        return number;
    }
    // An RZCoder is a CCObject but not an RZCoding, so the coders in a decoded tree are dropped if
    // that tree is encoded again.
    if (auto* record = dynamic_cast<RZCoding*>(value)) return encodeRecord(record);
    return nullptr;  // CCDouble and every other kind are not part of a tree
}

CCDictionary* encodeDictionary(CCDictionary* source) {
    return convertDictionary(source, encodeValue, KeyRule::kIntegerKeysAsText);
}

CCArray* encodeArray(CCArray* source) { return convertArray(source, encodeValue); }

// Lets the record write its fields into a fresh coder, then wraps that coder's dictionary with the
// class mark. The record may call the coder's encode methods for nested records, which lead back
// here while this level is still counted; that is how records that refer to each other in a circle
// reach the depth limit.
CCDictionary* encodeRecord(RZCoding* record) {
    if (!record) return nullptr;
    DepthLevel level;
    if (level.tooDeep()) return nullptr;
    auto* coder = new RZCoder();
    record->encodeWithCoder(coder);
    auto* result = new CCDictionary();
    auto* className = new CCString(kCoderClassName);
    result->setObject(className, kCodingClassKey);
    className->release();
    // The fields need no further walk, since the coder's encode methods store finished tree
    // values. The result keeps the dictionary alive after the coder is released.
    result->setObject(coder->getEncodeDic(), kCodingValueKey);
    coder->release();
    return unlessOverflowed(level, result);
}

// The coder over the fields of a record form, when value is one.
RZCoder* decodeRecord(CCDictionary* value) {
    // The lookups below use text keys, so a dictionary with another key type is ruled out first.
    if (value->getKeyType() != CCDictionary::kCCDictStr) return nullptr;
    auto* className = dynamic_cast<CCString*>(value->objectForKey(kCodingClassKey));
    // Null here is not an error: decodeValue then treats the dictionary as an ordinary one.
    if (!className || className->getString() != kCoderClassName) return nullptr;
    auto* fields = dynamic_cast<CCDictionary*>(value->objectForKey(kCodingValueKey));
    if (!fields) return nullptr;
    CCDictionary* decoded = decodeDictionary(fields);
    // The coder retains what it is given, so the local reference is released. When the fields nest
    // too deep, decoded is null and the coder starts empty, but the outermost walk then discards
    // the whole result.
    auto* coder = new RZCoder(decoded);
    CC_SAFE_RELEASE(decoded);
    return coder;
}

// The record form is itself a dictionary, so it must be tested before the plain case. Its wrapper
// takes no level of its own, only its fields do, so a record costs one level in both directions.
CCObject* decodeValue(CCObject* value) {
    if (auto* dictionary = dynamic_cast<CCDictionary*>(value)) {
        if (RZCoder* coder = decodeRecord(dictionary)) return coder;
        return decodeDictionary(dictionary);
    }
    if (auto* array = dynamic_cast<CCArray*>(value)) return decodeArray(array);
    value->retain();
    return value;
}

CCDictionary* decodeDictionary(CCDictionary* source) {
    return convertDictionary(source, decodeValue, KeyRule::kTextKeysOnly);
}

CCArray* decodeArray(CCArray* source) { return convertArray(source, decodeValue); }

}  // namespace

RZCoder::RZCoder() : m_dictionary(new CCDictionary()) {}

// Leaves m_dictionary non-null whatever is passed, which the other methods rely on when they use
// it unchecked.
RZCoder::RZCoder(CCDictionary* dictionary) : m_dictionary(dictionary) {
    if (m_dictionary) {
        m_dictionary->retain();
    } else {
        m_dictionary = new CCDictionary();
    }
}

RZCoder::~RZCoder() { CC_SAFE_RELEASE(m_dictionary); }

RZCoder* RZCoder::create(CCDictionary* dictionary) { return autoreleased(new RZCoder(dictionary)); }

void RZCoder::encodeIntForKey(int value, const std::string& key) {
    auto* number = new RZNumber();
    number->initWithInt(value);
    m_dictionary->setObject(number, key);
    number->release();
}

void RZCoder::encodeFloatForKey(float value, const std::string& key) {
    auto* number = new RZNumber();
    number->initWithFloat(value);
    m_dictionary->setObject(number, key);
    number->release();
}

void RZCoder::encodeDoubleForKey(double value, const std::string& key) {
    auto* number = new RZNumber();
    number->initWithDouble(value);
    m_dictionary->setObject(number, key);
    number->release();
}

void RZCoder::encodeBoolForKey(bool value, const std::string& key) {
    auto* number = new RZNumber();
    number->initWithBool(value);
    m_dictionary->setObject(number, key);
    number->release();
}

// A text is already a tree value, so it is stored as it is.
void RZCoder::encodeStringForKey(CCString* value, const std::string& key) {
    if (value) m_dictionary->setObject(value, key);
}

// A null or too deep value leaves any earlier entry under the key in place. Inside a record's
// encodeWithCoder this is not the outermost walk, so a partial dictionary may be stored after an
// overflow; the outer call discards it.
void RZCoder::encodeDictionaryForKey(CCDictionary* value, const std::string& key) {
    CCDictionary* encoded = encodeDictionary(value);
    if (!encoded) return;
    m_dictionary->setObject(encoded, key);
    encoded->release();
}

void RZCoder::encodeObjectForKey(RZCoding* record, const std::string& key) {
    CCDictionary* encoded = encodeRecord(record);
    if (!encoded) return;
    m_dictionary->setObject(encoded, key);
    encoded->release();
}

// The cast decides, not the content: a stored text "5" answers the default, while a number stored
// through encodeFloatForKey is converted by intValue.
int RZCoder::decodeIntForKey(const std::string& key, int defaultValue) {
    auto* number = dynamic_cast<RZNumber*>(m_dictionary->objectForKey(key));
    return number ? number->intValue() : defaultValue;
}

float RZCoder::decodeFloatForKey(const std::string& key, float defaultValue) {
    auto* number = dynamic_cast<RZNumber*>(m_dictionary->objectForKey(key));
    return number ? number->floatValue() : defaultValue;
}

double RZCoder::decodeDoubleForKey(const std::string& key, double defaultValue) {
    auto* number = dynamic_cast<RZNumber*>(m_dictionary->objectForKey(key));
    return number ? number->doubleValue() : defaultValue;
}

bool RZCoder::decodeBoolForKey(const std::string& key, bool defaultValue) {
    auto* number = dynamic_cast<RZNumber*>(m_dictionary->objectForKey(key));
    return number ? number->boolValue() : defaultValue;
}

// The text still belongs to the coder's dictionary, so a caller that keeps it past the coder's
// life must retain it.
CCString* RZCoder::decodeStringForKey(const std::string& key, CCString* defaultValue) {
    auto* text = dynamic_cast<CCString*>(m_dictionary->objectForKey(key));
    return text ? text : defaultValue;
}

CCDictionary* RZCoder::decodeDictionaryForKey(const std::string& key, CCDictionary* defaultValue) {
    auto* dictionary = dynamic_cast<CCDictionary*>(m_dictionary->objectForKey(key));
    return dictionary ? dictionary : defaultValue;
}

// Finds records in a decoded tree only. On a coder that has just been encoded into, the entry is
// still the wrapped dictionary and the answer is null.
RZCoder* RZCoder::decodeObjectForKey(const std::string& key) {
    return dynamic_cast<RZCoder*>(m_dictionary->objectForKey(key));
}

CCDictionary* RZCoder::getEncodeDictionary(CCDictionary* dictionary) {
    return autoreleased(encodeDictionary(dictionary));
}

CCArray* RZCoder::getEncodeArray(CCArray* array) { return autoreleased(encodeArray(array)); }

CCDictionary* RZCoder::getObjectDictionary(RZCoding* record) { return autoreleased(encodeRecord(record)); }

// The target is changed only after the whole source has been encoded, so a failed walk leaves it
// as it was.
void RZCoder::encodeDictionaryForKeyTo(CCDictionary* source, const std::string& key, CCDictionary* target) {
    if (!source || !target) return;
    CCDictionary* encoded = encodeDictionary(source);
    if (!encoded) return;
    target->setObject(encoded, key);
    encoded->release();
}

void RZCoder::encodeArrayForKeyTo(CCArray* source, const std::string& key, CCDictionary* target) {
    if (!source || !target) return;
    CCArray* encoded = encodeArray(source);
    if (!encoded) return;
    target->setObject(encoded, key);
    encoded->release();
}

// Adds the encoded array as one nested element: [1, 2] added to [0] gives [0, [1, 2]].
void RZCoder::encodeArrayToArray(CCArray* source, CCArray* target) {
    if (!source || !target) return;
    CCArray* encoded = encodeArray(source);
    if (!encoded) return;
    target->addObject(encoded);
    encoded->release();
}

void RZCoder::encodeDictionaryToArray(CCDictionary* source, CCArray* target) {
    if (!source || !target) return;
    CCDictionary* encoded = encodeDictionary(source);
    if (!encoded) return;
    target->addObject(encoded);
    encoded->release();
}

// Records are recognised among the values, not at the top: a record form passed here comes back as
// a dictionary that still has its two wrapper keys.
CCDictionary* RZCoder::getDecodeDictionary(CCDictionary* dictionary) {
    return autoreleased(decodeDictionary(dictionary));
}

CCArray* RZCoder::getDecodeArray(CCArray* array) { return autoreleased(decodeArray(array)); }

// Expects the inner fields of a record, not the wrapper around them. Fields that nest too deep or
// have integer keys give an empty coder rather than null, so a record read from it sees only
// defaults.
RZCoder* RZCoder::getDecodeObject(CCDictionary* fields) {
    if (!fields) return nullptr;
    CCDictionary* decoded = decodeDictionary(fields);
    auto* coder = new RZCoder(decoded);
    CC_SAFE_RELEASE(decoded);
    return autoreleased(coder);
}

}  // namespace razorbill
