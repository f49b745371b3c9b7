#include "RZKit/RZCoder/RZKeyedArchiver.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZEncryptRC4.h"
#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZTypes/RZError.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"

using engine::CCDictionary;
using engine::CCString;

namespace razorbill {

const char* const kRZKeyedArchiverKey = "kRZKeyedArchiverKey";

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The XML property list of a dictionary with one string entry.
bool makePropertyList(const std::string& cipherText, std::string* xml) {
    PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), kRZKeyedArchiverKey, plist_new_string(cipherText.c_str()));
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &text, &length);
    if (!text) return false;
    xml->assign(text, length);
    plist_to_xml_free(text);
    return true;
}

// The cipher text of an archive file, or false when the file is not one.
bool readCipherText(const std::string& path, std::string* cipherText) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > RZKeyedArchiver::kMaxFileSize) {
        ::close(fd);
        return false;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);

    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    PlistPtr root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return false;
    plist_t entry = plist_dict_get_item(root.get(), kRZKeyedArchiverKey);
    if (!entry || plist_get_node_type(entry) != PLIST_STRING) return false;
    char* value = nullptr;
    plist_get_string_val(entry, &value);
    if (!value) return false;
    cipherText->assign(value);
    std::free(value);
    return !cipherText->empty();
}

}  // namespace

bool RZWriteFileAtomically(const std::string& path, const std::string& bytes) {
    if (path.empty()) return false;
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    // The folder is not synced: after a crash the name holds either the old file or the
    // new one, each whole, which is all a save needs; it saves a second disk wait.
    return ok;
}

bool RZKeyedArchiver::archiveDictionarytoFile(CCDictionary* root, CCString* key, CCString* path) {
    // The key is the text's bytes up to its terminating zero.
    const std::string keyBytes = key ? key->getCString() : "";
    if (!root || !key || !path || keyBytes.empty()) {
        engine::CCLog("%s", "RZKeyedArchiver::archiveDictionarytoFile param can't be NULL");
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
        return false;
    }

    std::string cipherText;
    std::string xml;
    if (!RZEncryptRC4::encryptBytes(plainText, keyBytes, &cipherText) ||
        !makePropertyList(cipherText, &xml)) {
        return false;
    }
    return RZWriteFileAtomically(path->getCString(), xml);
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
