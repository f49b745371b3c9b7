#include "RZKit/RZSupport/RZSettings.h"

#include <map>

namespace razorbill {

const char* const kRZSettingGameSaveCipherKey = "gameSaveCipherKey";
const char* const kRZSettingAdKitCipherKey = "RZAdKitCipherKey";

namespace {

std::map<std::string, std::string>& fedValues() {
    static std::map<std::string, std::string> values;
    return values;
}

const char* builtInValue(const std::string& name) {
    if (name == kRZSettingGameSaveCipherKey) return "kTorchLedgerCipherZ";
    if (name == kRZSettingAdKitCipherKey) return "kWxFeedArchivePass";
    return nullptr;
}

}  // namespace

std::string RZSettings::stringForKey(const char* name) {
    if (!name) return std::string();
    auto it = fedValues().find(name);
    if (it != fedValues().end()) return it->second;
    const char* fallback = builtInValue(name);
    return fallback ? std::string(fallback) : std::string();
}

void RZSettings::setStringForKey(const char* name, const std::string& value) {
    if (!name) return;
    fedValues()[name] = value;
}

void RZSettings::resetToDefaults() { fedValues().clear(); }

}  // namespace razorbill
