/*
 * Holds the single table of platform functions and offers a free function for each service the
 * game calls. A forwarder names its table member and its own name, gets the function from
 * RZBridge::entry and calls it with the arguments unchanged. The table must therefore be installed
 * before the first service is used. No results are cached here, so each call reaches the platform.
 */
#include "RZKit/RZSupport/RZBridge.h"

#include <cstdio>
#include <cstdlib>

using engine::CCString;
using razorbill::RZBridge;
using razorbill::RZBridgeTable;

namespace {

// Constant-initialised, so a table installed before main finds it ready.
RZBridgeTable s_table;

}  // namespace

namespace razorbill {

// Copies the whole table, so the caller's may go away afterwards, and earlier entries do not
// survive. To change one entry, copy installed(), edit the copy and install that.
void RZBridge::install(const RZBridgeTable& table) { s_table = table; }

// Refers to the live table, so a later install shows through a reference kept from here.
const RZBridgeTable& RZBridge::installed() { return s_table; }

// Ends the process, so no caller has to deal with a return. The flush comes before abort, which
// need not write out buffered text.
void RZBridge::missing(const char* name) {
    std::fprintf(stderr, "RZBridge::call(): no \"%s\" installed\n", name);
    std::fflush(stderr);
    std::abort();
}

}  // namespace razorbill

// The member and the name are given separately and nothing here checks that they match, so change
// both when copying a forwarder.
CCString* RZBundleVersion() { return RZBridge::entry(&RZBridgeTable::bundleVersion, "RZBundleVersion")(); }

CCString* RZBundleName() { return RZBridge::entry(&RZBridgeTable::bundleName, "RZBundleName")(); }

bool RZIsRunOnIPad() { return RZBridge::entry(&RZBridgeTable::isRunOnIPad, "RZIsRunOnIPad")(); }

bool RZIsIOSVersionLargerEqual(float version) {
    return RZBridge::entry(&RZBridgeTable::isIOSVersionLargerEqual, "RZIsIOSVersionLargerEqual")(version);
}

bool RZOpenRateUrl() { return RZBridge::entry(&RZBridgeTable::openRateUrl, "RZOpenRateUrl")(); }

void RZShowGameSupport() { RZBridge::entry(&RZBridgeTable::showGameSupport, "RZShowGameSupport")(); }

void RZShowInHouseAd() { RZBridge::entry(&RZBridgeTable::showInHouseAd, "RZShowInHouseAd")(); }

void RZCheckUpdate() { RZBridge::entry(&RZBridgeTable::checkUpdate, "RZCheckUpdate")(); }

// The texts are handed on as they are, null included, so the installed function must cope with
// whatever callers pass.
void RZShowAlert(const char* title, const char* message, const char* buttonText) {
    RZBridge::entry(&RZBridgeTable::showAlert, "RZShowAlert")(title, message, buttonText);
}

bool RZCanOpenUrlScheme(const char* url) {
    return RZBridge::entry(&RZBridgeTable::canOpenUrlScheme, "RZCanOpenUrlScheme")(url);
}

void RZOpenAppStore(const char* appId) {
    RZBridge::entry(&RZBridgeTable::openAppStore, "RZOpenAppStore")(appId);
}

void RZOpenUrl(const char* url) { RZBridge::entry(&RZBridgeTable::openUrl, "RZOpenUrl")(url); }

CCString* RZGetSystemFilePath(int type) {
    return RZBridge::entry(&RZBridgeTable::getSystemFilePath, "RZGetSystemFilePath")(type);
}

CCString* RZStringByAppendingPathComponent(const char* path, const char* component) {
    return RZBridge::entry(&RZBridgeTable::stringByAppendingPathComponent,
                           "RZStringByAppendingPathComponent")(path, component);
}

bool RZIsFileExistAtPath(const char* path) {
    return RZBridge::entry(&RZBridgeTable::isFileExistAtPath, "RZIsFileExistAtPath")(path);
}

bool RZCreateFolderAtPath(const char* path) {
    return RZBridge::entry(&RZBridgeTable::createFolderAtPath, "RZCreateFolderAtPath")(path);
}

int RZJniGameExit(int code) { return RZBridge::entry(&RZBridgeTable::jniGameExit, "RZJniGameExit")(code); }

void RZPrepareInterstitialAd() {
    RZBridge::entry(&RZBridgeTable::prepareInterstitialAd, "RZPrepareInterstitialAd")();
}

bool RZShowInterstitialAd() {
    return RZBridge::entry(&RZBridgeTable::showInterstitialAd, "RZShowInterstitialAd")();
}

// The type is a plain int here; RZAdController casts its AdAnimationType before calling, so the
// values of that enum are part of the contract with the platform.
void RZShowBannerAd(int type, float x, float y) {
    RZBridge::entry(&RZBridgeTable::showBannerAd, "RZShowBannerAd")(type, x, y);
}

void RZDismissBannerAd() { RZBridge::entry(&RZBridgeTable::dismissBannerAd, "RZDismissBannerAd")(); }

// RZAdController::getBannerAdHeight and RZAdLayer::onEnter choose by this answer, so the installed
// function has to report the banner's present state.
bool RZIsDisplayingBannerAd() {
    return RZBridge::entry(&RZBridgeTable::isDisplayingBannerAd, "RZIsDisplayingBannerAd")();
}

void RZSetThumbKeyPoint(int thumb, float x, float y) {
    RZBridge::entry(&RZBridgeTable::setThumbKeyPoint, "RZSetThumbKeyPoint")(thumb, x, y);
}

void RZClearThumbKeyPoint(int thumb) {
    RZBridge::entry(&RZBridgeTable::clearThumbKeyPoint, "RZClearThumbKeyPoint")(thumb);
}

void RZJournal(const char* service, const char* event, razorbill::RZJournalFields fields) {
    RZBridge::entry(&RZBridgeTable::journal, "RZJournal")(service, event, fields);
}
