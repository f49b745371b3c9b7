#include "platform/Configuration.h"

#include <cctype>

#include "RZKit/RZSupport/RZSettings.h"

namespace razorbill {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string settingName(const std::string& service, const std::string& name) {
    return "Services." + service + "." + name;
}

}  // namespace

Configuration& Configuration::shared() {
    static Configuration configuration;
    return configuration;
}

std::string Configuration::systemVersion() const {
    if (!systemVersion_.empty()) return systemVersion_;
    const std::string fromSettings = RZSettings::stringForKey("SystemVersion");
    return fromSettings.empty() ? std::string("7.1") : fromSettings;
}

bool Configuration::isSchemeInstalled(const std::string& scheme) const {
    const std::string wanted = lowerCase(scheme);
    if (wanted.empty()) return false;
    if (installedSchemes_.count(wanted)) return true;
    const std::string listed = RZSettings::stringForKey("InstalledSchemes");
    std::string word;
    for (size_t i = 0; i <= listed.size(); ++i) {
        const char c = i < listed.size() ? listed[i] : ' ';
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty() && lowerCase(word) == wanted) return true;
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return false;
}

void Configuration::markSchemeInstalled(const std::string& scheme) {
    if (!scheme.empty()) installedSchemes_.insert(lowerCase(scheme));
}

bool Configuration::isServiceAvailable(const std::string& service) const {
    auto it = availability_.find(service);
    if (it != availability_.end()) return it->second;
    return RZSettings::stringForKey(settingName(service, "Available").c_str()) != "0";
}

void Configuration::setServiceAvailable(const std::string& service, bool available) {
    availability_[service] = available;
}

std::string Configuration::answer(const std::string& service, const std::string& name,
                                  const std::string& fallback) const {
    auto it = answers_.find(settingName(service, name));
    if (it != answers_.end()) return it->second;
    const std::string fromSettings = RZSettings::stringForKey(settingName(service, name).c_str());
    return fromSettings.empty() ? fallback : fromSettings;
}

void Configuration::setAnswer(const std::string& service, const std::string& name, const std::string& value) {
    answers_[settingName(service, name)] = value;
}

void Configuration::reset() { *this = Configuration(); }

}  // namespace razorbill
