#pragma once
// What the application controller's prompts say and do: the rate, update and in-house
// promotion alerts, the review and store addresses, the support mail. Pure functions of
// their inputs, so the controller only shows and opens what they make.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class CCObject;
}

namespace app_prompts {

enum AlertTag {
    kAppControllerAlertRateTag = 1001,
    kAppControllerAlertUpdateTag = 1002,
    kAppControllerAlertInHouseAdTag = 1003,
    kAppControllerAlertUpdateHomeTag = 1004,
};

// A prompt to show: button 0 is the cancel button. userObject carries "url", "appId" and
// "urlScheme" to the button handler.
struct Alert {
    int tag = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::map<std::string, std::string> userObject;
};

// Version texts compared component by component as whole numbers ("1.10" > "1.2").
bool versionIsLower(const std::string& version, const std::string& than);

// The store's review page for this game: by system version, then device family.
std::string reviewUrl(bool systemAtLeast71, bool systemAtLeast70, bool tablet, const std::string& storeHost,
                      const std::string& secondStoreHost, const std::string& appId);
// The store's web page of a game (https).
std::string storeWebPage(const std::string& storeWebHost, const std::string& appId);

// The prompts; false when the input shows nothing. Texts by language (chinese or English).
bool homeUpdateAlert(const char* newVersionParameter, const std::string& bundleVersion, bool chinese,
                     Alert* alert);
bool inHouseAdAlert(const char* inHouseAdParameter, bool chinese,
                    const std::function<bool(const std::string&)>& canOpenUrl, Alert* alert);
// The analytics service's update result (a dictionary); updateUrl receives its "path".
// Only texts are taken from "version", "update_log" and "path".
bool analyticsUpdateAlert(engine::CCObject* result, bool chinese, Alert* alert, std::string* updateUrl);
Alert rateAlert(const std::string& appName, bool chinese);

// Plain one-button alerts.
Alert noEmailAccountAlert(bool chinese);

struct SupportMail {
    std::string subject;
    std::string recipient;
    std::string body;
};
SupportMail supportMail(const std::string& bundleName, const std::string& appVersion,
                        const std::string& deviceModel, const std::string& systemName,
                        const std::string& systemVersion, const std::string& supportAddress, bool chinese);

// What a pressed prompt button may do.
struct ButtonActions {
    // Asks the system to open the address; true when it did.
    std::function<bool(const std::string&)> openUrl;
    std::function<bool()> openRateUrl;                            // true when the review page opened
    std::function<std::string()> appUrl;                          // this game's store web page
    std::function<std::string(const std::string&)> storePageFor;  // a game's store web page
    std::function<void(const std::string&)> logEvent;
    // The saved rate bookkeeping.
    std::function<bool()> getDidRate;
    std::function<void(bool)> setDidRate;
    std::function<int()> getShowRatePlayTimes;
    std::function<void(int)> setShowRatePlayTimes;
    std::function<void(int)> setPlayGameTimes;
};
// Button index of the prompt with the tag (0 is the cancel button); updateUrl is the address
// of the last analytics update result.
void handleButton(int tag, int index, const std::map<std::string, std::string>& userObject,
                  const std::string& updateUrl, const ButtonActions& actions);

// Whether an address that came from outside (online parameters, update results) may be
// handed to the system: http, https, the store's scheme or an installed scheme, at most
// kMaxOutsideUrlLength bytes, no control characters, never file:.
constexpr std::size_t kMaxOutsideUrlLength = 2048;
bool isOpenableOutsideUrl(const std::string& url, const std::string& storeScheme,
                          const std::function<bool(const std::string&)>& isSchemeInstalled);

}  // namespace app_prompts
