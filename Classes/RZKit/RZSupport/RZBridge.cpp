#include "RZKit/RZSupport/RZBridge.h"

#include <cstdio>
#include <cstdlib>

#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZGameCenter.h"
#include "RZKit/RZSupport/RZUmengHelper.h"

using engine::CCString;
using razorbill::RZBridge;
using razorbill::RZBridgeTable;

namespace {

// Constant-initialised, so a table installed before main finds it ready.
RZBridgeTable s_table;

// The installed entry, or the program stops naming the call that has none.
template <typename Entry>
Entry entry(Entry RZBridgeTable::*member, const char* name) {
    Entry function = s_table.*member;
    if (!function) RZBridge::missing(name);
    return function;
}

}  // namespace

namespace razorbill {

void RZBridge::install(const RZBridgeTable& table) { s_table = table; }

const RZBridgeTable& RZBridge::installed() { return s_table; }

void RZBridge::missing(const char* name) {
    std::fprintf(stderr, "RZBridge::call(): no \"%s\" installed\n", name);
    std::fflush(stderr);
    std::abort();
}

}  // namespace razorbill

CCString* RZBundleVersion() { return entry(&RZBridgeTable::bundleVersion, "RZBundleVersion")(); }

CCString* RZBundleName() { return entry(&RZBridgeTable::bundleName, "RZBundleName")(); }

bool RZIsRunOnIPad() { return entry(&RZBridgeTable::isRunOnIPad, "RZIsRunOnIPad")(); }

bool RZIsIOSVersionLargerEqual(float version) {
    return entry(&RZBridgeTable::isIOSVersionLargerEqual, "RZIsIOSVersionLargerEqual")(version);
}

bool RZOpenRateUrl() { return entry(&RZBridgeTable::openRateUrl, "RZOpenRateUrl")(); }

void RZShowGameSupport() { entry(&RZBridgeTable::showGameSupport, "RZShowGameSupport")(); }

void RZShowInHouseAd() { entry(&RZBridgeTable::showInHouseAd, "RZShowInHouseAd")(); }

void RZCheckUpdate() { entry(&RZBridgeTable::checkUpdate, "RZCheckUpdate")(); }

void RZShowAlert(const char* title, const char* message, const char* buttonText) {
    entry(&RZBridgeTable::showAlert, "RZShowAlert")(title, message, buttonText);
}

bool RZCanOpenUrlScheme(const char* url) {
    return entry(&RZBridgeTable::canOpenUrlScheme, "RZCanOpenUrlScheme")(url);
}

void RZOpenAppStore(const char* appId) { entry(&RZBridgeTable::openAppStore, "RZOpenAppStore")(appId); }

void RZOpenUrl(const char* url) { entry(&RZBridgeTable::openUrl, "RZOpenUrl")(url); }

CCString* RZGetSystemFilePath(int type) {
    return entry(&RZBridgeTable::getSystemFilePath, "RZGetSystemFilePath")(type);
}

CCString* RZStringByAppendingPathComponent(const char* path, const char* component) {
    return entry(&RZBridgeTable::stringByAppendingPathComponent, "RZStringByAppendingPathComponent")(
        path, component);
}

bool RZIsFileExistAtPath(const char* path) {
    return entry(&RZBridgeTable::isFileExistAtPath, "RZIsFileExistAtPath")(path);
}

bool RZCreateFolderAtPath(const char* path) {
    return entry(&RZBridgeTable::createFolderAtPath, "RZCreateFolderAtPath")(path);
}

int RZJniGameExit(int code) { return entry(&RZBridgeTable::jniGameExit, "RZJniGameExit")(code); }

void RZPrepareInterstitialAd() { entry(&RZBridgeTable::prepareInterstitialAd, "RZPrepareInterstitialAd")(); }

bool RZShowInterstitialAd() { return entry(&RZBridgeTable::showInterstitialAd, "RZShowInterstitialAd")(); }

void RZShowBannerAd(int type, float x, float y) {
    entry(&RZBridgeTable::showBannerAd, "RZShowBannerAd")(type, x, y);
}

void RZDismissBannerAd() { entry(&RZBridgeTable::dismissBannerAd, "RZDismissBannerAd")(); }

bool RZIsDisplayingBannerAd() {
    return entry(&RZBridgeTable::isDisplayingBannerAd, "RZIsDisplayingBannerAd")();
}

void RZSetThumbKeyPoint(int thumb, float x, float y) {
    entry(&RZBridgeTable::setThumbKeyPoint, "RZSetThumbKeyPoint")(thumb, x, y);
}

void RZClearThumbKeyPoint(int thumb) {
    entry(&RZBridgeTable::clearThumbKeyPoint, "RZClearThumbKeyPoint")(thumb);
}

void RZJournal(const char* service, const char* event, razorbill::RZJournalFields fields) {
    entry(&RZBridgeTable::journal, "RZJournal")(service, event, fields);
}

void static_GameCenterAuthenticateLocalUser() {
    entry(&RZBridgeTable::gameCenterAuthenticateLocalUser, "static_GameCenterAuthenticateLocalUser")();
}

void static_GameCenterReportScore(int score, const char* leaderboardId) {
    entry(&RZBridgeTable::gameCenterReportScore, "static_GameCenterReportScore")(score, leaderboardId);
}

void static_GameCenterShowLeaderboard() {
    entry(&RZBridgeTable::gameCenterShowLeaderboard, "static_GameCenterShowLeaderboard")();
}

void RZShareKitSharePlatform(int platform, const char* title, const char* message, engine::CCImage* image,
                             const char* url) {
    entry(&RZBridgeTable::shareKitSharePlatform, "RZShareKitSharePlatform")(platform, title, message, image,
                                                                            url);
}

void RZUmengEventLabel(const char* eventId, const char* label) {
    entry(&RZBridgeTable::umengEventLabel, "RZUmengEventLabel")(eventId, label);
}

bool RZUmengUpdateOnlineConfig() {
    return entry(&RZBridgeTable::umengUpdateOnlineConfig, "RZUmengUpdateOnlineConfig")();
}

CCString* RZUmengGetConfigParams(const char* name) {
    return entry(&RZBridgeTable::umengGetConfigParams, "RZUmengGetConfigParams")(name);
}
