#include "AppController.h"

#include <cctype>

#include "GameSound/GameSound.h"
#include "Lib/MoreApp/MoreAppViewController.h"
#include "Lib/RZKit/AdConfig.h"
#include "Lib/RZKit/AdModel.h"
#include "Lib/RZKit/RZLiMeiHelper_Linux.h"
#include "Lib/RZKit/RZShareKitHelper_Linux.h"
#include "Lib/RZKit/Util/RZImageCache.h"
#include "PhoneServices.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "audio/CDAudioManager.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/EAGLView.h"
#include "network/HttpClient.h"
#include "platform/AdOverlay.h"
#include "platform/AnalyticsService.h"
#include "platform/CCImage_Linux.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/PlatformNotifications.h"
#include "platform/ScreenPoints.h"
#include "platform/UrlService.h"

using razorbill::Journal;

namespace {

AppController* s_sharedController = nullptr;

// Depth 24 with stencil 8.
constexpr unsigned kDepth24Stencil8 = 0x88F0;

// The messaging client's scheme is its application identifier, in lower case.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

AppController* AppController::sharedAppDelegate() { return s_sharedController; }

AppController::AppController() {
    s_sharedController = this;
    razorbill::RZLiMeiHelper_Linux::setPresenter(
        [this](std::shared_ptr<razorbill::ViewController> screen) { showViewController(std::move(screen)); });
}

AppController::~AppController() {
    razorbill::AdOverlay::uninstall();
    adModel_.reset();
    if (engine::CCApplicationLifecycle::getDelegate() == this)
        engine::CCApplicationLifecycle::setDelegate(nullptr);
    if (glView_) glView_->release();
    if (s_sharedController == this) {
        s_sharedController = nullptr;
        razorbill::RZLiMeiHelper_Linux::setPresenter(nullptr);
    }
}

bool AppController::openWindow(int width, int height) {
    if (glView_) return true;
    // 1. The window over the whole screen.
    window_ = std::make_unique<razorbill::Window>(static_cast<float>(width), static_cast<float>(height));
    // 2. The GL view: RGB565, depth 24 with stencil 8, no multisampling.
    glView_ =
        engine::EAGLView::viewWithFrame(engine::CCRect(0, 0, window_->width(), window_->height()),
                                        kEAGLColorFormatRGB565, kDepth24Stencil8, false, nullptr, false, 0);
    if (!glView_) return false;
    glView_->retain();
    // A window narrower than the game's landscape frames shows the frame letterboxed.
    const engine::CCSize frame =
        razorbill::ScreenPoints::gameFrame(glView_->getWidth(), glView_->getHeight());
    if (frame.height != static_cast<float>(glView_->getHeight()))
        engine::CCEGLView::sharedOpenGLView()->setFrameSize(frame.width, frame.height);
    return true;
}

bool AppController::didFinishLaunching(int width, int height) {
    Journal::write("app", "did-finish-launching");
    engine::CCApplicationLifecycle::setDelegate(this);
    startPhoneServices();

    // 1-2. The window and the GL view, unless the shell opened them first.
    if (!openWindow(width, height)) {
        // Nothing can be drawn: the launch ends here, and the shell reports why.
        Journal::write("app", "gl-view-failed", {{"reason", engine::EAGLView::failureReason()}});
        return false;
    }
    // 3. Multi-touch is always on: the view passes every finger.
    // 4. The landscape root view controller shows the GL view.
    viewController_ = std::make_shared<RootViewController>();
    viewController_->setView(glView_);
    // 5. Older systems add the view to the window; newer ones make the controller the root.
    if (!razorbill::Configuration::shared().isSystemVersionAtLeast(6.0f)) {
        window_->addSubview(glView_);
    } else {
        window_->setRootViewController(viewController_);
    }
    // 6.
    window_->makeKeyAndVisible();
    window_->setStatusBarHidden(true);
    // 7. The game's applicationDidFinishLaunching, then the display link.
    engine::CCApplication::sharedApplication()->run();
    // An operator's own authority (a staging or test server's) replaces the system's for every
    // HTTPS transfer; verification stays on. Set before the first frame sends anything.
    const std::string authorities = razorbill::RZSettings::stringForKey("kHttpCACertificateFile");
    if (!authorities.empty()) engine::CCHttpClient::getInstance()->setCACertificateFile(authorities.c_str());
    // 8-9. The advertisement model and its online identifiers; the banner and interstitial
    // are drawn over each finished frame.
    createAdModel();
    razorbill::AdConfig::sharedAdConfig()->updateOnlineConfig();
    razorbill::AdOverlay::install(glView_);
    // 10. The analytics session with the tablet or phone key (a setting; never journaled).
    if (AnalyticsService* analytics = AnalyticsService::shared())
        analytics->startSession(
            razorbill::RZSettings::stringForKey(razorbill::RZGameCommon::isRunOniPad() ? "kUmentAppKey_iPad"
                                                                                       : "kUmentAppKey"),
            1, "");
    // 11. The messaging client under its application identifier (empty registers nothing).
    razorbill::MessagingClient::shared()->registerApp(razorbill::RZSettings::stringForKey("kWeChatAppID"));
    return true;
}

void AppController::postNotification(const char* name) {
    Journal::write("notification", name);
    razorbill::PlatformNotifications::post(name);
}

void AppController::applicationWillResignActive() {
    Journal::write("app", "will-resign-active");
    engine::CCDirector::sharedDirector()->pause();
    postNotification("UIApplicationWillResignActiveNotification");
    audio::CDApplicationWillResignActive();
}

void AppController::applicationDidBecomeActive() {
    Journal::write("app", "did-become-active");
    badgeNumber_ = 0;
    engine::CCDirector::sharedDirector()->resume();
    // The game's sound table restarts the music it played last.
    GameSound::sharedGameSound()->playLastBackgroundSound();
    // A banner already in the view hierarchy loads a fresh request with no options.
    if (adModel_ && adModel_->hasAdBannerView() && adModel_->adBannerView()->hasSuperview())
        adModel_->adBannerView()->loadRequest({});
    postNotification("UIApplicationDidBecomeActiveNotification");
    audio::CDApplicationDidBecomeActive();
}

void AppController::applicationDidEnterBackground() {
    Journal::write("app", "did-enter-background");
    engine::CCApplication::sharedApplication()->applicationDidEnterBackground();
    postNotification("UIApplicationDidEnterBackgroundNotification");
}

void AppController::applicationWillEnterForeground() {
    Journal::write("app", "will-enter-foreground");
    engine::CCApplication::sharedApplication()->applicationWillEnterForeground();
    postNotification("UIApplicationWillEnterForegroundNotification");
}

void AppController::applicationWillTerminate() {
    Journal::write("app", "will-terminate");
    postNotification("UIApplicationWillTerminateNotification");
    audio::CDApplicationWillTerminate();
}

void AppController::applicationDidReceiveMemoryWarning() {
    Journal::write("app", "did-receive-memory-warning");
    // Only the platform-side image cache is purged; engine caches stay.
    razorbill::RZImageCache::purgeSharedImageCache();
    Journal::write("image-cache", "purge");
    postNotification("UIApplicationDidReceiveMemoryWarningNotification");
}

bool AppController::handleOpenURL(const std::string& url) {
    razorbill::MessagingClient* client = razorbill::MessagingClient::shared();
    const std::string scheme = razorbill::UrlService::schemeOf(url);
    const std::string registered = lowerCase(client->registeredAppId());
    if (scheme.empty() || registered.empty() || scheme != registered) {
        Journal::write("app", "open-url-ignored", {{"scheme", scheme}});
        return false;
    }
    // The scheme is the messaging identifier, a setting: not journaled.
    Journal::write("app", "open-url");
    return client->handleOpenUrl(url, this);
}

void AppController::onMessagingResponse(const razorbill::MessagingResponse& response) {
    // The share kit hears how a message sent through the client ended.
    Journal::write("share", "did-share-wechat", {{"code", std::to_string(response.errorCode)}});
    if (RZShareKitHelper_Linux* shareKit = RZShareKitHelper_Linux::sharedShareKit())
        shareKit->didShareWechat(response.errorCode, response.errorText);
}

void AppController::showViewController(std::shared_ptr<razorbill::ViewController> controller) {
    if (!controller || !viewController_) return;
    viewController_->presentViewController(std::move(controller), true);
}

void AppController::shareGame(const std::optional<std::string>& title,
                              const std::optional<std::string>& message, engine::CCImage* image,
                              const std::optional<std::string>& url) {
    if (RZShareKitHelper_Linux* shareKit = RZShareKitHelper_Linux::sharedShareKit())
        shareKit->shareGame(title, message, CCImage_Linux(image), url);
}

void AppController::showMoreApps() {
    auto controller = std::make_shared<MoreAppViewController>(razorbill::Configuration::shared().isTablet()
                                                                  ? "MoreAppViewController_iPad"
                                                                  : "MoreAppViewController");
    showViewController(controller);
    controller->viewDidLoad();
}
