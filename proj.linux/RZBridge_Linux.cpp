// The bridge functions: the game side's plain calls into the platform, answered by the bundle
// facts, the configuration, the platform services and AppController.
#include <string>

#include "AppController.h"
#include "BundleSettings.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/EAGLView.h"
#include "platform/AlertService.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/PathRules.h"
#include "platform/UrlService.h"

using engine::CCString;

namespace {

std::string text(const char* value) { return value ? std::string(value) : std::string(); }

}  // namespace

CCString* RZBundleVersion() { return CCString::create(razorbill::BundleInfo::shared().version); }

CCString* RZBundleName() { return CCString::create(razorbill::BundleInfo::shared().name); }

bool RZIsRunOnIPad() { return razorbill::Configuration::shared().isTablet(); }

bool RZIsIOSVersionLargerEqual(float version) {
    return razorbill::isVersionAtLeast(razorbill::Configuration::shared().systemVersion(), version);
}

bool RZOpenRateUrl() {
    AppController* controller = AppController::sharedAppDelegate();
    return controller && controller->openRateUrl();
}

void RZShowGameSupport() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->showGameSupport();
}

void RZShowInHouseAd() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->showInHouseAd();
}

void RZCheckUpdate() {
    if (AppController* controller = AppController::sharedAppDelegate()) controller->checkUpdate();
}

void RZShowAlert(const char* title, const char* message, const char* buttonText) {
    razorbill::AlertRequest request;
    request.title = text(title);
    request.message = text(message);
    request.cancelButton = text(buttonText);
    razorbill::AlertService::shared()->show(request, nullptr);
}

bool RZCanOpenUrlScheme(const char* url) { return url && razorbill::UrlService::shared()->canOpenUrl(url); }

void RZOpenAppStore(const char* appId) {
    if (!appId) return;
    if (AppController* controller = AppController::sharedAppDelegate()) controller->openAppStore(appId);
}

void RZOpenUrl(const char* url) {
    if (url) razorbill::UrlService::shared()->openUrl(url);
}

CCString* RZGetSystemFilePath(int type) {
    switch (type) {
        case razorbill::kRZIOSFilePathDocuments:
            return CCString::create(engine::CCFileUtilsLinux::getDocumentsPath());
        case razorbill::kRZIOSFilePathTemporary:
            return CCString::create(engine::CCFileUtilsLinux::getTemporaryPath());
        case razorbill::kRZIOSFilePathCaches:
            return CCString::create(engine::CCFileUtilsLinux::getCachesPath());
        default:
            return nullptr;
    }
}

CCString* RZStringByAppendingPathComponent(const char* path, const char* component) {
    if (!path) return nullptr;
    if (!component) return CCString::create(std::string(path));
    std::string joined;
    // A component that would climb out of the folder or name a deeper one is refused.
    if (!razorbill::appendPathComponent(path, component, &joined)) return nullptr;
    return CCString::create(joined);
}

bool RZIsFileExistAtPath(const char* path) { return path && razorbill::pathExists(path); }

bool RZCreateFolderAtPath(const char* path) { return path && razorbill::createFolders(path); }

int RZJniGameExit(int code) { return code; }

namespace {

bool thumbOf(int key, engine::EAGLThumb* thumb) {
    switch (key) {
        case razorbill::kRZThumbKeyLeft:
            *thumb = engine::EAGLThumb::Left;
            return true;
        case razorbill::kRZThumbKeyRight:
            *thumb = engine::EAGLThumb::Right;
            return true;
        case razorbill::kRZThumbKeyStart:
            *thumb = engine::EAGLThumb::Start;
            return true;
        default:
            return false;
    }
}

}  // namespace

void RZSetThumbKeyPoint(int key, float x, float y) {
    engine::EAGLThumb thumb;
    if (thumbOf(key, &thumb)) engine::EAGLView::setThumbPoint(thumb, engine::CCPoint(x, y));
}

void RZClearThumbKeyPoint(int key) {
    engine::EAGLThumb thumb;
    if (thumbOf(key, &thumb)) engine::EAGLView::clearThumbPoint(thumb);
}

void RZJournal(const char* service, const char* event,
               std::initializer_list<std::pair<const char*, std::string>> fields) {
    razorbill::JournalFields converted;
    for (const auto& field : fields) converted.emplace_back(text(field.first), field.second);
    razorbill::Journal::write(text(service), text(event), converted);
}
