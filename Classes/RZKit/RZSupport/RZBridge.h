#pragma once
// The game side's door to the platform: plain functions that forward to a table of the
// platform's answers (RZBridgeTable), which the platform shell installs as it starts. So the
// game and kits link nothing of the shell, and a test can install a table of its own. The
// calls run on the main thread. Text goes in as UTF-8 (null reads as empty unless said
// otherwise) and comes back as autoreleased engine strings or null.
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/cocoa/CCString.h"

namespace engine {
class CCImage;
}

namespace razorbill {

// Argument of RZGetSystemFilePath.
enum RZIOSFilePathType {
    kRZIOSFilePathDocuments = 0,
    kRZIOSFilePathTemporary = 1,
    kRZIOSFilePathCaches = 2,
};

// The keys a desktop keyboard offers for a touch screen's thumbs (RZSetThumbKeyPoint): the
// left and right thumb and the tap that starts a run.
enum RZThumbKey {
    kRZThumbKeyLeft = 0,   // Left arrow, A, Z
    kRZThumbKeyRight = 1,  // Right arrow, L, M
    kRZThumbKeyStart = 2,  // Space, Enter
};

using RZJournalFields = std::initializer_list<std::pair<const char*, std::string>>;

// One entry per forwarding function, named after it (bundleVersion answers RZBundleVersion).
// An entry left null stops the program when the game calls it, with a line naming the call.
struct RZBridgeTable {
    engine::CCString* (*bundleVersion)() = nullptr;
    engine::CCString* (*bundleName)() = nullptr;
    bool (*isRunOnIPad)() = nullptr;
    bool (*isIOSVersionLargerEqual)(float version) = nullptr;
    bool (*openRateUrl)() = nullptr;
    void (*showGameSupport)() = nullptr;
    void (*showInHouseAd)() = nullptr;
    void (*checkUpdate)() = nullptr;
    void (*showAlert)(const char* title, const char* message, const char* buttonText) = nullptr;
    bool (*canOpenUrlScheme)(const char* url) = nullptr;
    void (*openAppStore)(const char* appId) = nullptr;
    void (*openUrl)(const char* url) = nullptr;
    engine::CCString* (*getSystemFilePath)(int type) = nullptr;
    engine::CCString* (*stringByAppendingPathComponent)(const char* path, const char* component) = nullptr;
    bool (*isFileExistAtPath)(const char* path) = nullptr;
    bool (*createFolderAtPath)(const char* path) = nullptr;
    int (*jniGameExit)(int code) = nullptr;

    void (*prepareInterstitialAd)() = nullptr;
    bool (*showInterstitialAd)() = nullptr;
    void (*showBannerAd)(int type, float x, float y) = nullptr;
    void (*dismissBannerAd)() = nullptr;
    bool (*isDisplayingBannerAd)() = nullptr;

    void (*setThumbKeyPoint)(int thumb, float x, float y) = nullptr;
    void (*clearThumbKeyPoint)(int thumb) = nullptr;

    void (*journal)(const char* service, const char* event, RZJournalFields fields) = nullptr;

    // The leaderboard (RZGameCenter.h), share (RZShareKitHelper.h) and analytics
    // (RZUmengHelper.h) facades.
    void (*gameCenterAuthenticateLocalUser)() = nullptr;
    void (*gameCenterReportScore)(int score, const char* leaderboardId) = nullptr;
    void (*gameCenterShowLeaderboard)() = nullptr;
    void (*shareKitSharePlatform)(int platform, const char* title, const char* message,
                                  engine::CCImage* image, const char* url) = nullptr;
    void (*umengEventLabel)(const char* eventId, const char* label) = nullptr;
    bool (*umengUpdateOnlineConfig)() = nullptr;
    engine::CCString* (*umengGetConfigParams)(const char* name) = nullptr;
};

class RZBridge {
public:
    // Replaces the installed table with a copy of this one. Done before the game runs (the
    // shell as it starts, a test in its set-up), never while a call may be under way.
    static void install(const RZBridgeTable& table);
    // The table installed now (all entries null before the first install).
    static const RZBridgeTable& installed();
    // The installed entry for the forwarding function of this name; without one, says
    // `RZBridge::call(): no "<name>" installed` and stops the program.
    template <typename Entry>
    static Entry entry(Entry RZBridgeTable::*member, const char* name) {
        Entry function = installed().*member;
        if (!function) missing(name);
        return function;
    }
    [[noreturn]] static void missing(const char* name);
};

}  // namespace razorbill

engine::CCString* RZBundleVersion();
engine::CCString* RZBundleName();
bool RZIsRunOnIPad();
bool RZIsIOSVersionLargerEqual(float version);
// True when the review page opened.
bool RZOpenRateUrl();
void RZShowGameSupport();
void RZShowInHouseAd();
void RZCheckUpdate();
void RZShowAlert(const char* title, const char* message, const char* buttonText);
bool RZCanOpenUrlScheme(const char* url);
void RZOpenAppStore(const char* appId);
void RZOpenUrl(const char* url);
engine::CCString* RZGetSystemFilePath(int type);
engine::CCString* RZStringByAppendingPathComponent(const char* path, const char* component);
bool RZIsFileExistAtPath(const char* path);
bool RZCreateFolderAtPath(const char* path);
int RZJniGameExit(int code);

// Advertising: these five reach the platform's ad networks.
void RZPrepareInterstitialAd();
bool RZShowInterstitialAd();
// type: an AdAnimationType; (x, y): the banner's top-left corner in window points, y down.
void RZShowBannerAd(int type, float x, float y);
void RZDismissBannerAd();
bool RZIsDisplayingBannerAd();

// The other way: the platform hands banner results back to the game side through these three
// (defined by the game with RZAdController, not through the table). The banner's top y and
// height in screen pixels.
void RZSetBannerAdHeight(float y, float height);
void RZPostWillShowBannerAdNotification();
void RZPostWillDismissBannerAdNotification();

// Where a thumb key presses, in the game's points: while it is held the platform holds a
// touch there, as a thumb would; released, the touch ends. Cleared, the key presses nothing.
void RZSetThumbKeyPoint(int thumb, float x, float y);
void RZClearThumbKeyPoint(int thumb);

// Writes one line to the platform's journal: the frame, the service and the event, plus
// fields (text values; never keys or secrets).
void RZJournal(const char* service, const char* event, razorbill::RZJournalFields fields = {});
