// The controller's prompts: the rate page, the two update prompts, the in-house promotion,
// the support mail and the store page. What they say and do is in AppPrompts; this file
// shows them through the platform's services.
#include <memory>
#include <string>

#include "AppController.h"
#include "AppPrompts.h"
#include "BundleSettings.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "PhoneServices.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCDictionary.h"
#include "platform/AlertService.h"
#include "platform/AnalyticsService.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PresentedScreens.h"
#include "platform/ShareServices.h"
#include "platform/StoreSheetPanel.h"
#include "platform/UrlService.h"

using app_prompts::Alert;
using razorbill::Journal;
using razorbill::RZSettings;

namespace {

// Asked the analytics service for fresh online parameters once in this run.
bool RZUmengDidUpdateOnlineConfigParam = false;

// Each caller asks again when it builds a prompt or mail, so the texts follow the language current
// at that moment.
bool chinese() { return razorbill::RZLanguageHelper::getCurrentLanguage() == razorbill::kRZLanguageChinese; }

bool systemAtLeast(float version) {
    return razorbill::Configuration::shared().isSystemVersionAtLeast(version);
}

// The online parameter's cached value; null when there is none.
const char* onlineParameter(const char* name, std::string* holder) {
    // Without a service the once-per-run flag stays unset, so a later call can still ask for the
    // refresh.
    AnalyticsService* service = AnalyticsService::shared();
    if (!service) return nullptr;
    if (!RZUmengDidUpdateOnlineConfigParam) {
        service->updateOnlineConfig();
        RZUmengDidUpdateOnlineConfigParam = true;
    }
    // The returned pointer points into *holder. The caller must keep that string alive and
    // unchanged while it uses the pointer, which is why the callers declare it as a local before
    // the call.
    return service->getConfigParam(name, holder) ? holder->c_str() : nullptr;
}

std::string storePage(const std::string& appId) {
    return app_prompts::storeWebPage(RZSettings::stringForKey("kAppStoreWebHost"), appId);
}

// An address from online parameters or an update result: only schemes the rule allows, and
// only through the URL service (which never runs a program). True when it was opened.
bool openOutsideUrl(const std::string& url) {
    // The installed-scheme lookup is reached only for a scheme that is not http, https or the
    // store's own, and never for file.
    const bool allowed = app_prompts::isOpenableOutsideUrl(
        url, razorbill::UrlService::kStoreScheme, [](const std::string& scheme) {
            return razorbill::Configuration::shared().isSchemeInstalled(scheme);
        });
    if (!allowed) {
        // Only the scheme is journalled; the rest of the refused address stays out of the journal.
        Journal::write("prompt", "url-refused", {{"scheme", razorbill::UrlService::schemeOf(url)}});
        return false;
    }
    return razorbill::UrlService::shared()->openUrl(url);
}

// Null when there is no data source, so every use below tests the result first.
AppInfo* appInfo() {
    DataSource* data = DataSource::sharedDataSource();
    return data ? data->getAppInfo() : nullptr;
}

// Binds the pure button handler to the running program. The lambdas capture nothing and look up
// the controller, the analytics service and the app info at the press itself, so they hold no
// pointer that could go stale while a prompt is on screen.
app_prompts::ButtonActions buttonActions() {
    app_prompts::ButtonActions actions;
    actions.openUrl = openOutsideUrl;
    actions.openRateUrl = [] {
        AppController* controller = AppController::sharedAppDelegate();
        return controller && controller->openRateUrl();
    };
    // A missing address becomes an empty text, which openOutsideUrl then refuses instead of
    // passing on.
    actions.appUrl = [] {
        engine::CCString* url = razorbill::RZGameCommon::getAppUrl();
        return std::string(url ? url->getCString() : "");
    };
    actions.storePageFor = storePage;
    actions.logEvent = [](const std::string& name) {
        if (AnalyticsService* service = AnalyticsService::shared()) service->logEvent(name, "");
    };
    // Without app info the getters answer false and 0 and the setters do nothing, so a press still
    // completes but saves nothing.
    actions.getDidRate = [] { return appInfo() && appInfo()->getDidRate(); };
    actions.setDidRate = [](bool value) {
        if (appInfo()) appInfo()->setDidRate(value);
    };
    actions.getShowRatePlayTimes = [] { return appInfo() ? appInfo()->getShowRatePlayTimes() : 0; };
    actions.setShowRatePlayTimes = [](int value) {
        if (appInfo()) appInfo()->setShowRatePlayTimes(value);
    };
    actions.setPlayGameTimes = [](int value) {
        if (appInfo()) appInfo()->setPlayGameTimes(value);
    };
    return actions;
}

// Shows the prompt; its buttons act through the controller's update address.
void showPrompt(const Alert& alert, const std::string* updateUrl) {
    razorbill::AlertRequest request;
    request.tag = alert.tag;
    request.title = alert.title;
    request.message = alert.message;
    // With two or more buttons the first becomes the cancel button: the rate prompt gives cancel
    // "Remind me later" and other "Rate". A single button, as in the home update prompt, goes into
    // otherButtons and no cancel button is set.
    if (alert.buttons.size() > 1) {
        request.cancelButton = alert.buttons[0];
        request.otherButtons.assign(alert.buttons.begin() + 1, alert.buttons.end());
    } else {
        request.otherButtons = alert.buttons;
    }
    // The tag and userObject are copied because the alert passed in may be gone by the time a
    // button is pressed. updateUrl is captured as a pointer and read only at the press, so the
    // string behind it must outlive the prompt.
    const int tag = alert.tag;
    const auto userObject = alert.userObject;
    razorbill::AlertService::shared()->show(request, [tag, userObject, updateUrl](int button) {
        app_prompts::handleButton(tag, button, userObject, updateUrl ? *updateUrl : std::string(),
                                  buttonActions());
    });
}

}  // namespace

bool AppController::openRateUrl() {
    // The store's address; the URL service takes it to the store's web page on a desktop.
    const std::string url = app_prompts::reviewUrl(
        systemAtLeast(7.1f), systemAtLeast(7.0f), razorbill::Configuration::shared().isTablet(),
        RZSettings::stringForKey("kAppStoreHost"), RZSettings::stringForKey("kAppStoreSecondHost"),
        RZSettings::stringForKey("kAppID"));
    // This address is built from settings and not received from outside, so it skips
    // openOutsideUrl. The result must be reported truthfully, because handleButton marks the game
    // as rated only when it is true.
    const bool opened = razorbill::UrlService::shared()->openUrl(url);
    Journal::write("prompt", "open-rate-url", {{"opened", opened ? "1" : "0"}});
    return opened;
}

void AppController::showRateAlert() {
    AppInfo* info = appInfo();
    // Missing app info or a missing name gives an empty title; the prompt is still shown. The rate
    // branch of the handler does not use an update address, hence the null.
    engine::CCString* name = info ? info->appName() : nullptr;
    showPrompt(app_prompts::rateAlert(name ? name->getCString() : "", chinese()), nullptr);
}

void AppController::showGameSupport() {
    const bool zh = chinese();
    MailComposer* composer = phoneMailComposer();
    if (!composer || !composer->canSendMail()) {
        const Alert alert = app_prompts::noEmailAccountAlert(zh);
        // buttons[0] is valid because noEmailAccountAlert fills in exactly one button. No press
        // handler is passed, since the message leads to no action.
        razorbill::AlertService::showMessage(alert.title, alert.message, alert.buttons[0]);
        return;
    }
    AppInfo* info = appInfo();
    // RZGameCommon is asked only when there is no app info. A null version from either source ends
    // up as an empty text in the mail.
    engine::CCString* version = info ? info->currentAppVersion() : razorbill::RZGameCommon::getAppVersion();
    const app_prompts::SupportMail mail = app_prompts::supportMail(
        razorbill::BundleInfo::shared().name, version ? version->getCString() : "",
        razorbill::Configuration::shared().deviceFamily(), "Linux",
        razorbill::Configuration::shared().systemVersion(), RZSettings::stringForKey("kSupportEmail"), zh);
    // Shown before compose is called, so the completion finds a screen to dismiss even if it runs
    // straight away.
    auto screen = std::make_shared<razorbill::ViewController>("MFMailComposeViewController");
    showViewController(screen);
    MailComposer::Mail composed;
    composed.subject = mail.subject;
    composed.recipients = {mail.recipient};
    composed.body = mail.body;
    composer->compose(composed, [](const ComposeOutcome&) {
        // Dismissed whatever the result.
        AppController* controller = AppController::sharedAppDelegate();
        if (controller && controller->viewController())
            controller->viewController()->dismissViewController(true);
    });
}

void AppController::showInHouseAd() {
    // Backing store for the parameter pointer, so it has to live until the alert is built. A null
    // parameter makes inHouseAdAlert return false, and then nothing is shown.
    std::string value;
    const char* parameter = onlineParameter("InHouseAd", &value);
    Alert alert;
    if (!app_prompts::inHouseAdAlert(
            parameter, chinese(),
            [](const std::string& url) { return razorbill::UrlService::shared()->canOpenUrl(url); }, &alert))
        return;
    showPrompt(alert, nullptr);
}

// True means a prompt was shown, which checkUpdate takes as the signal to stop.
bool AppController::checkHomeUpdate() {
    std::string value;
    const char* parameter = onlineParameter("NewVersion", &value);
    Alert alert;
    if (!app_prompts::homeUpdateAlert(parameter, razorbill::BundleInfo::shared().version, chinese(), &alert))
        return false;
    showPrompt(alert, nullptr);
    return true;
}

void AppController::checkUpdate() {
    // The home prompt goes first and rules out the analytics check, so one call does not lead to
    // both update prompts.
    if (checkHomeUpdate()) return;
    AnalyticsService* service = AnalyticsService::shared();
    if (!service) return;
    // The callback looks the controller up again instead of capturing this, so a result that
    // arrives without a controller is dropped.
    service->checkUpdate([](engine::CCDictionary* result) {
        if (AppController* controller = AppController::sharedAppDelegate())
            controller->didCheckUpdate(result);
    });
}

void AppController::didCheckUpdate(engine::CCObject* result) {
    Alert alert;
    std::string path;
    if (!app_prompts::analyticsUpdateAlert(result, chinese(), &alert, &path)) return;
    // Stored before the prompt is shown, and in the member, not the local, because the button
    // handler reads it through the pointer after this method has returned. A result that offers no
    // update returns earlier and leaves the previous address in place.
    updateUrl_ = path;
    showPrompt(alert, &updateUrl_);
}

void AppController::openAppStore(const std::string& appId) {
    // Without the sheet service the game's web page is opened instead and no view controller is
    // presented, so there is nothing to dismiss.
    if (!razorbill::Configuration::shared().isServiceAvailable("store-sheet")) {
        razorbill::UrlService::shared()->openUrl(storePage(appId));
        return;
    }
    // The store product sheet: closed by the player with its Close button, or headless at once.
    Journal::write("store", "product-sheet", {{"app", appId}});
    // Presented before either path below is taken, since both end in the dismiss lambda, which
    // closes it.
    showViewController(std::make_shared<razorbill::ViewController>("SKStoreProductViewController"));
    auto dismiss = [] {
        AppController* controller = AppController::sharedAppDelegate();
        if (controller && controller->viewController())
            controller->viewController()->dismissViewController(true);
    };
    if (!razorbill::PresentedScreens::playerAnswers()) {
        // Posted to the main queue and not called here, so the dismissal is not nested inside the
        // presentation.
        razorbill::MainQueue::post(dismiss);
        return;
    }
    razorbill::PresentedScreens::Screen sheet;
    sheet.name = "store";
    sheet.content = razorbill::StoreSheetPanel::content(appId, storePage(appId));
    sheet.backButton = razorbill::StoreSheetPanel::kClose;
    // The button index is ignored: whichever button is pressed closes the sheet.
    sheet.onButton = [dismiss](int) { dismiss(); };
    razorbill::PresentedScreens::show(std::move(sheet));
}
