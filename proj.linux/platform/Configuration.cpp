#include "platform/Configuration.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "RZKit/RZSupport/RZSettings.h"
#include "platform/PathRules.h"

namespace razorbill {

namespace {

// The stand-in services, each of which a setting can make unavailable.
const char* const kServices[] = {"leaderboard", "mail",      "message", "social",        "share-sheet",
                                 "facebook",    "twitter",   "weibo",   "store-sheet",   "analytics",
                                 "photo-album", "messaging", "ads",     "audio-session", "waps",
                                 "limei",       "tapjoy",    "youmi"};
// These names are in kServices as well, so each network gets an Available flag besides the answers
// makeRules() adds from this list.
const char* const kOfferWalls[] = {"waps", "limei", "tapjoy", "youmi"};
const char* const kComposeOutcomes = "sent|saved|cancelled|failed";
const char* const kOfferWallOutcomes = "ok|fail|silent";

// The forms the services issue their identifiers in.
const char* const kHexDigits24 = "[0-9A-Fa-f]{24}";
const char* const kHexDigits32 = "[0-9A-Fa-f]{32}";
const char* const kAdUnit = "[A-Za-z0-9-]+/[0-9]{10}";
// The wording shown for kAdUnit by settingExpectation(); a change to the pattern needs a matching
// change here.
const char* const kAdUnitWords = "an ad-unit identifier (a publisher part, a slash, ten digits)";
const char* const kUuid = "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}";

std::vector<SettingRule> makeRules() {
    using K = SettingKind;
    // The zeros in the Choice rules only fill the places of min and max so that the words can
    // follow; the range is tested for Number and Whole alone.
    std::vector<SettingRule> rules = {
        // the store, support and promotion
        {"kAppID", K::Text},
        {"kAppStoreWebHost", K::Host},
        {"kSupportEmail", K::Text},
        {"kAppStoreHost", K::Host},
        {"kAppStoreSecondHost", K::Host},
        {"kFeaturedGamesHost", K::Host},
        {"kMoreAppsUrl", K::Url},
        {"kLeaderboardID", K::Text},
        // analytics and online parameters
        formRule("kUmentAppKey", kHexDigits24, "24 hexadecimal digits"),
        formRule("kUmentAppKey_iPad", kHexDigits24, "24 hexadecimal digits"),
        {"kOnlineConfigUrl", K::Url},
        // advertising and offer walls
        formRule("kAdmobDefaultBannerID", kAdUnit, kAdUnitWords),
        formRule("kAdmobDefaultBannerID_iPad", kAdUnit, kAdUnitWords),
        formRule("kAdmobDefaultInterstitialID", kAdUnit, kAdUnitWords),
        formRule("kAdmobDefaultInterstitialID_iPad", kAdUnit, kAdUnitWords),
        formRule("kWapsAppID", kHexDigits32, "32 hexadecimal digits"),
        formRule("kLiMeiInterstitialUnitId", kHexDigits32, "32 hexadecimal digits"),
        formRule("kLiMeiPointWallUnitId", kHexDigits32, "32 hexadecimal digits"),
        formRule("kTapjoyAppID", kUuid, "a UUID (8-4-4-4-12 hexadecimal digits)"),
        formRule("kTapjoyAppSecret", "[A-Za-z0-9]{20}", "20 letters and digits"),
        formRule("kYouMiAppID", "[!-~]{16}", "16 characters without spaces"),
        formRule("kYouMiAppSecret", "[!-~]{16}", "16 characters without spaces"),
        // HTTPS, messaging, the device
        {"kHttpCACertificateFile", K::Text},
        {"kWeChatAppID", K::Text},
        {"kWeChatInstallUrl", K::Url},
        {"SystemVersion", K::Text},
        {"InstalledSchemes", K::Text},
        // archive and texture keys
        requiredRule("gameSaveCipherKey"),
        requiredRule("RZAdKitCipherKey"),
        {"kGameTextureEncrptionEnable", K::Flag},
        {"kGameTexturePvrSecretKey1", K::Text},
        {"kGameTexturePvrSecretKey2", K::Text},
        {"kGameTexturePvrSecretKey3", K::Text},
        {"kGameTexturePvrSecretKey4", K::Text},
        // the stand-ins' answers
        {"Services.leaderboard.SignIn", K::Choice, 0, 0,
         "signed-in|login-signed-in|login-cancelled|login-failed|failed"},
        {"Services.leaderboard.ReportError", K::Text},
        {"Services.mail.Outcome", K::Choice, 0, 0, kComposeOutcomes},
        {"Services.message.Outcome", K::Choice, 0, 0, kComposeOutcomes},
        {"Services.social.Outcome", K::Choice, 0, 0, kComposeOutcomes},
        {"Services.share-sheet.Outcome", K::Choice, 0, 0, "completed|cancelled"},
        {"Services.analytics.UpdateVersion", K::Text},
        {"Services.analytics.UpdateLog", K::Text},
        {"Services.analytics.UpdatePath", K::Text},
        {"Services.photo-album.Error", K::Text},
        {"Services.messaging.ResponseCode", K::Whole, -2147483648.0, 2147483647.0},
        {"Services.messaging.ResponseText", K::Text},
        {"Services.messaging.ApiSupported", K::Flag},
        {"Services.ads.BannerError", K::Text},
        {"Services.ads.InterstitialError", K::Text},
        {"Services.ads.LoadDelay", K::Number, 0, 3600},
        {"Services.audio-session.OtherAudioPlaying", K::Flag},
        {"Services.youmi.OfferIconUrl", K::Url},
    };
    // Each network gets eight rules. A dot inside an answer's name is simply part of the key:
    // "waps" with "Ad.wall" gives "Services.waps.Ad.wall", the same key settingName() builds.
    for (const char* network : kOfferWalls) {
        const std::string prefix = std::string("Services.") + network + ".";
        for (const char* answer :
             {"Connect", "Spend", "Ad.interstitial", "Ad.wall", "Ad.fullscreen", "OffersAnswer"})
            rules.push_back({prefix + answer, K::Choice, 0, 0, kOfferWallOutcomes});
        // A balance, or "missing", "fail" or "silent" for what the network does instead.
        rules.push_back({prefix + "Balance", K::Text});
        rules.push_back({prefix + "Offers", K::Whole, 0, 1000000});
    }
    // A service left out of kServices has no Available rule, and checkAnswer() then rejects
    // "Available" for it.
    for (const char* service : kServices)
        rules.push_back({std::string("Services.") + service + ".Available", K::Flag});
    return rules;
}

// Accepts an empty value, a name of letters, digits, dots and hyphens, or such a name with a port
// from 1 to 65535. "localhost:8080" fits; ":80", "localhost:" and "localhost:0" do not.
bool isHost(const std::string& value) {
    if (value.empty()) return true;
    const size_t colon = value.find(':');
    const std::string name = value.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    }
    if (colon == std::string::npos) return true;
    const std::string port = value.substr(colon + 1);
    // The limit of five digits keeps the number small enough for atoi(), whose behaviour on
    // overflow is undefined.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
    }
    return std::atoi(port.c_str()) >= 1 && std::atoi(port.c_str()) <= 65535;
}

bool isWebAddress(const std::string& value) {
    // rfind() from position 0 can match only at the start, so this is a prefix test. It is
    // case-sensitive and does not look at the rest of the address.
    return value.empty() || value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
}

// Compares only the first word of the value, so "failed no network" fits
// "sent|saved|cancelled|failed" through "failed". The match is case-sensitive and covers a whole
// choice: "fail" does not fit "failed".
bool isChoice(const std::string& choices, const std::string& value) {
    const std::string word = value.substr(0, value.find(' '));
    size_t start = 0;
    while (start <= choices.size()) {
        const size_t bar = choices.find('|', start);
        const size_t end = bar == std::string::npos ? choices.size() : bar;
        // An empty value, or one starting with a space, has an empty first word and is refused
        // even if the list held an empty choice.
        if (choices.compare(start, end - start, word) == 0 && !word.empty()) return true;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return false;
}

std::string numberText(double value) {
    char buffer[32];
    // Fifteen significant digits print -2147483648 in full; the default six would turn it into an
    // exponent.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string lowerCase(std::string text) {
    // The cast matters for bytes above 127: a negative char passed to tolower() is undefined
    // behaviour.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The rule table, the settings and answers_ all use this form of key, which lets one name be
// looked up in each of them.
std::string settingName(const std::string& service, const std::string& name) {
    return "Services." + service + "." + name;
}

}  // namespace

SettingRule formRule(std::string key, std::string pattern, std::string words) {
    // The pattern travels in the choices field, so that field must be read together with the kind:
    // a list of words for Choice, a regular expression for Form.
    SettingRule rule(std::move(key), SettingKind::Form, 0, 0, std::move(pattern));
    rule.form = std::move(words);
    return rule;
}

SettingRule requiredRule(std::string key) {
    SettingRule rule(std::move(key), SettingKind::Text);
    // Only marks the rule. settingTextFits() does not look at the mark and accepts an empty text
    // here, so whether the key was given is for the reader of the settings to test.
    rule.required = true;
    return rule;
}

const std::vector<SettingRule>& settingRules() {
    // Built on the first call and not changed afterwards, so the pointers settingRule() returns
    // into it stay valid while the program runs.
    static const std::vector<SettingRule> rules = makeRules();
    return rules;
}

const SettingRule* settingRule(const std::string& key) {
    for (const SettingRule& rule : settingRules()) {
        if (rule.key == key) return &rule;
    }
    return nullptr;
}

std::string settingExpectation(const SettingRule& rule) {
    switch (rule.kind) {
        case SettingKind::Text:
            return "a string";
        case SettingKind::Host:
            return "a string naming a host (HOST or HOST:PORT), or empty";
        case SettingKind::Url:
            return "a string with an http or https address, or empty";
        case SettingKind::Form:
            return "a string of " + rule.form + ", or empty";
        case SettingKind::Choice: {
            // Works on a copy, because isChoice() needs the bars in the rule itself.
            std::string words = rule.choices;
            for (char& c : words) {
                if (c == '|') c = ',';
            }
            return "a string starting with one of " + words;
        }
        case SettingKind::Flag:
            return "<true/> or <false/>";
        case SettingKind::Number:
            return "a number from " + numberText(rule.min) + " to " + numberText(rule.max);
        case SettingKind::Whole:
            return "an integer from " + numberText(rule.min) + " to " + numberText(rule.max);
    }
    return std::string();
}

bool settingTextFits(const SettingRule& rule, const std::string& text) {
    switch (rule.kind) {
        case SettingKind::Text:
            return true;
        case SettingKind::Host:
            return isHost(text);
        case SettingKind::Url:
            return isWebAddress(text);
        case SettingKind::Form:
            // regex_match() must cover the whole text, so the patterns need no anchors: 23 or 25
            // hexadecimal digits fail "[0-9A-Fa-f]{24}".
            return text.empty() || std::regex_match(text, std::regex(rule.choices));
        case SettingKind::Choice:
            return isChoice(rule.choices, text);
        case SettingKind::Flag:
            return text == "0" || text == "1";
        case SettingKind::Number:
        case SettingKind::Whole: {
            // strtod() would skip leading white space and accept " 5"; text after the number is
            // caught below by the test on end.
            if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
            char* end = nullptr;
            errno = 0;
            const double value = std::strtod(text.c_str(), &end);
            // The range test is written as a negation so that "nan" fails too, since every
            // comparison with it is false.
            if (errno == ERANGE || !end || *end != '\0' || !(value >= rule.min && value <= rule.max))
                return false;
            // The range is tested before this cast, which would be undefined for a double too
            // large for long long. For Whole, "3.0" and "1e3" fit and "3.5" does not.
            return rule.kind == SettingKind::Number ||
                   value == static_cast<double>(static_cast<long long>(value));
        }
    }
    return false;
}

Configuration& Configuration::shared() {
    static Configuration configuration;
    return configuration;
}

std::string Configuration::systemVersion() const {
    // Setting an empty version removes the override, and the settings decide again.
    if (!systemVersion_.empty()) return systemVersion_;
    const std::string fromSettings = RZSettings::stringForKey("SystemVersion");
    return fromSettings.empty() ? std::string("7.1") : fromSettings;
}

bool Configuration::isSchemeInstalled(const std::string& scheme) const {
    const std::string wanted = lowerCase(scheme);
    if (wanted.empty()) return false;
    // Schemes marked at run time add to the listed ones; neither source can take a scheme away
    // from the other.
    if (installedSchemes_.count(wanted)) return true;
    const std::string listed = RZSettings::stringForKey("InstalledSchemes");
    std::string word;
    // Runs one step past the end and treats that as a space, so the last word is compared as well.
    // In "weixin, fb" the comma ends "weixin", the space finds an empty word and is ignored, and
    // the extra step ends "fb".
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
    // Stored in lower case because isSchemeInstalled() lowers the scheme it is asked for before
    // searching the set.
    if (!scheme.empty()) installedSchemes_.insert(lowerCase(scheme));
}

bool Configuration::isServiceAvailable(const std::string& service) const {
    auto it = availability_.find(service);
    if (it != availability_.end()) return it->second;
    // Any text but "0" counts as available, so a service is on unless the settings switch it off.
    // A value from setServiceAvailable() wins in both directions.
    return RZSettings::stringForKey(settingName(service, "Available").c_str()) != "0";
}

void Configuration::setServiceAvailable(const std::string& service, bool available) {
    availability_[service] = available;
}

std::string Configuration::answer(const std::string& service, const std::string& name,
                                  const std::string& fallback) const {
    auto it = answers_.find(settingName(service, name));
    // A scripted answer wins even when it is empty, whereas an empty setting gives way to the
    // fallback. Setting an answer to an empty string therefore does not bring the setting back.
    if (it != answers_.end()) return it->second;
    const std::string fromSettings = RZSettings::stringForKey(settingName(service, name).c_str());
    return fromSettings.empty() ? fallback : fromSettings;
}

void Configuration::setAnswer(const std::string& service, const std::string& name, const std::string& value) {
    answers_[settingName(service, name)] = value;
}

std::string Configuration::checkAnswer(const std::string& service, const std::string& name,
                                       const std::string& value) {
    // The table decides which names exist, so a new answer of a service needs a rule in
    // makeRules() before it can pass here.
    const SettingRule* rule = settingRule(settingName(service, name));
    if (!rule) return "\"" + name + "\" is not an answer of " + service;
    if (!settingTextFits(*rule, value)) {
        std::string expected = settingExpectation(*rule);
        // settingExpectation() words a flag as the property list writes it, while
        // settingTextFits() takes "1" or "0" as text.
        if (rule->kind == SettingKind::Flag) expected = "1 or 0";
        return name + " takes " + expected;
    }
    return std::string();
}

bool Configuration::isSystemVersionAtLeast(float wanted) const {
    // Goes through systemVersion(), so an override, the setting and the default all count in the
    // comparison.
    return isVersionAtLeast(systemVersion(), wanted);
}

// Assigns over the same object, so references from shared() stay valid. Everything set at run time
// goes, including the data folder, the headless flag and the screen size, which returns to 1136 by
// 640; the values in RZSettings are not touched.
void Configuration::reset() { *this = Configuration(); }

}  // namespace razorbill
