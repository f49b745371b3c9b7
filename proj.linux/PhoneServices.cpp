/*
 * Connects three helpers, the leaderboard manager, the share kit and the picture saver, to the
 * platform services by filling each one's Host structure with callbacks. startPhoneServices builds
 * the leaderboard manager and the picture saver at once, but gives the share kit only a factory,
 * makeShareKit, which builds it later. The helpers sit in shared slots, which stopPhoneServices
 * empties again. The platform services must be installed before the start, because some of their
 * pointers are read while the Host structures are filled.
 */
#include "PhoneServices.h"

#include <functional>
#include <memory>

#include "BundleSettings.h"
#include "GameCenter/GameCenterManager.h"
#include "Lib/RZKit/AdConfig.h"
#include "Lib/RZKit/RZImageHelper_Linux.h"
#include "Lib/RZKit/RZShareKitHelper_Linux.h"
#include "Lib/RZKit/Util/RZImageCache.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "platform/AlertService.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/LeaderboardService.h"
#include "platform/MainQueue.h"
#include "platform/MessagingClient.h"
#include "platform/PhotoAlbum.h"
#include "platform/PhotoAlbumHud.h"
#include "platform/PlatformNotifications.h"
#include "platform/ShareServices.h"
#include "platform/UrlService.h"
#include "platform/UserDefaults.h"

using razorbill::Configuration;
using razorbill::Journal;
using razorbill::MainQueue;

namespace {

// Gives MainQueue::post the plain signature the Host fields take. Shell drains that queue before
// each frame and once more as the application ends.
void post(std::function<void()> task) { MainQueue::post(std::move(task)); }

bool chinese() { return razorbill::RZLanguageHelper::getCurrentLanguage() == razorbill::kRZLanguageChinese; }

std::unique_ptr<RZShareKitHelper_Linux> makeShareKit() {
    RZShareKitHelper_Linux::Host host;
    // Without share services the four composer fields keep the defaults of Host.
    if (ShareServices* screens = ShareServices::shared()) {
        host.mail = screens->mailComposer();
        host.message = screens->messageComposer();
        host.social = screens->socialComposer();
        host.shareSheet = screens->shareSheet();
    }
    host.showAlert = [](const std::string& title, const std::string& message,
                        const std::vector<std::string>& buttons, std::function<void(int)> onButton) {
        razorbill::AlertRequest request;
        request.title = title;
        request.message = message;
        if (!buttons.empty()) request.cancelButton = buttons[0];
        // The first button is the cancel button and the rest follow in order: {"Cancel", "Mail",
        // "Album"} gives cancelButton "Cancel" and otherButtons {"Mail", "Album"}. With an empty
        // list the offset is 0, so the range is empty and begin() is never moved past the end.
        request.otherButtons.assign(buttons.begin() + (buttons.empty() ? 0 : 1), buttons.end());
        razorbill::AlertService::shared()->show(request, std::move(onButton));
    };
    host.openUrl = [](const std::string& url) { razorbill::UrlService::shared()->openUrl(url); };
    host.wechatInstalled = [] { return razorbill::MessagingClient::shared()->isInstalled(); };
    host.wechatApiSupported = [] {
        // Supported unless the configuration answers exactly "0"; "1" is the default passed along.
        return Configuration::shared().answer("messaging", "ApiSupported", "1") != "0";
    };
    host.wechatInstallUrl = [] { return razorbill::RZSettings::stringForKey("kWeChatInstallUrl"); };
    // The request ends as a journal entry. textOnly decides first, so a text request with a url is
    // still logged as "text"; otherwise an empty url means "image" and a filled one "web-page".
    host.sendWechat = [](const RZShareKitHelper_Linux::WechatRequest& request) {
        Journal::write("messaging", "send-request",
                       {{"scene", std::to_string(request.scene)},
                        {"kind", request.textOnly ? "text" : (request.url.empty() ? "image" : "web-page")},
                        {"title", request.title},
                        {"url", request.url}});
    };
    host.loadLastSharePlatform = [] {
        return static_cast<int>(
            razorbill::UserDefaults::standard().integerForKey("RZShareKitLastSharePlatform"));
    };
    // Uses the same key as loadLastSharePlatform above; the two must change together or the stored
    // choice is no longer found.
    host.storeLastSharePlatform = [](int platform) {
        razorbill::UserDefaults::standard().setInteger("RZShareKitLastSharePlatform", platform);
        razorbill::UserDefaults::standard().synchronize();
    };
    // The language is read once, as the share kit is built; the picture saver below gets the
    // function instead.
    host.chinese = chinese();
    auto helper = std::make_unique<RZShareKitHelper_Linux>(host);
    // Keeps the platform of a message still waiting for its answer when the game leaves.
    RZShareKitHelper_Linux* observer = helper.get();
    // The callback holds a raw pointer, which also serves as the key for removal, so the observer
    // must be removed before the helper is destroyed. stopPhoneServices does this.
    razorbill::PlatformNotifications::addObserver(observer, "UIApplicationDidEnterBackgroundNotification",
                                                  [observer] { observer->applicationDidEnterBackground(); });
    return helper;
}

}  // namespace

MailComposer* phoneMailComposer() {
    ShareServices* screens = ShareServices::shared();
    return screens ? screens->mailComposer() : nullptr;
}

// A data folder "/tmp/run" gives "/tmp/run/", and one already ending in "/" is returned unchanged.
// An empty setting gives the documents folder as CCFileUtilsLinux names it.
std::string phoneServicesFolder() {
    std::string folder = Configuration::shared().dataFolder();
    if (folder.empty()) return engine::CCFileUtilsLinux::documentsFolder();
    if (folder.back() != '/') folder += '/';
    return folder;
}

namespace {
// Makes a repeated start do nothing; stopPhoneServices clears it, so a later start builds the
// helpers anew.
bool s_started = false;
}  // namespace

// Does not look at s_started, so the steps run even when nothing was started.
void stopPhoneServices() {
    RZImageHelper_Linux::setShared(nullptr);  // waits for the pictures being saved
    // Cleared before the lookup below, so that asking for the share kit cannot build a new one
    // through makeShareKit during the shutdown.
    RZShareKitHelper_Linux::setFactory(nullptr);
    if (RZShareKitHelper_Linux* shareKit = RZShareKitHelper_Linux::sharedShareKit())
        razorbill::PlatformNotifications::removeObserver(shareKit);
    RZShareKitHelper_Linux::setShared(nullptr);
    GameCenterManager::setShared(nullptr);
    razorbill::AdConfig::purgeSharedAdConfig();
    s_started = false;
}

void startPhoneServices() {
    if (s_started) return;
    // Set before the helpers are built, so a call made from inside their construction returns at
    // once.
    s_started = true;

    GameCenterManager::Host gameCenter;
    gameCenter.postToMainThread = post;
    gameCenter.showAlert = [](const std::string& title, const std::string& message,
                              const std::string& button) {
        razorbill::AlertService::showMessage(title, message, button);
    };
    gameCenter.systemVersionAtLeast = [](float version) {
        return razorbill::Configuration::shared().isSystemVersionAtLeast(version);
    };
    // Joined without a separator, so the documents path has to end in "/".
    gameCenter.queueFilePath = engine::CCFileUtilsLinux::getDocumentsPath() + "leaderboard.arch";
    GameCenterManager::setShared(
        std::make_unique<GameCenterManager>(LeaderboardService::shared(), gameCenter));

    // Only the recipe is stored here; the composers and the language are read when the factory
    // runs.
    RZShareKitHelper_Linux::setFactory(makeShareKit);

    RZImageHelper_Linux::Host image;
    image.album = PhotoAlbum::shared();
    image.albumName =
        razorbill::BundleInfo::shared().name.empty() ? "Lanternfall" : razorbill::BundleInfo::shared().name;
    image.postToMainThread = post;
    image.hud = [](const std::string& step, const std::string& label) {
        Journal::write("photo-album", "hud", {{"step", step}, {"label", label}});
        // Only the "completed" step looks up the check mark picture; other steps pass null.
        engine::CCImage* checkMark =
            step == "completed" ? razorbill::RZImageCache::sharedImageCache()->imageNamed("hud-check", true)
                                : nullptr;
        razorbill::PhotoAlbumHud::step(step, label, checkMark);
    };
    image.showAlert = [](const std::string& title, const std::string& message, const std::string& button) {
        razorbill::AlertService::showMessage(title, message, button);
    };
    // The function itself is passed, so the language is asked for at each call and not fixed at
    // the start.
    image.chinese = chinese;
    RZImageHelper_Linux::setShared(std::make_unique<RZImageHelper_Linux>(image));
}
