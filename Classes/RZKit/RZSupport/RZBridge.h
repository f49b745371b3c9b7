#pragma once
// Plain functions through which the game side reaches the platform. They are defined by the
// platform shell (proj.linux) and run on the main thread. Text goes in as UTF-8 (null reads
// as empty unless said otherwise) and comes back as autoreleased engine strings or null.
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/cocoa/CCString.h"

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

// Advertising. The first five reach the platform's ad networks; the last three are how the
// platform hands banner results back to the game side (defined with RZAdController).
void RZPrepareInterstitialAd();
bool RZShowInterstitialAd();
// type: an AdAnimationType; (x, y): the banner's top-left corner in window points, y down.
void RZShowBannerAd(int type, float x, float y);
void RZDismissBannerAd();
bool RZIsDisplayingBannerAd();
// The banner's top y and height in screen pixels.
void RZSetBannerAdHeight(float y, float height);
void RZPostWillShowBannerAdNotification();
void RZPostWillDismissBannerAdNotification();

// Where a thumb key presses, in the game's points: while it is held the platform holds a
// touch there, as a thumb would; released, the touch ends. Cleared, the key presses nothing.
void RZSetThumbKeyPoint(int thumb, float x, float y);
void RZClearThumbKeyPoint(int thumb);

// Writes one line to the platform's journal: the frame, the service and the event, plus
// fields (text values; never keys or secrets). The journal-only stand-ins of services that
// are not built yet record their calls through it.
void RZJournal(const char* service, const char* event,
               std::initializer_list<std::pair<const char*, std::string>> fields = {});
