#pragma once

#include <string>

namespace razorbill {

// Names of the build settings the foundation library reads.
extern const char* const kRZSettingGameSaveCipherKey;  // key of the save file "userdata.bin"
extern const char* const kRZSettingAdKitCipherKey;     // key of the featured-games state file

// Operator settings of the build: built-in defaults, replaced by whatever the platform
// layer feeds in (its Settings.plist). Values may be secrets: never log them.
class RZSettings {
public:
    // The value under name: the fed value when there is one, else the built-in default,
    // else the empty string.
    static std::string stringForKey(const char* name);
    static void setStringForKey(const char* name, const std::string& value);
    // Forgets every fed value; the built-in defaults apply again.
    static void resetToDefaults();
};

}  // namespace razorbill
