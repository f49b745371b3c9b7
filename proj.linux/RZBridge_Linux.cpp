// First cut of the bridge functions: enough for the game side to link and run. The shell
// fills them in with the real services.
#include <sys/stat.h>

#include <cstdio>

#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"

using engine::CCString;

CCString* RZBundleVersion() { return CCString::create(std::string("1.0")); }
CCString* RZBundleName() { return CCString::create(std::string("Lanternfall")); }
bool RZIsRunOnIPad() { return razorbill::RZPlatformInfo::isTablet(); }
bool RZIsIOSVersionLargerEqual(float) { return true; }
void RZOpenRateUrl() { RZJournal("url", "open-rate"); }
void RZShowGameSupport() { RZJournal("mail", "support"); }
void RZShowInHouseAd() { RZJournal("prompt", "in-house-ad"); }
void RZCheckUpdate() { RZJournal("analytics", "check-update"); }
void RZShowAlert(const char* title, const char*, const char*) {
    RZJournal("alert", "show", {{"title", title ? title : ""}});
}
bool RZCanOpenUrlScheme(const char*) { return false; }
void RZOpenAppStore(const char* appId) {
    if (appId) RZJournal("store", "open", {{"app", appId}});
}
void RZOpenUrl(const char* url) {
    if (url) RZJournal("url", "open", {{"url", url}});
}
CCString* RZGetSystemFilePath(int) { return nullptr; }
CCString* RZStringByAppendingPathComponent(const char* path, const char* component) {
    if (!path) return nullptr;
    std::string joined = path;
    if (component) {
        if (!joined.empty() && joined.back() != '/') joined += '/';
        joined += component;
    }
    return CCString::create(joined);
}
bool RZIsFileExistAtPath(const char* path) {
    struct stat info;
    return path && ::stat(path, &info) == 0;
}
bool RZCreateFolderAtPath(const char*) { return false; }
int RZJniGameExit(int code) { return code; }

void RZJournal(const char* service, const char* event,
               std::initializer_list<std::pair<const char*, std::string>>) {
    std::fprintf(stderr, "journal: %s %s\n", service ? service : "", event ? event : "");
}
