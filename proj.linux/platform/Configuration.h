#pragma once
// What the stand-in services know of the device and what they answer: the device family,
// the system version, the screen, installed URL schemes, which services are available and
// scripted answers. Filled from the operator settings and the command line at start-up;
// the control script changes it while the program runs. Main thread.
//
// Settings read (all optional):
//   SystemVersion                      the system version string (default "7.1")
//   InstalledSchemes                   URL schemes of "installed" applications, separated by
//                                      commas or spaces
//   Services.<service>.Available       "0" makes a service unavailable
//   Services.<service>.<answer>        an answer of a service (see each stand-in)
// A "Services" dictionary in Settings.plist gives these names ("Services.ads.Available").

#include <map>
#include <set>
#include <string>

#include "engine/cocoa/CCGeometry.h"

namespace razorbill {

class Configuration {
public:
    static Configuration& shared();

    bool isTablet() const { return tablet_; }
    void setTablet(bool tablet) { tablet_ = tablet; }
    // "phone" or "tablet".
    std::string deviceFamily() const { return tablet_ ? "tablet" : "phone"; }

    std::string systemVersion() const;
    void setSystemVersion(const std::string& version) { systemVersion_ = version; }

    // Pixels of the frame.
    engine::CCSize screenSize() const { return screenSize_; }
    void setScreenSize(const engine::CCSize& size) { screenSize_ = size; }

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

    // Back to the defaults (tests).
    void reset();

private:
    Configuration() = default;

    bool tablet_ = false;
    bool headless_ = false;
    std::string systemVersion_;
    engine::CCSize screenSize_{1136.0f, 640.0f};
    std::set<std::string> installedSchemes_;
    std::map<std::string, bool> availability_;
    std::map<std::string, std::string> answers_;
};

}  // namespace razorbill
