#include "RZKit/RZCoder/RZKeyedArchiver.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZEncryptRC4.h"
#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZTypes/RZError.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCPlistSupport.h"

using engine::CCDictionary;
using engine::CCString;

namespace razorbill {

const char* const kRZKeyedArchiverKey = "kRZKeyedArchiverKey";

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// More than the property list around the cipher text takes (declaration, key, tags).
constexpr size_t kPlistFrameBytes = 4096;

// The cipher text of an archive file, or false when the file is not one.
bool readCipherText(const std::string& path, std::string* cipherText) {
    // A pipe, a device or a link in the save's place is no archive, and is not waited on.
    std::string bytes;
    if (!engine::ccReadDataFile(path, RZKeyedArchiver::kMaxFileSize, &bytes, nullptr, nullptr, false) ||
        bytes.empty())
        return false;

    // The same guarded reader as every other property list: a damaged or hostile file
    // must not reach libplist's recursive parsers unchecked.
    PlistPtr root(engine::ccParsePlist(bytes.data(), bytes.size()));
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return false;
    plist_t entry = plist_dict_get_item(root.get(), kRZKeyedArchiverKey);
    if (!entry || plist_get_node_type(entry) != PLIST_STRING) return false;
    // Read in place: the copying accessor aborts the process on a string holding a zero
    // byte, which a damaged file can carry. The text ends at its first zero, as texts do.
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(entry, &length);
    if (!value) return false;
    cipherText->assign(value, strnlen(value, static_cast<size_t>(length)));
    return !cipherText->empty();
}

}  // namespace

bool RZKeyedArchiver::archiveDictionarytoFile(CCDictionary* root, CCString* key, CCString* path,
                                              std::string* reason) {
    // The key is the text's bytes up to its terminating zero.
    const std::string keyBytes = key ? key->getCString() : "";
    if (!root || !key || !path || keyBytes.empty()) {
        engine::CCLog("%s", "RZKeyedArchiver::archiveDictionarytoFile param can't be NULL");
        if (reason) *reason = "no dictionary, key or path";
        return false;
    }
    auto* coder = new RZCoder();
    CCDictionary* tree = coder->getEncodeDictionary(root);
    coder->release();

    std::string plainText;
    bool encoded = false;
    if (tree) {
        auto* json = new RZJSON();
        encoded = json->getWriter()->writeObject(tree, &plainText);
        json->release();
    }
    if (!encoded) {
        engine::CCLog("%s", "Json encode error");
        if (reason) *reason = "the records cannot be written as JSON";
        return false;
    }

    // A file its own reader would refuse is not written: the old one stays readable. The
    // cipher text is the plain text's length in base64.
    const size_t cipherBytes = (plainText.size() + 2) / 3 * 4;
    if (cipherBytes > RZKeyedArchiver::kMaxFileSize - kPlistFrameBytes) {
        engine::CCLog(
            "RZKeyedArchiver::archiveDictionarytoFile(): %s: an archive of %zu bytes is over the %zu "
            "bytes read back; not written",
            path->getCString(), cipherBytes, RZKeyedArchiver::kMaxFileSize);
        if (reason)
            *reason = "larger than the " + std::to_string(RZKeyedArchiver::kMaxFileSize) + " bytes read back";
        return false;
    }
    std::string cipherText;
    if (!RZEncryptRC4::encryptBytes(plainText, keyBytes, &cipherText)) {
        if (reason) *reason = "the records cannot be enciphered";
        return false;
    }
    // The engine writes the one-entry property list through a temporary file renamed over
    // the target.
    auto* file = new CCDictionary();
    auto* entry = new CCString(cipherText);
    file->setObject(entry, kRZKeyedArchiverKey);
    entry->release();
    const bool written = file->writeToFile(path->getCString(), reason);
    file->release();
    return written;
}

CCDictionary* RZKeyedArchiver::unarchiveFromFile(CCString* key, CCString* path) {
    const std::string keyBytes = key ? key->getCString() : "";
    if (!key || !path || keyBytes.empty()) return nullptr;
    std::string cipherText;
    if (!readCipherText(path->getCString(), &cipherText)) return nullptr;

    std::string plainText;
    RZEncryptRC4::decryptBytes(cipherText, keyBytes, &plainText);

    auto* json = new RZJSON();
    auto* parsed = dynamic_cast<CCDictionary*>(json->objectWithBytes(plainText.data(), plainText.size()));
    CCDictionary* result = nullptr;
    if (parsed) {
        auto* coder = new RZCoder();
        result = coder->getDecodeDictionary(parsed);
        coder->release();
    } else {
        engine::CCLog("%s", "RZKeyedArchiver::unarchiveFromFile no dic found");
    }
    json->release();
    return result;
}

}  // namespace razorbill
