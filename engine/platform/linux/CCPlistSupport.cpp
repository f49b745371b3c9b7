// Property-list files: XML read through libxml2, binary read through libplist, XML written
// through libplist.
#include "engine/platform/linux/CCPlistSupport.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCPlistXml.h"

namespace engine {

namespace {

// Property lists are settings and sprite sheets; anything larger is not one.
constexpr size_t kMaxPlistFileLength = 64u * 1024u * 1024u;
// A binary list may share objects, so a few bytes can stand for a huge tree. Real lists
// share little (equal keys and values), so the expanded tree is held to a small multiple
// of the file's size and to an absolute ceiling: no file costs more than its own bytes.
constexpr size_t kMaxExpansionPerByte = 256;
constexpr size_t kMaxExpandedNodes = 1u << 20;

// ---- checks made before libplist sees binary bytes (its parser recurses freely)

uint64_t readBigEndian(const unsigned char* p, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

// Reads the count of the object at offset (its low marker bits, or the integer that
// follows when they are all set); false when it does not fit before the offset table.
bool readObjectCount(const unsigned char* data, uint64_t offset, uint64_t tableOffset, uint64_t* count,
                     uint64_t* contentStart) {
    *count = data[offset] & 0x0f;
    *contentStart = offset + 1;
    if (*count != 0x0f) return true;
    const uint64_t cursor = offset + 1;
    if (cursor >= tableOffset || (data[cursor] >> 4) != 0x1) return false;
    const size_t width = size_t(1) << (data[cursor] & 0x0f);
    if (width > 8 || cursor + 1 + width > tableOffset) return false;
    *count = readBigEndian(data + cursor + 1, width);
    *contentStart = cursor + 1 + width;
    return true;
}

// True unless the object at offset is a text (ASCII or UTF-16) holding a zero byte or unit
// (or one that runs past the objects). libplist keeps a zero inside a text and later
// asserts on it when the text is read.
bool textWithoutZero(const unsigned char* data, uint64_t offset, uint64_t tableOffset) {
    const unsigned type = data[offset] >> 4;
    if (type != 0x5 && type != 0x6) return true;
    const uint64_t width = type == 0x6 ? 2 : 1;
    uint64_t units = 0;
    uint64_t start = 0;
    if (!readObjectCount(data, offset, tableOffset, &units, &start)) return false;
    if (units > (tableOffset - start) / width) return false;
    for (uint64_t i = 0; i < units; ++i) {
        if (data[start + width * i] == 0 && data[start + width * i + width - 1] == 0) return false;
    }
    return true;
}

// True when the object at offset is a text (ASCII or UTF-16), the only kind a key may be.
bool isTextObject(const unsigned char* data, uint64_t offset) {
    const unsigned type = data[offset] >> 4;
    return type == 0x5 || type == 0x6;
}

// Walks the object graph of a binary list without recursion: the nesting stays within
// the limit, references stay inside the file, and shared objects cannot multiply the
// tree beyond maxNodes. Keys are walked like values (libplist reads a key whole before
// it looks at its kind), and a key that is not a text refuses the list, as does a text
// holding a zero.
bool binaryNestingWithin(const unsigned char* data, size_t length, int limit, size_t maxNodes) {
    if (length < 8 + 32) return false;
    const unsigned char* trailer = data + length - 32;
    const size_t offsetSize = trailer[6];
    const size_t refSize = trailer[7];
    const uint64_t objectCount = readBigEndian(trailer + 8, 8);
    const uint64_t topObject = readBigEndian(trailer + 16, 8);
    const uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    if (objectCount == 0 || topObject >= objectCount || tableOffset >= length) return false;
    if (objectCount > (length - tableOffset) / offsetSize) return false;

    auto objectOffset = [&](uint64_t index, uint64_t* offset) {
        *offset = readBigEndian(data + tableOffset + index * offsetSize, offsetSize);
        return *offset >= 8 && *offset < tableOffset;
    };

    struct Pending {
        uint64_t index;
        int depth;
        bool isKey;
    };
    std::vector<Pending> stack = {{topObject, 1, false}};
    size_t visited = 0;
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        if ((!item.isKey && item.depth > limit) || ++visited > maxNodes) return false;
        uint64_t offset = 0;
        if (!objectOffset(item.index, &offset)) return false;
        if (item.isKey) {
            // libplist aborts the process on a UTF-16 key holding a zero unit.
            if (!isTextObject(data, offset) || !textWithoutZero(data, offset, tableOffset)) return false;
            continue;
        }
        const unsigned char marker = data[offset];
        const unsigned type = marker >> 4;
        if (!textWithoutZero(data, offset, tableOffset)) return false;
        if (type != 0xA && type != 0xC && type != 0xD) continue;  // not a container
        uint64_t count = 0;
        uint64_t cursor = 0;
        if (!readObjectCount(data, offset, tableOffset, &count, &cursor)) return false;
        const uint64_t refs = (type == 0xD) ? count * 2 : count;
        if (count > tableOffset || refs > (tableOffset - cursor) / refSize) return false;
        const uint64_t keys = (type == 0xD) ? count : 0;
        for (uint64_t r = 0; r < refs; ++r) {
            const uint64_t child = readBigEndian(data + cursor + r * refSize, refSize);
            if (child >= objectCount) return false;
            stack.push_back({child, item.depth + 1, r < keys});
        }
    }
    return true;
}

constexpr const char* kNotXmlText = "holds a text that is not UTF-8 an XML file can hold";

// Why the tree's texts must not leave the parser, or null when they may. libplist asserts
// that a text's length is its C length when one is read, so a text holding a zero byte (a
// UTF-16 zero unit becomes one) must never leave; and a text that is not UTF-8 an XML file
// can hold would be saved as a file that never reads back. Walks the tree without recursion.
const char* textProblem(plist_t root) {
    std::vector<plist_t> pending = {root};
    while (!pending.empty()) {
        plist_t node = pending.back();
        pending.pop_back();
        switch (plist_get_node_type(node)) {
            case PLIST_STRING: {
                uint64_t length = 0;
                const char* text = plist_get_string_ptr(node, &length);
                if (!text || std::strlen(text) != length) return "holds a text with a zero byte";
                if (!ccIsXmlText(text, static_cast<size_t>(length))) return kNotXmlText;
                break;
            }
            case PLIST_ARRAY: {
                const uint32_t count = plist_array_get_size(node);
                for (uint32_t i = 0; i < count; ++i) pending.push_back(plist_array_get_item(node, i));
                break;
            }
            case PLIST_DICT: {
                plist_dict_iter iterator = nullptr;
                plist_dict_new_iter(node, &iterator);
                bool keysFit = true;
                for (plist_t value = nullptr; iterator && keysFit;) {
                    // Keys with a zero were refused before parsing, so reading one is safe.
                    char* key = nullptr;
                    plist_dict_next_item(node, iterator, &key, &value);
                    if (!value) {
                        std::free(key);
                        break;
                    }
                    keysFit = key && ccIsXmlText(key, std::strlen(key));
                    std::free(key);
                    pending.push_back(value);
                }
                std::free(iterator);
                if (!keysFit) return kNotXmlText;
                break;
            }
            default:
                break;
        }
    }
    return nullptr;
}

// ---- conversion

std::string numberText(plist_t node) {
    char text[64];
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value ? "1" : "0";
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Integers are stored as 64-bit two's complement.
            std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
            return text;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            // The shortest form that reads back as the same number.
            for (int precision = 1; precision <= 17; ++precision) {
                std::snprintf(text, sizeof(text), "%.*g", precision, value);
                if (std::strtod(text, nullptr) == value) break;
            }
            return text;
        }
        default:
            return std::string();
    }
}

CCObject* convertNode(plist_t node, int depth);

CCDictionary* convertDictionary(plist_t node, int depth) {
    CCDictionary* dict = new CCDictionary();
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator) return dict;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        CCObject* converted = key ? convertNode(value, depth + 1) : nullptr;
        if (converted) {
            dict->setObject(converted, std::string(key));
            converted->release();
        }
        std::free(key);
    }
    std::free(iterator);
    return dict;
}

CCArray* convertArray(plist_t node, int depth) {
    CCArray* array = new CCArray();
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        CCObject* converted = convertNode(plist_array_get_item(node, i), depth + 1);
        if (converted) {
            array->addObject(converted);
            converted->release();
        }
    }
    return array;
}

// Returns a new object holding one reference, or null for dropped kinds and for
// nesting deeper than the limit.
CCObject* convertNode(plist_t node, int depth) {
    if (!node || depth > kPlistMaxDepth) return nullptr;
    switch (plist_get_node_type(node)) {
        case PLIST_DICT:
            return convertDictionary(node, depth);
        case PLIST_ARRAY:
            return convertArray(node, depth);
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return new CCString(text ? std::string(text, static_cast<size_t>(length)) : std::string());
        }
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
            return new CCString(numberText(node));
        default:
            return nullptr;  // dates, data and the rest are dropped
    }
}

plist_t toPlist(CCObject* object, int depth, const char** problem);

plist_t dictionaryToPlist(CCDictionary* dict, int depth, const char** problem) {
    plist_t node = plist_new_dict();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element) {
        if (dict->getKeyType() != CCDictionary::kCCDictStr) break;  // only text keys are written
        const std::string& key = element->getStrKey();
        if (!ccIsXmlText(key.data(), key.size())) {
            *problem = kNotXmlText;
            continue;
        }
        plist_t value = toPlist(element->getObject(), depth + 1, problem);
        if (value) plist_dict_set_item(node, key.c_str(), value);
    }
    return node;
}

// Null for values that are dropped; *problem says why the whole cannot be written: nesting
// past the limit, or a text an XML file cannot hold (it would never read back).
plist_t toPlist(CCObject* object, int depth, const char** problem) {
    if (!object) return nullptr;
    if (depth > kPlistMaxDepth) {
        *problem = "nested too deeply for a property list";
        return nullptr;
    }
    if (CCDictionary* dict = dynamic_cast<CCDictionary*>(object))
        return dictionaryToPlist(dict, depth, problem);
    if (CCString* text = dynamic_cast<CCString*>(object)) {
        const std::string& value = text->getString();
        if (!ccIsXmlText(value.data(), value.size())) {
            *problem = kNotXmlText;
            return nullptr;
        }
        return plist_new_string(value.c_str());
    }
    if (CCArray* array = dynamic_cast<CCArray*>(object)) {
        plist_t node = plist_new_array();
        for (CCObject* item : *array) {
            plist_t value = toPlist(item, depth + 1, problem);
            if (value) plist_array_append_item(node, value);
        }
        return node;
    }
    return nullptr;
}

}  // namespace

plist_t ccParsePlist(const char* data, size_t length, std::string* reason) {
    std::string unused;
    if (!reason) reason = &unused;
    if (!data || length == 0) {
        *reason = "empty file";
        return nullptr;
    }
    if (length > kMaxPlistFileLength) {
        *reason = "file too large for a property list";
        return nullptr;
    }
    const bool binary = length >= 8 && std::memcmp(data, "bplist00", 8) == 0;
    if (!binary) return ccPlistFromXml(data, length, kPlistMaxDepth, reason);
    const size_t maxNodes = std::min(kMaxExpandedNodes, length * kMaxExpansionPerByte);
    if (!binaryNestingWithin(reinterpret_cast<const unsigned char*>(data), length, kPlistMaxDepth,
                             maxNodes)) {
        *reason =
            "binary property list damaged, nested too deep, expanding too far or holding a zero in a text";
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_bin(data, static_cast<uint32_t>(length), &root);
    // This libplist reports no error of its own: only that nothing came out.
    if (!root) {
        *reason = "libplist cannot parse this binary property list";
    } else if (const char* problem = textProblem(root)) {
        plist_free(root);
        root = nullptr;
        *reason = std::string("binary property list ") + problem;
    }
    return root;
}

CCObject* ccObjectFromPlistData(const char* data, size_t length) {
    plist_t root = ccParsePlist(data, length);
    if (!root) return nullptr;
    CCObject* object = convertNode(root, 1);
    plist_free(root);
    return object;
}

namespace {

// The file's top object (null when it cannot be read), logged as `where` with the reason.
CCObject* readPlistFile(const char* where, const std::string& filename) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(filename.c_str());
    std::string reason;
    std::string bytes;
    // Found nowhere: never read from the current folder in its place.
    if (filename.empty() || (!files->isAbsolutePath(filename) && path == filename)) {
        reason = std::strerror(ENOENT);
    } else if (ccReadDataFile(path, kMaxPlistFileLength, &bytes, &reason)) {
        if (plist_t root = ccParsePlist(bytes.data(), bytes.size(), &reason)) {
            CCObject* object = convertNode(root, 1);
            plist_free(root);
            if (object) return object;
            reason = "the top object is neither a dictionary, an array nor a text";
        }
    }
    CCLog("%s(): %s: %s", where, filename.c_str(), reason.c_str());
    return nullptr;
}

// The wrong kind of top object is a failure of its own, logged like the others.
template <class T>
T* expectKind(const char* where, const std::string& filename, CCObject* object, const char* kind) {
    if (!object) return nullptr;
    if (T* wanted = dynamic_cast<T*>(object)) return wanted;
    CCLog("%s(): %s: the top object is not %s", where, filename.c_str(), kind);
    object->release();
    return nullptr;
}

}  // namespace

CCDictionary* CCFileUtilsLinux::createCCDictionaryWithContentsOfFile(const std::string& filename) {
    const char* where = "CCFileUtils::createCCDictionaryWithContentsOfFile";
    return expectKind<CCDictionary>(where, filename, readPlistFile(where, filename), "a dictionary");
}

CCArray* CCFileUtilsLinux::createCCArrayWithContentsOfFile(const std::string& filename) {
    const char* where = "CCFileUtils::createCCArrayWithContentsOfFile";
    if (CCArray* array = expectKind<CCArray>(where, filename, readPlistFile(where, filename), "an array")) {
        return array;
    }
    return new CCArray();
}

bool CCFileUtilsLinux::writeToFile(CCDictionary* dict, const std::string& fullPath, std::string* reason) {
    std::string why;
    bool ok = false;
    if (!dict || fullPath.empty()) {
        why = "no dictionary or no path";
    } else {
        const char* problem = nullptr;
        plist_t root = toPlist(dict, 1, &problem);
        char* xml = nullptr;
        uint32_t length = 0;
        if (root && !problem) plist_to_xml(root, &xml, &length);
        if (root) plist_free(root);
        if (!xml || length == 0) {
            why = problem ? problem : "cannot be written as a property list";
        } else {
            ok = ccWriteFileAtomically(fullPath, xml, length, &why);
        }
        if (xml) plist_to_xml_free(xml);
    }
    if (!ok && reason) *reason = why;
    return ok;
}

// The containers' file operations go through the shared file utilities.

CCDictionary* CCDictionary::createWithContentsOfFileThreadSafe(const char* fileName) {
    return fileName ? CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(fileName)
                    : nullptr;
}

CCDictionary* CCDictionary::createWithContentsOfFile(const char* fileName) {
    CCDictionary* dict = createWithContentsOfFileThreadSafe(fileName);
    if (dict) dict->autorelease();
    return dict;
}

bool CCDictionary::writeToFile(const char* fullPath, std::string* reason) {
    if (!fullPath) {
        if (reason) *reason = "no path";
        return false;
    }
    return CCFileUtils::sharedFileUtils()->writeToFile(this, fullPath, reason);
}

CCArray* CCArray::createWithContentsOfFileThreadSafe(const char* fileName) {
    return CCFileUtils::sharedFileUtils()->createCCArrayWithContentsOfFile(fileName ? fileName : "");
}

CCArray* CCArray::createWithContentsOfFile(const char* fileName) {
    CCArray* array = createWithContentsOfFileThreadSafe(fileName);
    if (array) array->autorelease();
    return array;
}

}  // namespace engine
