#pragma once

#include <string>

namespace engine {
class CCDictionary;
class CCString;
}  // namespace engine

namespace razorbill {

// Entry of the property list that holds an archive's cipher text.
extern const char* const kRZKeyedArchiverKey;

// Archive files: the root dictionary's coder tree as compact JSON, enciphered with RC4
// under the caller's key, as base64, in the single string entry "kRZKeyedArchiverKey"
// of an XML property list. Keys are secrets: they are never logged.
class RZKeyedArchiver {
public:
    // Writes the file through a temporary file in the same folder (flushed to disk, then
    // renamed over the target), so an old file stays whole when anything fails. Answers
    // whether the new file is in place; when not, `reason` (when given) says why, in the
    // system's words for a failed write. An empty key is refused like a null one, and so is
    // an archive that would be larger than kMaxFileSize.
    static bool archiveDictionarytoFile(engine::CCDictionary* root, engine::CCString* key,
                                        engine::CCString* path, std::string* reason = nullptr);

    // The decoded dictionary (autoreleased), its records standing as RZCoder objects, or
    // null when the file is missing, foreign, damaged or read with another key.
    static engine::CCDictionary* unarchiveFromFile(engine::CCString* key, engine::CCString* path);

    // Files larger than this are not archive files and are not read.
    static constexpr size_t kMaxFileSize = 64u * 1024u * 1024u;
};

}  // namespace razorbill
