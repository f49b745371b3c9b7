// Archive files: a file of any bytes unarchives to a dictionary or to null, and so does a
// well-formed file around any enciphered text (the first byte chooses which the input is).
#include <cstddef>
#include <cstdint>
#include <string>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZEncryptRC4.h"
#include "RZKit/RZCoder/RZKeyedArchiver.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "fuzz_support.h"

using engine::CCDictionary;
using engine::CCString;
using razorbill::RZCoder;

namespace {

// The built file is enciphered with this key and unarchived with it again, so the input's text
// comes out of the deciphering unchanged and reaches the code behind it.
const char kKey[] = "fuzz-archive-key";

// Reads what a game's record would read back from every coder in the tree.
void readRecords(CCDictionary* dictionary, int depth) {
    // Null arrives here when the file did not unarchive or an array item is no dictionary. The
    // root has depth 0, so levels 0 to 64 are read and level 65 returns, which bounds the
    // recursion on deeply nested input.
    if (!dictionary || depth > 64) return;
    engine::CCDictElement* element = nullptr;
    CCDICT_FOREACH(dictionary, element) {
        engine::CCObject* value = element->getObject();
        if (auto* coder = dynamic_cast<RZCoder*>(value)) {
            const std::string key = element->getStrKeyString();
            // The results are dropped: each typed read only has to cope with whatever the entry
            // holds. The key is the coder's own name in its parent dictionary.
            coder->decodeIntForKey(key, 1);
            coder->decodeFloatForKey(key, 1.f);
            coder->decodeDoubleForKey(key, 1.0);
            coder->decodeBoolForKey(key, true);
            coder->decodeStringForKey(key);
            coder->decodeDictionaryForKey(key);
            readRecords(coder->getEncodeDic(), depth + 1);
            if (RZCoder* nested = coder->decodeObjectForKey(key))
                readRecords(nested->getEncodeDic(), depth + 1);
        } else if (auto* nested = dynamic_cast<CCDictionary*>(value)) {
            readRecords(nested, depth + 1);
        } else if (auto* array = dynamic_cast<engine::CCArray*>(value)) {
            // Items of another type cast to null and return at once.
            for (engine::CCObject* item : *array) readRecords(dynamic_cast<CCDictionary*>(item), depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    fuzz::InputCursor input(data, size);
    // The lowest bit decides: a first byte of 0x31 takes the rest as the whole file, 0x30
    // enciphers the rest into a well-formed one.
    const bool wholeFile = (input.takeByte() & 1) != 0;
    std::string file;
    if (wholeFile) {
        file.assign(reinterpret_cast<const char*>(input.rest()), input.restSize());
    } else {
        const std::string plain(reinterpret_cast<const char*>(input.rest()), input.restSize());
        std::string base64;
        // Base64 uses no character that XML reserves, so the text goes between the tags without
        // escaping.
        razorbill::RZEncryptRC4::encryptBytes(plain, kKey, &base64);
        file = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
               "<key>" + razorbill::kRZKeyedArchiverKey + "</key>\n<string>" + base64 +
               "</string>\n</dict>\n</plist>\n";
    }
    fuzz::MemoryFile archive(file.data(), file.size());
    CCDictionary* root = razorbill::RZKeyedArchiver::unarchiveFromFile(CCString::create(kKey),
                                                                       CCString::create(archive.path()));
    readRecords(root, 0);
    return 0;
}
