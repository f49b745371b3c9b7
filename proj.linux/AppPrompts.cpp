/*
 * Turns online-parameter JSON, an update result and settings values into finished prompts, store
 * addresses and mail texts, and decides what a pressed button does. The conditional prompt
 * builders fill a local Alert and write their output arguments only when they return true. The tag
 * and userObject they set come back to handleButton, which picks the action by tag and takes its
 * addresses from userObject or the update address. Everything with an outside effect goes through
 * the ButtonActions callbacks, and no state is kept between calls.
 */
#include "AppPrompts.h"

#include <cctype>
#include <cstdlib>

#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "platform/UrlService.h"

using engine::CCDictionary;
using engine::CCObject;
using engine::CCString;

namespace app_prompts {

namespace {

// Splits at the dots and reads the leading digits of each part, so "1.10.2" gives {1, 10, 2} and
// "2b" gives {2}. A part without digits counts as 0, and an empty version gives {0}.
std::vector<unsigned long long> components(const std::string& version) {
    std::vector<unsigned long long> parts;
    std::size_t at = 0;
    // The bound includes size() so that the empty part after a trailing dot is read too: "1."
    // gives {1, 0}.
    while (at <= version.size()) {
        const std::size_t dot = version.find('.', at);
        const std::string part = version.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        parts.push_back(std::strtoull(part.c_str(), nullptr, 10));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    return parts;
}

// The JSON object a parameter holds, or null.
CCDictionary* jsonObject(const char* text) {
    if (!text || !*text) return nullptr;
    razorbill::RZJSON* json = razorbill::RZJSON::create();
    // The cast turns a failed parse or a root that is not an object, such as an array, into null.
    return dynamic_cast<CCDictionary*>(json->objectWithString(text));
}

// Null in gives null out, here and in text(), so callers can chain the lookups and test only the
// last result.
CCDictionary* languageSection(CCDictionary* root, bool chinese) {
    return root ? dynamic_cast<CCDictionary*>(root->objectForKey(chinese ? "Chinese" : "English")) : nullptr;
}

// The entry when it is a text, else null.
const CCString* text(CCDictionary* dictionary, const char* key) {
    return dictionary ? dynamic_cast<const CCString*>(dictionary->objectForKey(key)) : nullptr;
}

// The fallback replaces only a missing or non-text entry; an empty text that is present is kept as
// it is.
std::string textOr(CCDictionary* dictionary, const char* key, const char* fallback) {
    const CCString* value = text(dictionary, key);
    return value ? value->getCString() : fallback;
}

// The flag may arrive as a number, a boolean or a text. Texts must match exactly, so "Yes" or
// "TRUE" counts as no, and so does a null value.
bool isYes(CCObject* value) {
    if (auto* number = dynamic_cast<razorbill::RZNumber*>(value)) return number->boolValue();
    if (auto* flag = dynamic_cast<engine::CCBool*>(value)) return flag->getValue();
    if (auto* string = dynamic_cast<CCString*>(value)) {
        const std::string s = string->getCString();
        return s == "YES" || s == "yes" || s == "true" || s == "1";
    }
    return false;
}

}  // namespace

bool versionIsLower(const std::string& version, const std::string& than) {
    std::vector<unsigned long long> a = components(version);
    std::vector<unsigned long long> b = components(than);
    // Both lists are padded with zeros to equal length before the element-by-element comparison.
    // "1.2" against "1.2.0" becomes {1,2,0} on both sides and is not lower; without the padding
    // the shorter list would compare as less.
    const std::size_t count = std::max(a.size(), b.size());
    a.resize(count, 0);
    b.resize(count, 0);
    return a < b;
}

std::string reviewUrl(bool systemAtLeast71, bool systemAtLeast70, bool tablet, const std::string& storeHost,
                      const std::string& secondStoreHost, const std::string& appId) {
    std::string url;
    // The newest system is tested first because a 7.1 system also satisfies the 7.0 test. The
    // tablet flag and the second host matter only below 7.0.
    if (systemAtLeast71) {
        url = "itms-apps://" + storeHost +
              "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=APP_ID";
    } else if (systemAtLeast70) {
        url = "itms-apps://" + storeHost + "/app/idAPP_ID";
    } else if (tablet) {
        url = "itms-apps://" + secondStoreHost + "/WebObjects/MZStore.woa/wa/viewSoftware?id=APP_ID";
    } else {
        url = "itms-apps://" + storeHost +
              "/WebObjects/MZStore.woa/wa/"
              "viewContentsUserReviews?id=APP_ID&onlyLatestVersion=true&pageNumber=0&"
              "sortOrdering=1&type=Purple+Software";
    }
    // Each branch must contain APP_ID: replace() throws if find() comes back with npos. The 6 is
    // the placeholder's length, so with id 123 "/app/idAPP_ID" becomes "/app/id123".
    const std::size_t at = url.find("APP_ID");
    return url.replace(at, 6, appId);
}

std::string storeWebPage(const std::string& storeWebHost, const std::string& appId) {
    return razorbill::UrlService::storeWebPage(storeWebHost, appId);
}

bool homeUpdateAlert(const char* parameter, const std::string& bundleVersion, bool chinese, Alert* alert) {
    CCDictionary* section = languageSection(jsonObject(parameter), chinese);
    if (!section) return false;
    const CCString* offered = text(section, "UpdateVersion");
    // The prompt is withheld only when both versions are known and the running one is not lower:
    // 1.3 against an offered 1.3 shows nothing, 1.2 does. If either version is missing, the prompt
    // is still made.
    if (offered && !bundleVersion.empty() && !versionIsLower(bundleVersion, offered->getCString()))
        return false;
    const CCString* appId = text(section, "UpdateAppId");
    // The app id is required because it supplies the store page that handleButton falls back to.
    if (!appId) return false;
    Alert made;
    made.tag = kAppControllerAlertUpdateHomeTag;
    made.title = chinese ? "发现新版本" : "New Version";
    made.message =
        textOr(section, "UpdateContent",
               chinese ? "发现全新版本，该版本已停止维护，强烈建议更新游戏获取最佳游戏体验，给您造成的不便，"
                         "我们深表歉意。"
                       : "New version found, please update to latest version.");
    // There is no cancel button here, so handleButton acts on this tag without looking at the
    // index.
    made.buttons = {chinese ? "立即更新" : "Update Now"};
    made.userObject["appId"] = appId->getCString();
    // An empty address is left out, so that the handler goes on to the store page of the app id.
    if (const CCString* url = text(section, "UpdateUrl"); url && url->length() > 0)
        made.userObject["url"] = url->getCString();
    if (const CCString* scheme = text(section, "UpdateUrlScheme"))
        made.userObject["urlScheme"] = scheme->getCString();
    *alert = made;
    return true;
}

bool inHouseAdAlert(const char* parameter, bool chinese,
                    const std::function<bool(const std::string&)>& canOpenUrl, Alert* alert) {
    CCDictionary* section = languageSection(jsonObject(parameter), chinese);
    const CCString* appId = text(section, "AppId");
    // This also covers an absent parameter, invalid JSON and a missing language section, since
    // each of them makes appId null.
    if (!appId) return false;
    Alert made;
    made.tag = kAppControllerAlertInHouseAdTag;
    made.userObject["appId"] = appId->getCString();
    if (const CCString* url = text(section, "Url"); url && url->length() > 0)
        made.userObject["url"] = url->getCString();
    made.title = textOr(section, "Title", chinese ? "发现新游戏" : "Featured Game");
    made.message = textOr(section, "Message",
                          chinese ? "推荐您一个新游戏。" : "We have featured game for you！Try it now.");
    const std::string download = textOr(section, "DownloadButton", chinese ? "立即下载" : "Play Now");
    const std::string cancel = textOr(section, "CancelButton", chinese ? "取消" : "No,Thanks");
    // A game whose scheme can already be opened is not promoted. An entry without a scheme skips
    // this test and is shown.
    if (const CCString* scheme = text(section, "URLScheme"); scheme && canOpenUrl(scheme->getCString()))
        return false;
    // The cancel text must come first, because handleButton treats index 1 as the download.
    made.buttons = {cancel, download};
    *alert = made;
    return true;
}

bool analyticsUpdateAlert(CCObject* result, bool chinese, Alert* alert, std::string* updateUrl) {
    auto* dictionary = dynamic_cast<CCDictionary*>(result);
    if (!dictionary || !isYes(dictionary->objectForKey("update"))) return false;
    Alert made;
    made.tag = kAppControllerAlertUpdateTag;
    // The version is appended after a space, as in "New Version 1.3"; without a version text the
    // title ends in that space.
    made.title =
        std::string(chinese ? "发现新版本" : "New Version") + " " + textOr(dictionary, "version", "");
    made.message = chinese ? "检测到版本更新，点击更新按钮更新游戏。"
                           : "New version found on App Store, update application now?";
    // The log is a text that itself holds JSON. The message is taken from the language's key, then
    // from "Default", and otherwise stays the built-in one: {"Default":"Bug fixes"} shows "Bug
    // fixes" in both languages, while a log that is not a JSON object changes nothing.
    if (const CCString* log = text(dictionary, "update_log")) {
        if (CCDictionary* messages = jsonObject(log->getCString())) {
            const CCString* message = text(messages, chinese ? "Chinese" : "English");
            if (!message) message = text(messages, "Default");
            if (message) made.message = message->getCString();
        }
    }
    // Index 1 is the update, as handleButton expects. A result without a path gives an empty
    // update address, which sends the handler to this game's store page.
    made.buttons = {chinese ? "下次再说" : "Cancel", chinese ? "立即更新" : "Update"};
    *updateUrl = textOr(dictionary, "path", "");
    *alert = made;
    return true;
}

Alert rateAlert(const std::string& appName, bool chinese) {
    Alert made;
    made.tag = kAppControllerAlertRateTag;
    made.title = appName;
    made.message =
        chinese ? "跪求5星，如果您喜欢我们的游戏，请花一点点时间给我们个好评吧。非常感谢您的支持！"
                : "If you enjoy playing our game, would you mind taking a moment to rate it? It won't take "
                  "more than a minute. Thanks for your support!";
    // The order carries meaning: handleButton postpones on index 0 and opens the review page on
    // index 1.
    made.buttons = {chinese ? "稍后显示" : "Remind me later", chinese ? "去评价" : "Rate"};
    return made;
}

Alert noEmailAccountAlert(bool chinese) {
    // The tag stays 0, which matches no case in handleButton.
    Alert made;
    made.title = chinese ? "友情提示" : "No Email Account";
    made.message = chinese ? "请先设置您的邮件帐号。" : "Please set your email account first.";
    made.buttons = {chinese ? "确定" : "OK"};
    return made;
}

SupportMail supportMail(const std::string& bundleName, const std::string& appVersion,
                        const std::string& deviceModel, const std::string& systemName,
                        const std::string& systemVersion, const std::string& supportAddress, bool chinese) {
    SupportMail mail;
    // Bundle name "Demo" with version "1.2" gives "Demo V1.2 Support".
    mail.subject = bundleName + " V" + appVersion + " " + (chinese ? "支持" : "Support");
    mail.recipient = supportAddress;
    // The blank lines leave room for the player's own words above the details. The detail labels
    // added below stay English in both languages.
    mail.body = chinese
                    ? "请您留下宝贵的建议和意见\n\n\n\n以下信息有助于我们确认您的问题，建议保留。\n"
                    : "Please leave your suggestions and advice to us.\n\n\n\nThe following information is "
                      "valuable for us to confirm the problem. Please keep in on.\n";
    mail.body += "App Name: " + bundleName + "\n";
    mail.body += "App Version: " + appVersion + "\n";
    mail.body += "Device: " + deviceModel + "\n";
    mail.body += "OS Version: " + systemName + " " + systemVersion + "\n";
    return mail;
}

void handleButton(int tag, int index, const std::map<std::string, std::string>& userObject,
                  const std::string& updateUrl, const ButtonActions& actions) {
    // A missing key reads as an empty text. Where present-but-empty must be told from missing, the
    // code uses count() instead.
    auto value = [&userObject](const char* key) {
        auto it = userObject.find(key);
        return it == userObject.end() ? std::string() : it->second;
    };
    // "url" when present, else the store web page of "appId"; nothing without either.
    auto openUrlOrStorePage = [&] {
        if (!value("url").empty()) {
            actions.openUrl(value("url"));
        } else if (userObject.count("appId")) {
            actions.openUrl(actions.storePageFor(value("appId")));
        }
    };
    switch (tag) {
        case kAppControllerAlertRateTag:
            if (index == 1) {
                // Only a review page that opened counts as rated: otherwise the prompt comes back.
                if (actions.openRateUrl() && !actions.getDidRate()) actions.setDidRate(true);
            } else if (index == 0) {
                // Postponing adds five to the stored play count and restarts the game counter: a
                // stored 10 becomes 15, and the counter goes to 0.
                actions.setShowRatePlayTimes(actions.getShowRatePlayTimes() + 5);
                actions.setPlayGameTimes(0);
            }
            break;
        case kAppControllerAlertUpdateTag:
            // The result's own address is tried first. This game's store page follows when that
            // address is empty or could not be opened; index 0 does nothing.
            if (index == 1 && (updateUrl.empty() || !actions.openUrl(updateUrl)))
                actions.openUrl(actions.appUrl());
            break;
        case kAppControllerAlertInHouseAdTag:
            if (index == 1) {
                // Logged before the opening is tried, so the click is counted even when no page
                // opens.
                actions.logEvent("ClickInHouseAd");
                openUrlOrStorePage();
            }
            break;
        case kAppControllerAlertUpdateHomeTag:
            // The scheme is tried first, and only when it is missing or fails to open does the url
            // or the store page follow.
            if (!userObject.count("urlScheme") || !actions.openUrl(value("urlScheme"))) openUrlOrStorePage();
            break;
        default:
            break;
    }
}

bool isOpenableOutsideUrl(const std::string& url, const std::string& storeScheme,
                          const std::function<bool(const std::string&)>& isSchemeInstalled) {
    if (url.empty() || url.size() > kMaxOutsideUrlLength) return false;
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up stay above 0x20. As signed
    // values they would be negative and refused as control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    const std::string scheme = razorbill::UrlService::schemeOf(url);
    // file is refused before the installed-scheme test, so a handler installed for it cannot let
    // it through.
    if (scheme.empty() || scheme == "file") return false;
    return scheme == "http" || scheme == "https" || scheme == storeScheme ||
           (isSchemeInstalled && isSchemeInstalled(scheme));
}

}  // namespace app_prompts
