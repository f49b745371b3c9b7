#pragma once
// The settings a test starts from. No setting has a value in the code, so the archive keys the
// game's files are enciphered with are fed here, as the program's Settings.plist feeds them:
// every test program starts with them (support/test_main.cpp), and a test that forgets the
// settings takes them again with resetSettings().

#include <string>

#include "RZKit/RZSupport/RZSettings.h"

namespace lftest {

// The key the game enciphers its save file with.
inline constexpr const char* kSaveKey = "kTorchLedgerCipherZ";
// The key of the featured-games state file.
inline constexpr const char* kAdKitKey = "kWxFeedArchivePass";

inline void feedArchiveKeys() {
    razorbill::RZSettings::setStringForKey(razorbill::kRZSettingGameSaveCipherKey, kSaveKey);
    razorbill::RZSettings::setStringForKey(razorbill::kRZSettingAdKitCipherKey, kAdKitKey);
}

// Forgets every fed setting but the archive keys.
inline void resetSettings() {
    razorbill::RZSettings::resetToDefaults();
    feedArchiveKeys();
}

// The archive keys as entries of a Python dictionary literal, for settings files a test writes.
inline std::string archiveKeysPython() {
    return std::string("'") + razorbill::kRZSettingGameSaveCipherKey + "': '" + kSaveKey + "', '" +
           razorbill::kRZSettingAdKitCipherKey + "': '" + kAdKitKey + "'";
}

}  // namespace lftest
