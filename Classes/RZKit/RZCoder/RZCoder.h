#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCArray;
class CCDictionary;
class CCString;
}  // namespace engine

namespace razorbill {

class RZCoding;

// Keyed encoder and decoder over one dictionary. Encoding turns records and engine
// values into a tree the JSON writer can write; a record stands in it as
// {"CodingClass": "RZCoder", "CodingValue": {...}}. Decoding turns such a tree back into
// dictionaries in which every record is an RZCoder ready for the record's initWithCoder.
// Trees nest at most kMaxDepth levels: a deeper (or cyclic) tree does not encode.
class RZCoder : public engine::CCObject {
public:
    static constexpr int kMaxDepth = 512;

    RZCoder();  // over a fresh empty dictionary
    // Over the given dictionary (retained), or a fresh one for null.
    explicit RZCoder(engine::CCDictionary* dictionary);
    ~RZCoder() override;

    static RZCoder* create(engine::CCDictionary* dictionary);

    void encodeIntForKey(int value, const std::string& key);
    void encodeFloatForKey(float value, const std::string& key);
    void encodeDoubleForKey(double value, const std::string& key);
    void encodeBoolForKey(bool value, const std::string& key);
    // Null stores nothing: an earlier value under the key stays.
    void encodeStringForKey(engine::CCString* value, const std::string& key);
    void encodeDictionaryForKey(engine::CCDictionary* value, const std::string& key);
    void encodeObjectForKey(RZCoding* record, const std::string& key);

    // A missing entry, or one of another kind, answers the default.
    int decodeIntForKey(const std::string& key, int defaultValue = 0);
    float decodeFloatForKey(const std::string& key, float defaultValue);
    double decodeDoubleForKey(const std::string& key, double defaultValue);
    bool decodeBoolForKey(const std::string& key, bool defaultValue = false);
    engine::CCString* decodeStringForKey(const std::string& key, engine::CCString* defaultValue = nullptr);
    engine::CCDictionary* decodeDictionaryForKey(const std::string& key,
                                                 engine::CCDictionary* defaultValue = nullptr);
    // The coder of a nested record, or null.
    RZCoder* decodeObjectForKey(const std::string& key);

    // Tree operations; all results are autoreleased, null for null. An encode that
    // nests deeper than kMaxDepth gives null at the outermost call.
    engine::CCDictionary* getEncodeDictionary(engine::CCDictionary* dictionary);
    engine::CCArray* getEncodeArray(engine::CCArray* array);
    engine::CCDictionary* getObjectDictionary(RZCoding* record);
    void encodeDictionaryForKeyTo(engine::CCDictionary* source, const std::string& key,
                                  engine::CCDictionary* target);
    void encodeArrayForKeyTo(engine::CCArray* source, const std::string& key, engine::CCDictionary* target);
    void encodeArrayToArray(engine::CCArray* source, engine::CCArray* target);
    void encodeDictionaryToArray(engine::CCDictionary* source, engine::CCArray* target);
    engine::CCDictionary* getEncodeDic() const { return m_dictionary; }

    engine::CCDictionary* getDecodeDictionary(engine::CCDictionary* dictionary);
    engine::CCArray* getDecodeArray(engine::CCArray* array);
    RZCoder* getDecodeObject(engine::CCDictionary* fields);

private:
    engine::CCDictionary* m_dictionary;
};

}  // namespace razorbill
