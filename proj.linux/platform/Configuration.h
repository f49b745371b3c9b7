#pragma once
// What the stand-in services know of the device and what they answer: the device family,
// the system version, the screen, installed URL schemes, which services are available and
// scripted answers. Filled from the operator settings and the command line at start-up;
// the control script changes it while the program runs. Main thread.
//
// Settings read (all optional; settingRules() declares each key the program reads):
//   SystemVersion                      the system version string (default "7.1")
//   InstalledSchemes                   URL schemes of "installed" applications, separated by
//                                      commas or spaces
//   Services.<service>.Available       <false/> makes a service unavailable
//   Services.<service>.<answer>        an answer of a service (see each stand-in)
// A "Services" dictionary in Settings.plist gives these names ("Services.ads.Available").

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/cocoa/CCGeometry.h"

namespace razorbill {

// What a setting holds, as a property list writes it.
enum class SettingKind {
    Text,    // <string>, anything
    Host,    // <string>, empty or HOST[:PORT]
    Url,     // <string>, empty or an http(s) address
    Choice,  // <string> whose first word is one of the rule's choices
    Form,    // <string>, empty or the whole text in the rule's form (an identifier a service issues)
    Flag,    // <true/> or <false/> (the script: 1 or 0)
    Number,  // <real> or <integer> from min to max
    Whole,   // <integer> from min to max
};

// One setting the program reads: its key ("kAppID", "Services.ads.LoadDelay") and what its
// value must be.
struct SettingRule {
    SettingRule(std::string name, SettingKind valueKind, double least = 0, double most = 0,
                std::string words = std::string())
        : key(std::move(name)), kind(valueKind), min(least), max(most), choices(std::move(words)) {}

    std::string key;
    SettingKind kind = SettingKind::Text;
    double min = 0;
    double max = 0;
    std::string choices;    // Choice: words separated by "|"; Form: the pattern (ECMAScript)
    std::string form;       // Form: the pattern in words ("32 hexadecimal digits")
    bool required = false;  // a key the program cannot start without: not empty in the settings
};

// A setting holding an identifier of the form a service issues: empty (none given) or the
// whole text matching the pattern.
SettingRule formRule(std::string key, std::string pattern, std::string words);

// A text setting that must be given and not empty (a key: no key has a value in the code).
SettingRule requiredRule(std::string key);

// Every setting the program reads, one rule each (with "Services.SERVICE.Available" for each
// stand-in service).
const std::vector<SettingRule>& settingRules();
// The rule of a key, or null.
const SettingRule* settingRule(const std::string& key);
// What a value of the rule must be, in words ("a number from 0 to 3600").
std::string settingExpectation(const SettingRule& rule);
// Whether a value given as text (the script's) fits the rule.
bool settingTextFits(const SettingRule& rule, const std::string& text);

class Configuration {
public:
    static Configuration& shared();

    bool isTablet() const { return tablet_; }
    void setTablet(bool tablet) { tablet_ = tablet; }
    // "phone" or "tablet".
    std::string deviceFamily() const { return tablet_ ? "tablet" : "phone"; }

    std::string systemVersion() const;
    void setSystemVersion(const std::string& version) { systemVersion_ = version; }
    // The system version is this one or later ("7.1" against 7.0f).
    bool isSystemVersionAtLeast(float wanted) const;

    // Pixels of the frame.
    engine::CCSize screenSize() const { return screenSize_; }
    void setScreenSize(const engine::CCSize& size) { screenSize_ = size; }

    // The folder --data-dir names, as given; empty without one.
    const std::string& dataFolder() const { return dataFolder_; }
    void setDataFolder(const std::string& folder) { dataFolder_ = folder; }

    // No window: alerts are pressed by the script, URLs only journaled.
    bool isHeadless() const { return headless_; }
    void setHeadless(bool headless) { headless_ = headless; }

    // Lower-case scheme without ":" ("weixin").
    bool isSchemeInstalled(const std::string& scheme) const;
    void markSchemeInstalled(const std::string& scheme);

    bool isServiceAvailable(const std::string& service) const;
    void setServiceAvailable(const std::string& service, bool available);

    // The answer the script gave, else the setting Services.<service>.<name>, else fallback.
    std::string answer(const std::string& service, const std::string& name,
                       const std::string& fallback = std::string()) const;
    void setAnswer(const std::string& service, const std::string& name, const std::string& value);
    // Empty when the settings have an answer of this name for the service and the value fits
    // it; else what is wrong (for the script's "set" lines).
    static std::string checkAnswer(const std::string& service, const std::string& name,
                                   const std::string& value);

    // Back to the defaults (tests).
    void reset();

private:
    Configuration() = default;

    bool tablet_ = false;
    bool headless_ = false;
    std::string systemVersion_;
    std::string dataFolder_;
    engine::CCSize screenSize_{1136.0f, 640.0f};
    std::set<std::string> installedSchemes_;
    std::map<std::string, bool> availability_;
    std::map<std::string, std::string> answers_;
};

}  // namespace razorbill
