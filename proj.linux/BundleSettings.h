#pragma once
// Bundle facts (Info.plist) and the layered operator settings (Settings.plist).

#include <map>
#include <string>
#include <vector>

namespace razorbill {

// The facts of Resources/Info.plist.
struct BundleInfo {
    std::string name;         // CFBundleName
    std::string displayName;  // CFBundleDisplayName
    std::string version;      // CFBundleVersion
    std::string identifier;   // CFBundleIdentifier
    std::vector<std::string> urlSchemes;

    static BundleInfo& shared();
    // False with an error naming the file when it is missing, unreadable or not a dictionary.
    static bool read(const std::string& path, BundleInfo* info, std::string* error);
};

// A settings file's values as texts: strings as they are, booleans "1"/"0", numbers as
// their text, dictionaries flattened with "." ("Services.ads.Available"), arrays joined with
// ",". Every key the program reads is checked against its rule (settingRules()). False with
// an error naming the file when it is missing, unreadable, malformed or not a dictionary, and
// the file, the key and what was expected for a value of the wrong kind or range, an unknown
// "Services." key, or a value no setting can hold (data, a date).
bool readSettingsFile(const std::string& path, std::map<std::string, std::string>* values,
                      std::string* error);

// Feeds RZSettings with the layers in order: <resources>/Settings.plist (must be there),
// $XDG_CONFIG_HOME/lanternfall/Settings.plist (when it exists), then the --settings file
// (when given). Values are never printed: errors name the file only. A required key (a
// cipher key: none has a value in the code) missing from every layer, or emptied by the last
// layer that gives it, is refused naming that file and the key.
bool loadLayeredSettings(const std::string& resourceRoot, const std::string& settingsFile,
                         std::string* error);

// $XDG_CONFIG_HOME/lanternfall/Settings.plist (else ~/.config/...).
std::string userSettingsPath();

}  // namespace razorbill
