#include "Lib/MoreApp/MoreAppViewController.h"

#include <memory>

#include "RZKit/RZSupport/RZSettings.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/UrlService.h"

using razorbill::Journal;

MoreAppViewController::MoreAppViewController(const std::string& name) : ViewController(name) {}

MoreAppViewController::~MoreAppViewController() { progressHUD_.dismiss(); }

void MoreAppViewController::viewDidLoad() {
    // The page is always fetched from its origin: nothing cached is shown.
    Journal::write("more-apps", "clear-url-cache");
    const std::string url = razorbill::RZSettings::stringForKey("kMoreAppsUrl");
    progressHUD_.show("more-apps", razorbill::RZOfferWallWaitText());
    webView_ = true;
    loadedUrl_ = url;
    const int serial = ++loadSerial_;
    Journal::write("more-apps", "load", {{"url", url}});
    // Only web addresses are opened; the URL service refuses anything else.
    const bool opened = razorbill::UrlService::shared()->openUrl(url);
    // The web view's answer must not reach a controller that is gone.
    const std::weak_ptr<bool> self = alive_;
    razorbill::MainQueue::post([this, self, serial, opened] {
        if (self.expired() || serial != loadSerial_) return;
        if (opened) {
            webViewDidFinishLoad();
        } else {
            webViewDidFailLoad();
        }
    });
    const bool zh = razorbill::RZOfferWallIsChinese();
    title_ = zh ? "更多游戏" : "More Apps";
    backTitle_ = zh ? "返回" : "Back";
}

void MoreAppViewController::webViewDidFinishLoad() {
    progressHUD_.dismiss();
    Journal::write("more-apps", "loaded");
}

void MoreAppViewController::webViewDidFailLoad() {
    // Nothing is shown to the player: the view keeps what it has.
    progressHUD_.dismiss();
    Journal::write("more-apps", "load-failed");
}

void MoreAppViewController::backAction() {
    // The page may still be loading: its answer no longer matters.
    ++loadSerial_;
    progressHUD_.dismiss();
    if (ViewController* presenting = presentingViewController()) presenting->dismissViewController(true);
}

bool MoreAppViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == 1 || orientation == 2;
}

void MoreAppViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    if (!isViewLoaded() || isInWindow()) return;
    webView_ = false;
    loadedUrl_.clear();
    releaseView();
}

void MoreAppViewController::viewDidUnload() {
    ViewController::viewDidUnload();
    webView_ = false;
    loadedUrl_.clear();
}
