#pragma once

#include <string>

namespace razorbill {

// Names of the build settings the foundation library reads.
extern const char* const kRZSettingGameSaveCipherKey;  // key of the save file "userdata.bin"
extern const char* const kRZSettingAdKitCipherKey;     // key of the featured-games state file

// Operator settings of the build, as the platform layer feeds them (its Settings.plist). No
// setting has a value in the code: keys in particular come only from the settings, which the
// platform refuses to start without. Values may be secrets: never log them.
class RZSettings {
public:
    // The fed value under name, else the empty string.
    static std::string stringForKey(const char* name);
    static void setStringForKey(const char* name, const std::string& value);
    // Forgets every fed value.
    static void resetToDefaults();
};

}  // namespace razorbill
