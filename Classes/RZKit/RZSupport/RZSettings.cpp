/*
 * Keeps the settings as text in one in-memory map shared by the setter, getter and reset. A
 * missing name reads the same as one fed with empty text.
 */
#include "RZKit/RZSupport/RZSettings.h"

#include <map>

namespace razorbill {

const char* const kRZSettingGameSaveCipherKey = "gameSaveCipherKey";
const char* const kRZSettingAdKitCipherKey = "RZAdKitCipherKey";

namespace {

// Built on first use, so it is ready even for callers that run during static initialisation.
std::map<std::string, std::string>& fedValues() {
    static std::map<std::string, std::string> values;
    return values;
}

}  // namespace

std::string RZSettings::stringForKey(const char* name) {
    if (!name) return std::string();
    auto it = fedValues().find(name);
    return it != fedValues().end() ? it->second : std::string();
}

void RZSettings::setStringForKey(const char* name, const std::string& value) {
    if (!name) return;
    fedValues()[name] = value;
}

void RZSettings::resetToDefaults() { fedValues().clear(); }

}  // namespace razorbill
