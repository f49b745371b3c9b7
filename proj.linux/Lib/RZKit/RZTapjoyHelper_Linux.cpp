/*
 * Turns requests to show a wall or a full-screen ad into service calls, holding them back until a
 * connect has succeeded. A request made too early sets a waiting flag and puts up the waiting
 * screen; the connect's outcome then shows what was waited for or raises its alert. Separately, a
 * balance check leads to a spend, and the amount spent is reported as points. Each kind of call
 * has its own in-flight marker, whose token ties an answer to the call that asked for it.
 */
#include "Lib/RZKit/RZTapjoyHelper_Linux.h"

#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "platform/OfferWallService.h"

namespace razorbill {

namespace {

const char kNetwork[] = "tapjoy";

OfferWallService* service() { return OfferWallService::shared(kNetwork); }

}  // namespace

void RZTapjoyHelper_Linux::connectToTapjoy() {
    if (isConnectingTapjoy_.running() || isConnectedTapjoy_) return;
    // The token is taken before the service is called, so even an answer delivered from inside
    // connect finds its wait running. The handler makes an unanswered connect end like a refused
    // one.
    const int token = isConnectingTapjoy_.begin([this] { tapjoyConnectFail(); });
    // The service's own logging stays off: it would write the secret out.
    service()->connect(RZSettings::stringForKey("kTapjoyAppID"), RZSettings::stringForKey("kTapjoyAppSecret"),
                       [this, token](bool ok) {
                           // An answer that comes after the wait was given up is dropped here;
                           // otherwise a late success would follow a failure the player has
                           // already been told of.
                           if (!isConnectingTapjoy_.end(token)) return;
                           if (ok) {
                               tapjoyConnectSuccess();
                           } else {
                               tapjoyConnectFail();
                           }
                       });
}

void RZTapjoyHelper_Linux::initTapjoy() {
    if (isConnectedTapjoy_) {
        checkPoints();
    } else {
        connectToTapjoy();
    }
}

// The wall's closing leads to a balance check through offerViewClosed. A wall that can't be shown
// gives the alert instead.
void RZTapjoyHelper_Linux::showWall() {
    if (!service()->showAd("wall", [this] { offerViewClosed(); })) wallAlert();
}

void RZTapjoyHelper_Linux::fetchFullScreenAd() {
    if (isGettingFullScreenAd_.running()) return;
    progressHUD_.show(kNetwork, RZOfferWallWaitText());
    // Loading and showing are two steps: this wait covers the load, and fullScreenAdAnswer does
    // the showing.
    const int token = isGettingFullScreenAd_.begin([this] { fullScreenAdAnswer(false); });
    service()->loadAd("fullscreen", [this, token](bool ok) {
        if (!isGettingFullScreenAd_.end(token)) return;
        fullScreenAdAnswer(ok);
    });
}

void RZTapjoyHelper_Linux::wallAlert() {
    const bool zh = RZOfferWallIsChinese();
    RZOfferWallAlert(zh ? "错误" : "Error", zh ? "展示Tapjoy积分墙失败, 请重试。"
                                               : "An error occurred while loading the Offerwall.");
}

void RZTapjoyHelper_Linux::videoAlert() {
    const bool zh = RZOfferWallIsChinese();
    RZOfferWallAlert(zh ? "错误" : "Error",
                     zh ? "展示失败, 请重试。" : "An error occurred while loading the full screen ad.");
}

void RZTapjoyHelper_Linux::tapjoyConnectSuccess() {
    isConnectingTapjoy_.abandon();
    // Nothing here sets this back, so later requests skip the connect and initTapjoy just checks
    // the balance.
    isConnectedTapjoy_ = true;
    checkPoints();
    if (waitingToShowPointsWall_) {
        // The flag is cleared before the wall is shown, so one request gives one wall. If both
        // kinds are waiting, the wall comes first, and fetchFullScreenAd then puts the waiting
        // screen up again for its load.
        waitingToShowPointsWall_ = false;
        progressHUD_.dismiss();
        showWall();
    }
    if (waitingToShowVideoAd_) {
        waitingToShowVideoAd_ = false;
        progressHUD_.dismiss();
        fetchFullScreenAd();
    }
}

void RZTapjoyHelper_Linux::tapjoyConnectFail() {
    isConnectingTapjoy_.abandon();
    if (waitingToShowPointsWall_) {
        waitingToShowPointsWall_ = false;
        progressHUD_.dismiss();
        wallAlert();
    }
    if (waitingToShowVideoAd_) {
        waitingToShowVideoAd_ = false;
        progressHUD_.dismiss();
        videoAlert();
    }
}

void RZTapjoyHelper_Linux::showTapjoyPointWall() {
    // A connect already under way is joined: its outcome serves this request too, and no second
    // connect starts.
    if (isConnectingTapjoy_.running()) {
        waitingToShowPointsWall_ = true;
        progressHUD_.show(kNetwork, RZOfferWallWaitText());
    } else if (isConnectedTapjoy_) {
        showWall();
    } else {
        waitingToShowPointsWall_ = true;
        progressHUD_.show(kNetwork, RZOfferWallWaitText());
        connectToTapjoy();
    }
}

void RZTapjoyHelper_Linux::showTapjoyVideoAd() {
    if (isConnectingTapjoy_.running()) {
        waitingToShowVideoAd_ = true;
        progressHUD_.show(kNetwork, RZOfferWallWaitText());
    } else if (isConnectedTapjoy_) {
        fetchFullScreenAd();
    } else {
        waitingToShowVideoAd_ = true;
        progressHUD_.show(kNetwork, RZOfferWallWaitText());
        connectToTapjoy();
    }
}

void RZTapjoyHelper_Linux::fullScreenAdAnswer(bool ok) {
    isGettingFullScreenAd_.abandon();
    progressHUD_.dismiss();
    // A failed load skips showAd, and a loaded ad that can't be shown ends in the same alert.
    if (!ok || !service()->showAd("fullscreen", [this] { videoClosed(); })) videoAlert();
}

void RZTapjoyHelper_Linux::offerViewClosed() { checkPoints(); }

void RZTapjoyHelper_Linux::videoClosed() { checkPoints(); }

void RZTapjoyHelper_Linux::pointsEarned() { checkPoints(); }

void RZTapjoyHelper_Linux::checkPoints() {
    if (isCheckingPoints_.running()) return;
    const int token = isCheckingPoints_.begin();
    service()->queryBalance([this, token](const OfferWallBalance& balance) {
        if (!isCheckingPoints_.end(token)) return;
        int amount = 0;
        // A balance of 30 goes on to spendPoints(30); a balance of 0, or an answer without a
        // usable amount, ends the check with nothing spent.
        if (balance.ok && RZOfferWallAmount(balance, &amount) && amount > 0) spendPoints(amount);
    });
}

void RZTapjoyHelper_Linux::spendPoints(int amount) {
    // An amount that arrives during a spend is dropped, not queued, which keeps one balance from
    // being spent twice at once.
    if (isSpendingPoints_.running()) return;
    const int token = isSpendingPoints_.begin();
    service()->spend(amount, [this, token](bool ok, int spent) {
        if (!isSpendingPoints_.end(token)) return;
        // The points reported are those the service says it spent, not those asked for: asked 30
        // and spent 20 gives 20.
        if (ok && spent >= 1) RZPointWallHandler::didRecievePoints(spent, kAdPlatformTapjoy);
    });
}

}  // namespace razorbill
