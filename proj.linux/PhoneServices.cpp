#include "PhoneServices.h"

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
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/LocalAnalyticsService.h"
#include "platform/LocalLeaderboardService.h"
#include "platform/LocalPhotoAlbum.h"
#include "platform/LocalShareServices.h"
#include "platform/MainQueue.h"
#include "platform/MessagingClient.h"
#include "platform/PhotoAlbumHud.h"
#include "platform/PlatformNotifications.h"
#include "platform/UrlService.h"
#include "platform/UserDefaults.h"

using razorbill::Configuration;
using razorbill::Journal;
using razorbill::MainQueue;
using razorbill::ScriptArgs;

namespace {

struct ShareScreens {
    std::unique_ptr<LocalMailComposer> mail;
    std::unique_ptr<LocalMessageComposer> message;
    std::unique_ptr<LocalSocialComposer> social;
    std::unique_ptr<LocalShareSheet> sheet;
};

ShareScreens& shareScreens() {
    static ShareScreens screens;
    return screens;
}

std::unique_ptr<LocalPhotoAlbum>& photoAlbum() {
    static std::unique_ptr<LocalPhotoAlbum> album;
    return album;
}

void post(std::function<void()> task) { MainQueue::post(std::move(task)); }

bool chinese() { return razorbill::RZLanguageHelper::getCurrentLanguage() == razorbill::kRZLanguageChinese; }

std::string joined(const ScriptArgs& args, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < args.size(); ++i) text += (i > from ? " " : "") + args[i];
    return text;
}

std::string configFolder() {
    const std::string settings = razorbill::userSettingsPath();
    return settings.substr(0, settings.rfind('/') + 1);
}

std::string okOrFail(const ScriptArgs& args) {
    return args[0] == "ok" || args[0] == "fail" ? std::string() : "expected ok or fail TEXT";
}

}  // namespace

razorbill::ScriptVerbTable phoneServiceScriptVerbs() {
    razorbill::ScriptVerbTable table = {
        {"leaderboard sign-in",
         {1, -1,
          [](const ScriptArgs& args) -> std::string {
              LocalLeaderboardService::SignInOutcome outcome;
              std::string text;
              return LocalLeaderboardService::parseSignInOutcome(joined(args, 0), &outcome, &text)
                         ? std::string()
                         : "expected signed-in, login-signed-in, login-cancelled, login-failed TEXT or "
                           "failed "
                           "TEXT";
          },
          [](const ScriptArgs& args) { LocalLeaderboardService::setSignInOutcome(joined(args, 0)); }}},
        {"leaderboard report",
         {1, -1, okOrFail,
          [](const ScriptArgs& args) {
              const std::string text = joined(args, 1);
              LocalLeaderboardService::setReportFailure(
                  args[0] == "ok" ? "" : (text.empty() ? "Report failed." : text));
          }}},
        {"photo-album",
         {1, -1, okOrFail,
          [](const ScriptArgs& args) {
              const std::string text = joined(args, 1);
              if (photoAlbum())
                  photoAlbum()->setFailure(
                      args[0] == "ok" ? "" : (text.empty() ? "The picture was not saved." : text));
          }}},
    };
    for (const char* service : {"mail", "message", "share-sheet", "social"}) {
        const std::string name = service;
        table.push_back(
            {name + " outcome",
             {1, -1,
              [](const ScriptArgs& args) -> std::string {
                  return ComposeOutcome::parse(joined(args, 0), nullptr)
                             ? std::string()
                             : "expected sent, saved, cancelled, failed TEXT or completed ACTIVITY";
              },
              [name](const ScriptArgs& args) {
                  Configuration::shared().setAnswer(name, "Outcome", joined(args, 0));
              }}});
    }
    return table;
}

namespace {

std::unique_ptr<RZShareKitHelper_Linux> makeShareKit() {
    RZShareKitHelper_Linux::Host host;
    host.mail = shareScreens().mail.get();
    host.message = shareScreens().message.get();
    host.social = shareScreens().social.get();
    host.shareSheet = shareScreens().sheet.get();
    host.showAlert = [](const std::string& title, const std::string& message,
                        const std::vector<std::string>& buttons, std::function<void(int)> onButton) {
        razorbill::AlertRequest request;
        request.title = title;
        request.message = message;
        if (!buttons.empty()) request.cancelButton = buttons[0];
        request.otherButtons.assign(buttons.begin() + (buttons.empty() ? 0 : 1), buttons.end());
        razorbill::AlertService::shared()->show(request, std::move(onButton));
    };
    host.openUrl = [](const std::string& url) { razorbill::UrlService::shared()->openUrl(url); };
    host.wechatInstalled = [] { return razorbill::MessagingClient::shared()->isInstalled(); };
    host.wechatApiSupported = [] {
        return Configuration::shared().answer("messaging", "ApiSupported", "1") != "0";
    };
    host.wechatInstallUrl = [] { return razorbill::RZSettings::stringForKey("kWeChatInstallUrl"); };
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
    host.storeLastSharePlatform = [](int platform) {
        razorbill::UserDefaults::standard().setInteger("RZShareKitLastSharePlatform", platform);
        razorbill::UserDefaults::standard().synchronize();
    };
    host.chinese = chinese();
    auto helper = std::make_unique<RZShareKitHelper_Linux>(host);
    // Keeps the platform of a message still waiting for its answer when the game leaves.
    RZShareKitHelper_Linux* observer = helper.get();
    razorbill::PlatformNotifications::addObserver(observer, "UIApplicationDidEnterBackgroundNotification",
                                                  [observer] { observer->applicationDidEnterBackground(); });
    return helper;
}

}  // namespace

MailComposer* phoneMailComposer() { return shareScreens().mail.get(); }

std::string phoneServicesFolder() {
    std::string folder = Configuration::shared().dataFolder();
    if (folder.empty()) return engine::CCFileUtilsLinux::getDocumentsPath();
    if (folder.back() != '/') folder += '/';
    return folder;
}

namespace {
bool s_started = false;
}  // namespace

void stopPhoneServices() {
    RZImageHelper_Linux::setShared(nullptr);  // waits for the pictures being saved
    RZShareKitHelper_Linux::setFactory(nullptr);
    if (RZShareKitHelper_Linux* shareKit = RZShareKitHelper_Linux::sharedShareKit())
        razorbill::PlatformNotifications::removeObserver(shareKit);
    RZShareKitHelper_Linux::setShared(nullptr);
    GameCenterManager::setShared(nullptr);  // the leaderboard's worker is joined
    AnalyticsService::install(nullptr);
    photoAlbum().reset();
    shareScreens() = ShareScreens();
    razorbill::AdConfig::purgeSharedAdConfig();
    s_started = false;
}

void startPhoneServices() {
    if (s_started) return;
    s_started = true;
    const std::string folder = phoneServicesFolder();
    const std::string documents = engine::CCFileUtilsLinux::getDocumentsPath();

    LocalLeaderboardService::Options leaderboard;
    leaderboard.boardFilePath = folder + "leaderboard-board.txt";
    leaderboard.postToMainThread = post;
    GameCenterManager::Host gameCenter;
    gameCenter.postToMainThread = post;
    gameCenter.showAlert = [](const std::string& title, const std::string& message,
                              const std::string& button) {
        razorbill::AlertService::showMessage(title, message, button);
    };
    gameCenter.systemVersionAtLeast = [](float version) {
        return razorbill::Configuration::shared().isSystemVersionAtLeast(version);
    };
    gameCenter.queueFilePath = documents + "leaderboard.arch";
    GameCenterManager::setShared(std::make_unique<GameCenterManager>(
        std::make_shared<LocalLeaderboardService>(leaderboard), gameCenter));

    LocalAnalyticsService::Options analytics;
    analytics.cacheFilePath = engine::CCFileUtilsLinux::getCachesPath() + "online-config-cache.plist";
    analytics.localConfigFile = configFolder() + "online-config.plist";
    analytics.remoteUrl = razorbill::RZSettings::stringForKey("kOnlineConfigUrl");
    analytics.update.version = Configuration::shared().answer("analytics", "UpdateVersion");
    analytics.update.log = Configuration::shared().answer("analytics", "UpdateLog");
    analytics.update.path = Configuration::shared().answer("analytics", "UpdatePath");
    analytics.postToMainThread = post;
    AnalyticsService::install(std::make_unique<LocalAnalyticsService>(analytics));

    ShareStandInOptions share;
    share.sharedFolder = folder + "Shared/";
    share.postToMainThread = post;
    shareScreens().mail = std::make_unique<LocalMailComposer>(share);
    shareScreens().message = std::make_unique<LocalMessageComposer>(share);
    shareScreens().social = std::make_unique<LocalSocialComposer>(share);
    shareScreens().sheet = std::make_unique<LocalShareSheet>(share);
    RZShareKitHelper_Linux::setFactory(makeShareKit);

    photoAlbum() = std::make_unique<LocalPhotoAlbum>(folder + "Pictures/");
    photoAlbum()->setFailure(Configuration::shared().answer("photo-album", "Error"));
    RZImageHelper_Linux::Host image;
    image.album = photoAlbum().get();
    image.albumName =
        razorbill::BundleInfo::shared().name.empty() ? "Lanternfall" : razorbill::BundleInfo::shared().name;
    image.postToMainThread = post;
    image.hud = [](const std::string& step, const std::string& label) {
        Journal::write("photo-album", "hud", {{"step", step}, {"label", label}});
        engine::CCImage* checkMark =
            step == "completed" ? razorbill::RZImageCache::sharedImageCache()->imageNamed("hud-check", true)
                                : nullptr;
        razorbill::PhotoAlbumHud::step(step, label, checkMark);
    };
    image.showAlert = [](const std::string& title, const std::string& message, const std::string& button) {
        razorbill::AlertService::showMessage(title, message, button);
    };
    image.chinese = chinese;
    RZImageHelper_Linux::setShared(std::make_unique<RZImageHelper_Linux>(image));
}
