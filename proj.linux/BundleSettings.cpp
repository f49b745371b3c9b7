/*
 * Reads property-list files into BundleInfo and into flat text settings, and feeds the settings to
 * RZSettings in layers. For a settings file, flatten walks the dictionaries, joins nested keys
 * with dots, turns values into text through nodeText and checks them against their rules.
 * loadLayeredSettings takes the bundled file, then the user's, then the one the caller names, with
 * later layers overriding earlier ones. Failures return false with a reason in the error argument,
 * and results are written only on success.
 */
#include "BundleSettings.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "RZKit/RZSupport/RZSettings.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCPlistSupport.h"
#include "platform/Configuration.h"

namespace razorbill {

namespace {

// Settings are a few hundred values; a larger file is refused before it is read.
constexpr size_t kMaxSettingsFileSize = 4u * 1024u * 1024u;

// The root dictionary of a property-list file, or null with the reason.
plist_t readDictionary(const std::string& path, std::string* error) {
    // The caller owns the returned root and must release it with plist_free. After a null return
    // there is nothing to free.
    std::string bytes;
    std::string reason;
    if (!engine::ccReadDataFile(path, kMaxSettingsFileSize, &bytes, &reason)) {
        *error = path + ": cannot read the file: " + reason;
        return nullptr;
    }
    // Preset because an empty file never reaches the parser, which would otherwise supply the
    // reason.
    reason = "empty file";
    plist_t root = bytes.empty() ? nullptr : engine::ccParsePlist(bytes.data(), bytes.size(), &reason);
    if (!root) {
        *error = path + ": not a valid property list: " + reason;
        return nullptr;
    }
    if (plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        *error = path + ": the property list is not a dictionary";
        return nullptr;
    }
    return root;
}

// A missing node and one of another type both read as an empty text, so callers need no check of
// their own.
std::string stringValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return std::string();
    // libplist hands back an allocated copy, which is freed once it has been moved into the
    // string.
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string value = text ? text : "";
    std::free(text);
    return value;
}

// The shortest text that reads back as the same double.
std::string realText(double value) {
    char buffer[64];
    // Tries growing precision until the text reads back equal: 0.25 fails as "0.2" and stops at
    // "0.25". 17 significant digits are enough for any finite double. The result may be in
    // exponent form, as 10 becomes "1e+01", so readers of the setting must accept that.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

// Declared ahead because flatten calls it before its definition.
bool nodeText(plist_t node, std::string* out);

// What a node is, in words ("an integer").
std::string nodeKind(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING:
            return "a string";
        case PLIST_BOOLEAN:
            return "a boolean";
        case PLIST_UINT:
            return "an integer";
        case PLIST_REAL:
            return "a real number";
        case PLIST_ARRAY:
            return "an array";
        case PLIST_DICT:
            return "a dictionary";
        case PLIST_DATA:
            return "data";
        case PLIST_DATE:
            return "a date";
        default:
            return "a value of another kind";
    }
}

// Whether a node has the kind of value the rule asks for. Values are never part of the reason:
// a setting may be a secret.
bool fitsRule(const SettingRule& rule, plist_t node, const std::string& text) {
    const plist_type type = plist_get_node_type(node);
    switch (rule.kind) {
        case SettingKind::Text:
        case SettingKind::Host:
        case SettingKind::Url:
        case SettingKind::Choice:
        case SettingKind::Form:
            return type == PLIST_STRING && settingTextFits(rule, text);
        // A flag is judged by its type alone; the other kinds also have their text checked by
        // settingTextFits.
        case SettingKind::Flag:
            return type == PLIST_BOOLEAN;
        // An integer is accepted where a number is asked for, but a whole setting must be stored
        // as an integer: a real 3.0 is refused there.
        case SettingKind::Number:
            return (type == PLIST_REAL || type == PLIST_UINT) && settingTextFits(rule, text);
        case SettingKind::Whole:
            return type == PLIST_UINT && settingTextFits(rule, text);
    }
    return false;
}

// Flattens a dictionary into values, checking every key the program reads against its rule.
// False with "KEY: expected ..., found ..." for a value of the wrong kind or out of range, a
// key of the stand-in services that none of them reads, or a value no setting can hold.
bool flatten(plist_t dict, const std::string& prefix, std::map<std::string, std::string>* values,
             std::string* why) {
    // The iterator is allocated by libplist and freed after the loop. Failures therefore clear ok
    // instead of returning, so that the free is reached.
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    bool ok = true;
    while (ok) {
        char* key = nullptr;
        plist_t node = nullptr;
        // The key is an allocated copy that must be freed, and a null key marks the end. The node
        // still belongs to the dictionary and must not be freed.
        plist_dict_next_item(dict, it, &key, &node);
        if (!key) break;
        const std::string name = prefix + key;
        std::free(key);
        // Null for a key the program has no rule for. Such a key is still kept when it lies
        // outside "Services." and can be held as text.
        const SettingRule* rule = settingRule(name);
        const plist_type type = plist_get_node_type(node);
        // A dictionary without a rule is a group: inside "Services", a key "Port" is checked and
        // stored as "Services.Port". A dictionary under a key that has a rule goes on to nodeText,
        // which cannot hold it, and is reported as the wrong kind.
        if (type == PLIST_DICT && !rule) {
            ok = flatten(node, name + ".", values, why);
            continue;
        }
        std::string text;
        const bool holdable = nodeText(node, &text);
        if (rule && !(holdable && fitsRule(*rule, node, text))) {
            // These two flags only choose the wording. When the type was right but the value was
            // not, the message says so without quoting the value: a real 2.5 for a whole setting
            // reads "a number out of range or not whole".
            const bool sameKind = type == PLIST_STRING &&
                                  (rule->kind == SettingKind::Text || rule->kind == SettingKind::Host ||
                                   rule->kind == SettingKind::Url || rule->kind == SettingKind::Choice ||
                                   rule->kind == SettingKind::Form);
            const bool number = (type == PLIST_UINT || type == PLIST_REAL) &&
                                (rule->kind == SettingKind::Number || rule->kind == SettingKind::Whole);
            *why = name + ": expected " + settingExpectation(*rule) + ", found " +
                   (sameKind ? "another string"
                    : number ? "a number out of range or not whole"
                             : nodeKind(node));
            ok = false;
        } else if (!rule && name.rfind("Services.", 0) == 0) {
            *why = name + ": no stand-in service reads this setting (a misspelt name?)";
            ok = false;
        } else if (!holdable) {
            *why = name + ": expected a string, a boolean, a number or an array of them, found " +
                   nodeKind(node);
            ok = false;
        } else {
            (*values)[name] = text;
        }
    }
    std::free(it);
    return ok;
}

// Gives the text form in which a setting is stored. Dictionaries, data and dates have none and
// return false, leaving *out untouched.
bool nodeText(plist_t node, std::string* out) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING:
            *out = stringValue(node);
            return true;
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            *out = flag ? "1" : "0";
            return true;
        }
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            // libplist keeps negative integers as their two's complement.
            char buffer[32];
            // The cast brings the sign back: -5 arrives as 18446744073709551611 and is written as
            // "-5".
            std::snprintf(buffer, sizeof buffer, "%" PRId64, static_cast<int64_t>(number));
            *out = buffer;
            return true;
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            *out = realText(number);
            return true;
        }
        case PLIST_ARRAY: {
            std::string joined;
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) {
                std::string item;
                // One item without a text form fails the whole array. Otherwise the items are
                // joined with commas, so "a", true and 3 become "a,1,3", and a nested array is
                // merged into the same list.
                if (!nodeText(plist_array_get_item(node, i), &item)) return false;
                if (!joined.empty()) joined += ",";
                joined += item;
            }
            *out = joined;
            return true;
        }
        default:
            return false;
    }
}

std::string configHome() {
    const char* value = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask. With HOME unset
    // or empty as well, the result is "/tmp/.config".
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config";
}

bool exists(const std::string& path) {
    struct stat info;
    // True for anything stat can reach, directories included. Any stat failure counts as absent,
    // not only a missing file.
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

BundleInfo& BundleInfo::shared() {
    static BundleInfo info;
    return info;
}

bool BundleInfo::read(const std::string& path, BundleInfo* info, std::string* error) {
    plist_t root = readDictionary(path, error);
    if (!root) return false;
    // Filled as a local and copied at the end, so a file that cannot be read leaves *info as it
    // was. Missing keys are no failure; their fields stay empty.
    BundleInfo read;
    read.name = stringValue(plist_dict_get_item(root, "CFBundleName"));
    read.displayName = stringValue(plist_dict_get_item(root, "CFBundleDisplayName"));
    read.version = stringValue(plist_dict_get_item(root, "CFBundleVersion"));
    read.identifier = stringValue(plist_dict_get_item(root, "CFBundleIdentifier"));
    plist_t types = plist_dict_get_item(root, "CFBundleURLTypes");
    if (types && plist_get_node_type(types) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(types); ++i) {
            plist_t type = plist_array_get_item(types, i);
            // Entries of an unexpected type are passed over, so one malformed URL type does not
            // lose the schemes of the others.
            if (plist_get_node_type(type) != PLIST_DICT) continue;
            plist_t schemes = plist_dict_get_item(type, "CFBundleURLSchemes");
            if (!schemes || plist_get_node_type(schemes) != PLIST_ARRAY) continue;
            for (uint32_t j = 0; j < plist_array_get_size(schemes); ++j) {
                const std::string scheme = stringValue(plist_array_get_item(schemes, j));
                if (!scheme.empty()) read.urlSchemes.push_back(scheme);
            }
        }
    }
    plist_free(root);
    *info = read;
    return true;
}

bool readSettingsFile(const std::string& path, std::map<std::string, std::string>* values,
                      std::string* error) {
    plist_t root = readDictionary(path, error);
    if (!root) return false;
    // flatten may have stored some values before it meets a bad one, so it works on a local map
    // and *values never sees half a file.
    std::map<std::string, std::string> read;
    std::string why;
    const bool ok = flatten(root, std::string(), &read, &why);
    plist_free(root);
    if (!ok) {
        *error = path + ": " + why;
        return false;
    }
    *values = std::move(read);
    return true;
}

std::string userSettingsPath() { return configHome() + "/lanternfall/Settings.plist"; }

bool loadLayeredSettings(const std::string& resourceRoot, const std::string& settingsFile,
                         std::string* error) {
    // The name is appended directly, so resourceRoot has to end with a slash: "/opt/game/" gives
    // "/opt/game/Settings.plist".
    std::vector<std::string> layers{resourceRoot + "Settings.plist"};
    const std::string user = userSettingsPath();
    // Only the user's file is optional. The bundled file and the one named by the caller are
    // always listed, and the load fails if either cannot be read.
    if (exists(user)) layers.push_back(user);
    if (!settingsFile.empty()) layers.push_back(settingsFile);
    // Every file is read before any value is fed, so a refused file changes nothing.
    std::vector<std::map<std::string, std::string>> read(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        if (!readSettingsFile(layers[i], &read[i], error)) return false;
    }
    // No key has a value in the code: a key no layer gives, or the last one empties, is named
    // with the file it should come from.
    for (const SettingRule& rule : settingRules()) {
        if (!rule.required) continue;
        size_t from = 0;
        bool given = false;
        for (size_t i = 0; i < layers.size(); ++i) {
            const auto found = read[i].find(rule.key);
            if (found == read[i].end()) continue;
            // The last layer that mentions the key decides. If the bundled file gives "a" and the
            // user's file gives an empty text, the key counts as not given and the error names the
            // user's file. If no layer has it, from stays 0 and the bundled file is named.
            given = !found->second.empty();
            from = i;
        }
        if (!given) {
            *error = layers[from] + ": " + rule.key +
                     ": expected a non-empty string (a key the program cannot start without), found " +
                     (read[from].count(rule.key) ? "an empty string" : "none");
            return false;
        }
    }
    // Fed from the lowest layer to the highest, so a later value replaces an earlier one under the
    // same key. Reversing the order would let the bundled file override the user's.
    for (const auto& layer : read) {
        for (const auto& entry : layer) RZSettings::setStringForKey(entry.first.c_str(), entry.second);
    }
    return true;
}

}  // namespace razorbill
