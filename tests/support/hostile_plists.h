// Binary property lists built byte by byte to aim at a reader's guards: shared objects that
// expand to huge trees, long chains, and keys that are not texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostile_plists {

// One object of a binary list: an ASCII text, a UTF-16 text (`text` holds its big-endian
// units), an array of references, or a dictionary (references to keys, then to values).
struct Object {
    enum Kind { Text, Utf16Text, Array, Dict } kind;
    std::vector<uint32_t> refs;
    std::string text;
};

// Encodes the objects with 4-byte offsets and references; object 0 is the root.
inline std::vector<char> encode(const std::vector<Object>& objects) {
    std::vector<char> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    auto be = [&](uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto marker = [&](unsigned type, uint64_t count) {
        if (count < 15) {
            bytes.push_back(static_cast<char>((type << 4) | count));
        } else {
            bytes.push_back(static_cast<char>((type << 4) | 0xF));
            bytes.push_back(static_cast<char>(0x12));  // a 4-byte integer follows
            be(count, 4);
        }
    };
    std::vector<uint32_t> offsets;
    for (const Object& object : objects) {
        offsets.push_back(static_cast<uint32_t>(bytes.size()));
        switch (object.kind) {
            case Object::Text:
                marker(0x5, object.text.size());
                bytes.insert(bytes.end(), object.text.begin(), object.text.end());
                break;
            case Object::Utf16Text:
                marker(0x6, object.text.size() / 2);
                bytes.insert(bytes.end(), object.text.begin(), object.text.end());
                break;
            case Object::Array:
                marker(0xA, object.refs.size());
                for (uint32_t ref : object.refs) be(ref, 4);
                break;
            case Object::Dict:
                marker(0xD, object.refs.size() / 2);
                for (uint32_t ref : object.refs) be(ref, 4);
                break;
        }
    }
    const uint64_t table = bytes.size();
    for (uint32_t offset : offsets) be(offset, 4);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(4);  // offset size
    bytes.push_back(4);  // reference size
    be(objects.size(), 8);
    be(0, 8);  // root
    be(table, 8);
    return bytes;
}

// Objects first..first+count-1 as arrays; array i holds `fanOut` references to array i + 1,
// so the tree expands to fanOut^count nodes.
inline void appendChain(std::vector<Object>* objects, uint32_t count, int fanOut) {
    const uint32_t first = static_cast<uint32_t>(objects->size());
    for (uint32_t i = 0; i < count; ++i) {
        Object array{Object::Array, {}, {}};
        if (i + 1 < count) array.refs.assign(static_cast<size_t>(fanOut), first + i + 1);
        objects->push_back(array);
    }
}

// A binary list of `count` chained arrays.
inline std::vector<char> chainedArrays(uint32_t count, int fanOut) {
    std::vector<Object> objects;
    appendChain(&objects, count, fanOut);
    return encode(objects);
}

// A dictionary whose one key is a chain of `count` arrays (and whose value is a text).
inline std::vector<char> dictKeyedByChain(uint32_t count, int fanOut) {
    std::vector<Object> objects = {{Object::Dict, {2, 1}, {}}, {Object::Text, {}, "v"}};
    appendChain(&objects, count, fanOut);
    return encode(objects);
}

// A dictionary { "k": chain } whose value is a chain of `count` arrays.
inline std::vector<char> dictHoldingChain(const std::string& key, uint32_t count, int fanOut) {
    std::vector<Object> objects = {{Object::Dict, {1, 2}, {}}, {Object::Text, {}, key}};
    appendChain(&objects, count, fanOut);
    return encode(objects);
}

// XML: `depth` nested arrays, each opening tag followed by `afterEachOpen`.
inline std::string nestedArrayXml(int depth, const std::string& afterEachOpen = std::string()) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i) xml += "<array>" + afterEachOpen;
    for (int i = 0; i < depth; ++i) xml += "</array>";
    return xml + "</plist>\n";
}

}  // namespace hostile_plists
