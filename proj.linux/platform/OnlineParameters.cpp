/*
 * Turns property-list bytes into a map of texts and back, with an optional cache file behind it.
 * The constructor fills the map from the cache, get() answers from memory alone, and replace()
 * changes memory before the file, so a failed write still leaves the new values in use for this
 * run.
 */
#include "platform/OnlineParameters.h"

#include <plist/plist.h>

#include <cstdlib>

#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCPlistSupport.h"
#include "platform/PathRules.h"

bool OnlineParameters::parse(const char* bytes, std::size_t length, Values* values) {
    if (!bytes || length == 0 || length > kMaxBytes) return false;
    std::string reason;
    plist_t root = engine::ccParsePlist(bytes, length, &reason);
    if (!root) {
        engine::CCLog("OnlineParameters::parse(): %s", reason.c_str());
        return false;
    }
    const bool dictionary = plist_get_node_type(root) == PLIST_DICT;
    if (dictionary) {
        // Collected apart and moved out at the end, so a refused list leaves the caller's values
        // untouched.
        Values parsed;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(root, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t node = nullptr;
            // The key and the text below are copies that must be freed here; the node still
            // belongs to root. A null key marks the end.
            plist_dict_next_item(root, iter, &key, &node);
            if (!key) break;
            if (node && plist_get_node_type(node) == PLIST_STRING) {
                char* text = nullptr;
                plist_get_string_val(node, &text);
                if (text) parsed[key] = text;
                std::free(text);
            }
            std::free(key);
        }
        std::free(iter);
        *values = std::move(parsed);
    }
    plist_free(root);
    return dictionary;
}

bool OnlineParameters::readFile(const std::string& path, Values* values) {
    std::string bytes;
    if (!engine::ccReadDataFile(path, kMaxBytes, &bytes) || bytes.empty()) return false;
    return parse(bytes.data(), bytes.size(), values);
}

bool OnlineParameters::writeFile(const std::string& path, const Values& values) {
    // Written through the engine's property-list writer, which refuses a text that would not
    // read back and says why a write failed.
    auto* dict = new engine::CCDictionary();
    for (const auto& entry : values) {
        auto* text = new engine::CCString(entry.second);
        dict->setObject(text, entry.first);
        text->release();
    }
    std::string reason;
    const bool ok = dict->writeToFile(path.c_str(), &reason);
    dict->release();
    if (!ok) engine::CCLog("OnlineParameters::writeFile(): %s: %s", path.c_str(), reason.c_str());
    return ok;
}

OnlineParameters::OnlineParameters(std::string cacheFilePath) : _cacheFilePath(std::move(cacheFilePath)) {
    // The result is ignored: without a readable cache the map just stays empty.
    if (!_cacheFilePath.empty()) readFile(_cacheFilePath, &_values);
}

void OnlineParameters::replace(const Values& values) {
    // The whole set is exchanged, so a name absent from the new values is gone.
    _values = values;
    if (_cacheFilePath.empty()) return;
    // The cache's folder is made with its first write: nothing is written before then.
    const size_t slash = _cacheFilePath.rfind('/');
    // "/a/b/p.plist" makes "/a/b"; a bare name or a file directly under the root needs no folder.
    if (slash != std::string::npos && slash > 0) razorbill::createFolders(_cacheFilePath.substr(0, slash));
    writeFile(_cacheFilePath, _values);
}

bool OnlineParameters::get(const std::string& name, std::string* value) const {
    auto it = _values.find(name);
    if (it == _values.end()) return false;
    // A null value only asks whether the name exists. On a miss *value is untouched, so a default
    // set beforehand survives.
    if (value) *value = it->second;
    return true;
}
