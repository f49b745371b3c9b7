/*
 * Holds typed values in a map and mirrors them in an XML property list. setFile chooses the file
 * and load replaces the map with its content, so setFile has to come before the first setter, or
 * the values set earlier are dropped. Each setter, and a removal that finds its key, goes through
 * changed to synchronize, which writes the whole map again. The getters read the map alone and
 * convert between the three kinds.
 */
#include "platform/UserDefaults.h"

#include <plist/plist.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCPlistSupport.h"
#include "platform/PathRules.h"

namespace razorbill {

namespace {

// Preferences are a few small values; a larger file is not ours.
constexpr size_t kMaxFileSize = 4u * 1024u * 1024u;

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

// With an empty path the map is just cleared, and later changes stay in memory because synchronize
// returns early.
void UserDefaults::setFile(const std::string& path) {
    file_ = path;
    // Earlier builds wrote through this fixed name; a save killed half-way left it behind.
    if (!path.empty()) ::unlink((path + ".tmp").c_str());
    load();
}

void UserDefaults::load() {
    // Cleared before any early return, so values of a former file never mix with the new ones and
    // a failed read ends with an empty map.
    values_.clear();
    if (file_.empty()) return;
    std::string bytes;
    std::string reason;
    int error = 0;
    if (!engine::ccReadDataFile(file_, kMaxFileSize, &bytes, &reason, &error, false)) {
        // A file that does not exist is the normal first start and is not logged.
        if (error != ENOENT) engine::CCLog("UserDefaults::load(): %s: %s", file_.c_str(), reason.c_str());
        return;
    }
    plist_t root = engine::ccParsePlist(bytes.data(), bytes.size(), &reason);
    if (!root) {
        engine::CCLog("UserDefaults::load(): %s: %s", file_.c_str(), reason.c_str());
        return;
    }
    if (plist_get_node_type(root) == PLIST_DICT) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(root, &it);
        for (;;) {
            // The library hands out key and string values as copies that are freed here; the node
            // still belongs to root. A null key marks the end of the dictionary.
            char* key = nullptr;
            plist_t node = nullptr;
            plist_dict_next_item(root, it, &key, &node);
            if (!key) break;
            Value value;
            bool known = true;
            switch (plist_get_node_type(node)) {
                case PLIST_STRING: {
                    char* text = nullptr;
                    plist_get_string_val(node, &text);
                    value.text = text ? text : "";
                    std::free(text);
                    break;
                }
                case PLIST_UINT: {
                    uint64_t number = 0;
                    plist_get_uint_val(node, &number);
                    value.kind = Kind::Integer;
                    // Reverses the cast in synchronize: -1 is handed to the library as
                    // 18446744073709551615, and this turns that number back into -1.
                    value.integer = static_cast<int64_t>(number);
                    break;
                }
                case PLIST_BOOLEAN: {
                    uint8_t flag = 0;
                    plist_get_bool_val(node, &flag);
                    value.kind = Kind::Boolean;
                    value.boolean = flag != 0;
                    break;
                }
                default:
                    // Kinds that Value cannot hold, such as arrays or dates, are skipped. The next
                    // save writes from the map, so it leaves them out.
                    known = false;
            }
            if (known) values_[key] = value;
            std::free(key);
        }
        std::free(it);
    }
    plist_free(root);
}

bool UserDefaults::hasKey(const std::string& key) const { return values_.count(key) != 0; }

// The fallback is for missing keys; a stored value of another kind is converted, so 42 reads as
// "42" and true as "1".
std::string UserDefaults::stringForKey(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    switch (it->second.kind) {
        case Kind::Text:
            return it->second.text;
        case Kind::Integer:
            return std::to_string(it->second.integer);
        case Kind::Boolean:
            return it->second.boolean ? "1" : "0";
    }
    return fallback;
}

int64_t UserDefaults::integerForKey(const std::string& key, int64_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    switch (it->second.kind) {
        case Kind::Text:
            // Text is read up to its first non-digit: "12abc" gives 12, and "abc" gives 0 rather
            // than the fallback.
            return std::strtoll(it->second.text.c_str(), nullptr, 10);
        case Kind::Integer:
            return it->second.integer;
        case Kind::Boolean:
            return it->second.boolean ? 1 : 0;
    }
    return fallback;
}

bool UserDefaults::boolForKey(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    switch (it->second.kind) {
        case Kind::Text:
            // Just these three spellings count as true, so the text "2" is false although the
            // integer 2 is true.
            return it->second.text == "1" || it->second.text == "true" || it->second.text == "YES";
        case Kind::Integer:
            return it->second.integer != 0;
        case Kind::Boolean:
            return it->second.boolean;
    }
    return fallback;
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    Value v;
    // The kind stays at its default, Text.
    v.text = value;
    values_[key] = v;
    changed();
}

void UserDefaults::setInteger(const std::string& key, int64_t value) {
    Value v;
    v.kind = Kind::Integer;
    v.integer = value;
    values_[key] = v;
    changed();
}

void UserDefaults::setBool(const std::string& key, bool value) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = value;
    values_[key] = v;
    changed();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    // Removing an unknown key changes nothing and so does not write the file.
    if (values_.erase(key)) changed();
}

void UserDefaults::changed() { synchronize(); }

bool UserDefaults::synchronize() {
    if (file_.empty()) return false;
    const size_t slash = file_.rfind('/');
    // A bare file name, or a file directly under "/", has no folder to make.
    if (slash != std::string::npos && slash > 0 && !createFolders(file_.substr(0, slash))) {
        engine::CCLog("UserDefaults::synchronize(): %s: %s", file_.substr(0, slash).c_str(),
                      "cannot make the folder");
        return false;
    }
    plist_t root = plist_new_dict();
    for (const auto& entry : values_) {
        plist_t node = nullptr;
        switch (entry.second.kind) {
            case Kind::Text:
                node = plist_new_string(entry.second.text.c_str());
                break;
            case Kind::Integer:
                node = plist_new_uint(static_cast<uint64_t>(entry.second.integer));
                break;
            case Kind::Boolean:
                node = plist_new_bool(entry.second.boolean ? 1 : 0);
                break;
        }
        // The dictionary takes over the node, so freeing root below frees every node with it.
        plist_dict_set_item(root, entry.first.c_str(), node);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    // This text is logged when no XML came out, since the write that would set another reason is
    // then not called.
    std::string reason = "the values cannot be written as a property list";
    const bool ok = xml && engine::ccWriteFileAtomically(file_, xml, length, &reason);
    if (xml) plist_to_xml_free(xml);
    if (!ok) engine::CCLog("UserDefaults::synchronize(): %s: %s", file_.c_str(), reason.c_str());
    return ok;
}

void UserDefaults::reset() {
    values_.clear();
    // With no file set, later changes cannot reach the disk; the file already there is left as it
    // is.
    file_.clear();
}

}  // namespace razorbill
