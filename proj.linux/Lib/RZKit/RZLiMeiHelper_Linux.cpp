/*
 * Connects the game to the "limei" offer wall for interstitials, the wall itself and the player's
 * points. Points travel in one chain: checkPoints asks for the balance, didReceiveBalance spends
 * all of it, and didSpendPoints credits the game once the service confirms. Interstitial loads,
 * balance queries and spends each have an in-flight marker whose token rejects late answers. The
 * presenter is shared by the whole class and must be set before a wall can appear.
 */
#include "Lib/RZKit/RZLiMeiHelper_Linux.h"

#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "platform/OfferWallService.h"
#include "platform/PlatformNotifications.h"

namespace razorbill {

namespace {

const char kNetwork[] = "limei";
const char kInterstitial[] = "interstitial";
const char kWall[] = "wall";

std::function<void(std::shared_ptr<ViewController>)> s_presenter;

OfferWallService* service() { return OfferWallService::shared(kNetwork); }

}  // namespace

void RZLiMeiHelper_Linux::setPresenter(std::function<void(std::shared_ptr<ViewController>)> presenter) {
    s_presenter = std::move(presenter);
}

RZLiMeiHelper_Linux::RZLiMeiHelper_Linux() : ViewController("LiMeiPointWall") {
    // Coming back to the foreground checks the balance again, which picks up points earned outside
    // the game.
    PlatformNotifications::addObserver(this, "UIApplicationDidBecomeActiveNotification",
                                       [this] { applicationDidBecomeActive(); });
}

RZLiMeiHelper_Linux::~RZLiMeiHelper_Linux() {
    PlatformNotifications::removeObserver(this);
    progressHUD_.dismiss();
}

bool RZLiMeiHelper_Linux::shouldAutorotateToInterfaceOrientation(int orientation) const {
    // Portrait and upside-down portrait.
    return orientation == 1 || orientation == 2;
}

void RZLiMeiHelper_Linux::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    // A view that is on screen must survive the warning, so only a loaded, hidden one is dropped.
    if (!isViewLoaded() || isInWindow()) return;
    releaseView();
    interstitialView_ = false;
    pointWallView_ = false;
}

void RZLiMeiHelper_Linux::viewDidUnload() {
    ViewController::viewDidUnload();
    interstitialView_ = false;
    pointWallView_ = false;
}

void RZLiMeiHelper_Linux::loadInterstitial() {
    const int token = isLoadingInterstitial_.begin();
    service()->loadAd(kInterstitial, [this, token](bool ok) {
        // A load that timed out or was replaced has another token, and its answer is ignored.
        if (!isLoadingInterstitial_.end(token)) return;
        if (ok) {
            didReceiveAd(kInterstitial);
        } else {
            didFailToReceiveAd(kInterstitial);
        }
    });
}

void RZLiMeiHelper_Linux::prepareInterstitialAd() {
    interstitialView_ = true;
    loadInterstitial();
}

bool RZLiMeiHelper_Linux::showInterstitialAd() {
    interstitialView_ = true;
    // Returns true only if a ready ad was shown. Otherwise a load is started, unless one is
    // running, and the caller has to ask again later.
    if (service()->isAdReady(kInterstitial)) {
        return service()->showAd(kInterstitial, [this] { didDismissScreen(kInterstitial); });
    }
    if (!isLoadingInterstitial_.running()) loadInterstitial();
    return false;
}

void RZLiMeiHelper_Linux::checkPoints() {
    // One query at a time, so activations in quick succession do not start the chain twice.
    if (isCheckingPoints_.running()) return;
    pointWallView_ = true;
    const int token = isCheckingPoints_.begin();
    service()->queryBalance([this, token](const OfferWallBalance& balance) {
        if (!isCheckingPoints_.end(token)) return;
        int amount = 0;
        // An answer that is not a whole number in int range ends the chain here without spending.
        if (balance.ok && RZOfferWallAmount(balance, &amount)) didReceiveBalance(amount);
    });
}

void RZLiMeiHelper_Linux::spendPoints(int amount) {
    // Only a positive balance is spent; a negative one would raise the player's balance.
    if (amount <= 0 || isSpendingPoints_.running()) return;
    pointWallView_ = true;
    spendingPoint_ = amount;
    // If no answer comes in time, the amount is cleared and a new spend can begin.
    const int token = isSpendingPoints_.begin([this] { spendingPoint_ = 0; });
    service()->spend(amount, [this, token, amount](bool ok, int) {
        if (!isSpendingPoints_.end(token)) return;
        didSpendPoints(ok, amount);
    });
}

void RZLiMeiHelper_Linux::initLiMei() { checkPoints(); }

void RZLiMeiHelper_Linux::applicationDidBecomeActive() { checkPoints(); }

void RZLiMeiHelper_Linux::showPointWall() {
    pointWallView_ = true;
    progressHUD_.show(kNetwork, RZOfferWallWaitText());
    // Wall loads carry no token; the waiting screen stays until either answer dismisses it.
    service()->loadAd(kWall, [this](bool ok) {
        if (ok) {
            didReceiveAd(kWall);
        } else {
            didFailToReceiveAd(kWall);
        }
    });
}

void RZLiMeiHelper_Linux::didReceiveAd(const std::string& kind) {
    progressHUD_.dismiss();
    if (kind == kWall) {
        // The wall's controller is presented only after the service agrees to show the ad.
        if (service()->showAd(kWall, [this] { didDismissScreen(kWall); })) {
            if (s_presenter) s_presenter(sharedPointer());
        }
    } else {
        // After loadInterstitial's own callback the marker is already ended; this matters when the
        // method is called directly during a load.
        isLoadingInterstitial_.abandon();
    }
}

void RZLiMeiHelper_Linux::didFailToReceiveAd(const std::string& kind) {
    progressHUD_.dismiss();
    if (kind == kWall) {
        const bool zh = RZOfferWallIsChinese();
        RZOfferWallAlert(zh ? "温馨提示" : "Error", zh ? "当前广告不可用。" : "No ad to show.");
    } else {
        isLoadingInterstitial_.abandon();
    }
}

void RZLiMeiHelper_Linux::didReceiveBalance(int amount) {
    // The whole balance is spent at once: a balance of 50 becomes spendPoints(50), and the game
    // receives 50 when that succeeds.
    if (amount > 0) spendPoints(amount);
}

void RZLiMeiHelper_Linux::didSpendPoints(bool ok, int amount) {
    // Points are credited only after the network has deducted them, so the same balance is not
    // granted twice.
    if (ok && amount > 0) RZPointWallHandler::didRecievePoints(amount, kAdPlatformLiMei);
    spendingPoint_ = 0;
}

void RZLiMeiHelper_Linux::didDismissScreen(const std::string& kind) {
    // Closing the wall dismisses it from its presenter; closing an interstitial loads the next
    // one, so it can be ready for the following request.
    if (kind == kWall) {
        if (ViewController* presenting = presentingViewController()) presenting->dismissViewController(false);
    } else if (!isLoadingInterstitial_.running()) {
        loadInterstitial();
    }
}

}  // namespace razorbill
