/*
 * Answers the game's bridge calls by filling an RZBridgeTable with plain functions and installing
 * it. The functions turn C strings into C++ strings, forward to AppController, the platform
 * services or the phone-service helpers, and wrap text results in CCString. They keep no state and
 * look their target up at each call, so the table can be installed before the services exist, as
 * ApplicationMain does. Where a function checks for a missing controller, helper or analytics
 * service, the call is dropped or a plain false or null is returned, with umengUpdateOnlineConfig
 * as the exception.
 */
#include "RZBridge_Linux.h"

#include <optional>
#include <string>

#include "AppController.h"
#include "BundleSettings.h"
#include "GameCenter/GameCenterManager.h"
#include "Lib/RZKit/AdModel.h"
#include "Lib/RZKit/RZShareKitHelper_Linux.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/EAGLView.h"
#include "platform/AlertService.h"
#include "platform/AnalyticsService.h"
#include "platform/CCImage_Linux.h"
#include "platform/Configuration.h"
#include "platform/InterstitialProvider.h"
#include "platform/Journal.h"
#include "platform/PathRules.h"
#include "platform/UrlService.h"

using engine::CCString;

namespace razorbill {

namespace {

// Turns null into an empty string, since building a std::string from a null pointer is undefined
// behaviour. Used where the receiver need not tell null from "".
std::string text(const char* value) { return value ? std::string(value) : std::string(); }

// Keeps null apart from an empty string: null gives no value, "" gives a value that is empty. The
// share call relies on this for its title, message and url.
std::optional<std::string> optionalText(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

CCString* bundleVersion() { return CCString::create(BundleInfo::shared().version); }

CCString* bundleName() { return CCString::create(BundleInfo::shared().name); }

bool isRunOnIPad() { return Configuration::shared().isTablet(); }

bool isIOSVersionLargerEqual(float version) {
    return Configuration::shared().isSystemVersionAtLeast(version);
}

// False covers both a missing controller and a controller that answers false.
bool openRateUrl() {
    AppController* controller = AppController::sharedAppDelegate();
    return controller && controller->openRateUrl();
}

void showGameSupport() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->showGameSupport();
}

void showInHouseAd() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->showInHouseAd();
}

void checkUpdate() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->checkUpdate();
}

// Null arguments are shown as empty texts; the alert still appears.
void showAlert(const char* title, const char* message, const char* buttonText) {
    AlertService::showMessage(text(title), text(message), text(buttonText));
}

// The null test comes first because the service call would build a string from the pointer.
bool canOpenUrlScheme(const char* url) { return url && UrlService::shared()->canOpenUrl(url); }

// A null id or a missing controller drops the request without telling the caller.
void openAppStore(const char* appId) {
    if (!appId) return;
    if (AppController* controller = AppController::sharedAppDelegate()) controller->openAppStore(appId);
}

void openUrl(const char* url) {
    if (url) UrlService::shared()->openUrl(url);
}

// Each call asks CCFileUtilsLinux for the path again, so a data folder set after the bridge was
// installed is followed.
CCString* getSystemFilePath(int type) {
    switch (type) {
        case kRZIOSFilePathDocuments:
            return CCString::create(engine::CCFileUtilsLinux::getDocumentsPath());
        case kRZIOSFilePathTemporary:
            return CCString::create(engine::CCFileUtilsLinux::getTemporaryPath());
        case kRZIOSFilePathCaches:
            return CCString::create(engine::CCFileUtilsLinux::getCachesPath());
        default:
            // An unknown type gives null and not an empty string, so callers have to test the
            // result before using it.
            return nullptr;
    }
}

// Three outcomes: a null path gives null, a null component gives the path back unchanged ("/a"
// with null stays "/a"), and otherwise the joined path or null when the component is refused.
// Callers must therefore expect null even with two valid pointers.
CCString* stringByAppendingPathComponent(const char* path, const char* component) {
    if (!path) return nullptr;
    if (!component) return CCString::create(std::string(path));
    std::string joined;
    // A component that would climb out of the folder or name a deeper one is refused.
    if (!appendPathComponent(path, component, &joined)) return nullptr;
    return CCString::create(joined);
}

// Null counts as a path that does not exist.
bool isFileExistAtPath(const char* path) { return path && pathExists(path); }

// False for null, otherwise the result of createFolders.
bool createFolderAtPath(const char* path) { return path && createFolders(path); }

// Only hands the code back; nothing is ended here and the caller runs on.
int jniGameExit(int code) { return code; }

// Interstitials come from the networks in the order of the language and the priority, the
// banner through AppController.
bool chinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

// Language and priority are read at every call, here and in showInterstitialAd, so a change
// between preparing and showing affects the order used for showing.
void prepareInterstitialAd() { prepareInterstitials(chinese(), RZAdController::interstitialAdPriority()); }

bool showInterstitialAd() {
    return showInterstitialInOrder(chinese(), RZAdController::interstitialAdPriority());
}

void showBannerAd(int type, float x, float y) {
    if (AppController* controller = AppController::sharedAppDelegate())
        controller->showBannerAdAnimation(type, x, y);
}

void dismissBannerAd() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->dismissBannerAd();
}

bool isDisplayingBannerAd() {
    AppController* controller = AppController::sharedAppDelegate();
    // The model is tested before its flag is read, so a controller that has no ad model yet counts
    // as showing no banner.
    return controller && controller->adModel() && controller->adModel()->adBannerDidDisplay;
}

// Translates the bridge's key number into the view's thumb. *thumb is written only when the result
// is true; for an unknown key it stays as it was.
bool thumbOf(int key, engine::EAGLThumb* thumb) {
    switch (key) {
        case kRZThumbKeyLeft:
            *thumb = engine::EAGLThumb::Left;
            return true;
        case kRZThumbKeyRight:
            *thumb = engine::EAGLThumb::Right;
            return true;
        case kRZThumbKeyStart:
            *thumb = engine::EAGLThumb::Start;
            return true;
        default:
            return false;
    }
}

void setThumbKeyPoint(int key, float x, float y) {
    // Left uninitialised on purpose: it is read only after thumbOf returned true, so an unknown
    // key changes no point.
    engine::EAGLThumb thumb;
    if (thumbOf(key, &thumb)) engine::EAGLView::setThumbPoint(thumb, engine::CCPoint(x, y));
}

void clearThumbKeyPoint(int key) {
    engine::EAGLThumb thumb;
    if (thumbOf(key, &thumb)) engine::EAGLView::clearThumbPoint(thumb);
}

// Copies the fields, in order, into the list type Journal takes, with names as owned strings. Null
// names, services and events become empty strings, so the entry is still written.
void journal(const char* service, const char* event, RZJournalFields fields) {
    JournalFields converted;
    for (const auto& field : fields) converted.emplace_back(text(field.first), field.second);
    Journal::write(text(service), text(event), converted);
}

void gameCenterAuthenticateLocalUser() {
    if (GameCenterManager* manager = GameCenterManager::sharedGameCenterManager())
        manager->authenticateLocalUser();
}

void gameCenterReportScore(int score, const char* leaderboardId) {
    GameCenterManager* manager = GameCenterManager::sharedGameCenterManager();
    // The score is widened to 64 bits for the manager. A null leaderboard id drops the score
    // before a string is built from it.
    if (manager && leaderboardId) manager->reportScore(static_cast<int64_t>(score), leaderboardId);
}

void gameCenterShowLeaderboard() {
    if (GameCenterManager* manager = GameCenterManager::sharedGameCenterManager()) manager->showLeaderboard();
}

// The engine image is copied into a platform picture here, on the main thread, so nothing
// later touches the engine object.
void shareKitSharePlatform(int platform, const char* title, const char* message, engine::CCImage* image,
                           const char* url) {
    // This lookup may be what first builds the share kit, through the factory set in
    // startPhoneServices.
    RZShareKitHelper_Linux* helper = RZShareKitHelper_Linux::sharedShareKit();
    // Left before the picture is copied, so without a helper the call costs nothing more.
    if (!helper) return;
    helper->shareContent(platform, optionalText(title), optionalText(message), CCImage_Linux(image),
                         optionalText(url));
}

// Null texts are logged as empty ones; without an analytics service the event is dropped.
void umengEventLabel(const char* eventId, const char* label) {
    if (AnalyticsService* service = AnalyticsService::shared()) service->logEvent(text(eventId), text(label));
}

bool umengUpdateOnlineConfig() {
    if (AnalyticsService* service = AnalyticsService::shared()) service->updateOnlineConfig();
    // True even without a service, so the result says nothing about whether new configuration
    // arrived.
    return true;
}

// Null means that there is no service or that it has no such parameter. A parameter found with an
// empty value gives an empty CCString, so callers can tell the two apart.
CCString* umengGetConfigParams(const char* name) {
    AnalyticsService* service = AnalyticsService::shared();
    std::string value;
    if (!service || !service->getConfigParam(text(name), &value)) return nullptr;
    return CCString::create(value);
}

}  // namespace

// Fills the table field by field and by name, so the order of the lines does not matter. A
// function added to the bridge needs its own line here, or its entry keeps the table's default.
void installShellBridge() {
    RZBridgeTable table;
    table.bundleVersion = bundleVersion;
    table.bundleName = bundleName;
    table.isRunOnIPad = isRunOnIPad;
    table.isIOSVersionLargerEqual = isIOSVersionLargerEqual;
    table.openRateUrl = openRateUrl;
    table.showGameSupport = showGameSupport;
    table.showInHouseAd = showInHouseAd;
    table.checkUpdate = checkUpdate;
    table.showAlert = showAlert;
    table.canOpenUrlScheme = canOpenUrlScheme;
    table.openAppStore = openAppStore;
    table.openUrl = openUrl;
    table.getSystemFilePath = getSystemFilePath;
    table.stringByAppendingPathComponent = stringByAppendingPathComponent;
    table.isFileExistAtPath = isFileExistAtPath;
    table.createFolderAtPath = createFolderAtPath;
    table.jniGameExit = jniGameExit;
    table.prepareInterstitialAd = prepareInterstitialAd;
    table.showInterstitialAd = showInterstitialAd;
    table.showBannerAd = showBannerAd;
    table.dismissBannerAd = dismissBannerAd;
    table.isDisplayingBannerAd = isDisplayingBannerAd;
    table.setThumbKeyPoint = setThumbKeyPoint;
    table.clearThumbKeyPoint = clearThumbKeyPoint;
    table.journal = journal;
    table.gameCenterAuthenticateLocalUser = gameCenterAuthenticateLocalUser;
    table.gameCenterReportScore = gameCenterReportScore;
    table.gameCenterShowLeaderboard = gameCenterShowLeaderboard;
    table.shareKitSharePlatform = shareKitSharePlatform;
    table.umengEventLabel = umengEventLabel;
    table.umengUpdateOnlineConfig = umengUpdateOnlineConfig;
    table.umengGetConfigParams = umengGetConfigParams;
    // Comes last, so the bridge is handed the table with all the assignments above already made.
    RZBridge::install(table);
}

}  // namespace razorbill
