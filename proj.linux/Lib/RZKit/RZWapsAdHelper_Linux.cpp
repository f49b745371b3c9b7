/*
 * Connects to the wall's service when something first needs it, then turns the player's balance
 * into points. Requests made before the connect are kept as waiting flags, which a success replays
 * through the same public methods and a failure clears. A balance check is one chain, from query
 * to spend to reported points, and a single in-flight marker keeps a second chain from starting
 * meanwhile. The application's return to the foreground and the wall's closing both start that
 * chain.
 */
#include "Lib/RZKit/RZWapsAdHelper_Linux.h"

#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "platform/Configuration.h"
#include "platform/OfferWallService.h"
#include "platform/PlatformNotifications.h"

namespace razorbill {

namespace {

const char kNetwork[] = "waps";

OfferWallService* service() { return OfferWallService::shared(kNetwork); }

}  // namespace

bool RZWapsAdHelper_Linux::isWapsWallSupport() {
    return Configuration::shared().isSystemVersionAtLeast(5.0f);
}

RZWapsAdHelper_Linux::RZWapsAdHelper_Linux() {
    // The observer captures this, so the destructor has to remove it before the object goes; a
    // later notification would otherwise call into freed memory.
    PlatformNotifications::addObserver(this, "UIApplicationDidBecomeActiveNotification",
                                       [this] { applicationDidBecomeActive(); });
}

RZWapsAdHelper_Linux::~RZWapsAdHelper_Linux() {
    PlatformNotifications::removeObserver(this);
    progressHUD_.dismiss();
}

void RZWapsAdHelper_Linux::initWapsAd() {
    // This turns away a second connect while one is running, but not one made when already
    // connected; the callers here look at isConnectedWaps_ first.
    if (isConnectingWaps_) return;
    isConnectingWaps_ = true;
    // A connect the network never answers counts as failed.
    const int token = connect_.begin([this] { onConnectFailed(); });
    service()->connect(RZSettings::stringForKey("kWapsAppID"), "appstore", [this, token](bool ok) {
        // Once onConnectFailed has abandoned the wait, a late answer no longer matches and can't
        // change the state.
        if (!connect_.end(token)) return;
        if (ok) {
            onConnectSuccess();
        } else {
            onConnectFailed();
        }
    });
}

void RZWapsAdHelper_Linux::checkPoint() {
    if (!isConnectedWaps_) {
        // The flag makes onConnectSuccess call this method again. It starts out true, so a first
        // connect begun for the wall or an interstitial checks the balance as well.
        isWaitingCheckPoint_ = true;
        initWapsAd();
        return;
    }
    isWaitingCheckPoint_ = false;
    if (isCheckingPoint_.running()) return;
    const int token = isCheckingPoint_.begin();
    service()->queryBalance([this, token](const OfferWallBalance& balance) {
        if (!isCheckingPoint_.end(token)) return;
        if (balance.ok) {
            getUpdatedPoints(balance);
        } else {
            getUpdatedPointsFailed();
        }
    });
}

void RZWapsAdHelper_Linux::prepareInterstitialAd() {
    if (!Configuration::shared().isSystemVersionAtLeast(5.0f)) return;
    if (isConnectedWaps_) {
        isWaitingPrepareInterstitial_ = false;
        // No callback is given: the load's outcome isn't followed, and showInterstitialAd learns
        // from showAd whether there is something to show.
        service()->loadAd("interstitial", nullptr);
    } else {
        isWaitingPrepareInterstitial_ = true;
        initWapsAd();
    }
}

// Unlike the other requests, this one neither waits nor starts a connect; false tells the caller
// that no ad was shown.
bool RZWapsAdHelper_Linux::showInterstitialAd() {
    if (!Configuration::shared().isSystemVersionAtLeast(5.0f) || !isConnectedWaps_) return false;
    return service()->showAd("interstitial", nullptr);
}

void RZWapsAdHelper_Linux::showWapsWall() {
    if (isConnectedWaps_) {
        isWaitingShowWall_ = false;
        // Below system version 5 the request ends here without a wall or an alert.
        if (Configuration::shared().isSystemVersionAtLeast(5.0f))
            service()->showAd("wall", [this] { onOfferClosed(); });
    } else {
        isWaitingShowWall_ = true;
        progressHUD_.show(kNetwork, RZOfferWallWaitText());
        initWapsAd();
    }
}

void RZWapsAdHelper_Linux::applicationDidBecomeActive() { checkPoint(); }

void RZWapsAdHelper_Linux::onOfferClosed() { checkPoint(); }

void RZWapsAdHelper_Linux::onConnectSuccess() {
    // Both states must be set before the requests are replayed: each method tests isConnectedWaps_
    // and would otherwise set its waiting flag again and start another connect.
    isConnectingWaps_ = false;
    isConnectedWaps_ = true;
    if (isWaitingShowWall_) {
        isWaitingShowWall_ = false;
        showWapsWall();
    }
    if (isWaitingCheckPoint_) {
        isWaitingCheckPoint_ = false;
        checkPoint();
    }
    if (isWaitingPrepareInterstitial_) {
        isWaitingPrepareInterstitial_ = false;
        prepareInterstitialAd();
    }
    // showWapsWall doesn't take the waiting screen down when connected, so it is done here, after
    // the replays.
    progressHUD_.dismiss();
}

void RZWapsAdHelper_Linux::onConnectFailed() {
    isConnectingWaps_ = false;
    isConnectedWaps_ = false;
    connect_.abandon();
    progressHUD_.dismiss();
    // Of the three waiting requests, the wall is the one whose failure is told to the player; the
    // other two are dropped silently and need a new call.
    if (isWaitingShowWall_) {
        isWaitingShowWall_ = false;
        const bool zh = RZOfferWallIsChinese();
        RZOfferWallAlert(zh ? "温馨提示" : "Notice",
                         zh ? "连接服务器失败，请重试！" : "Connect failed, please try again!");
    }
    isWaitingCheckPoint_ = false;
    isWaitingPrepareInterstitial_ = false;
}

void RZWapsAdHelper_Linux::getUpdatedPoints(const OfferWallBalance& balance) {
    int amount = 0;
    // An answer without a usable balance ends the check too, so the next one can run.
    if (!RZOfferWallAmount(balance, &amount) || amount < 1) {
        isCheckingPoint_.abandon();
        return;
    }
    // The check stays running through the spend.
    const int token = isCheckingPoint_.begin();
    // The query's token has already been used up, so the spend runs under a new one. With a
    // balance of 50, spend(50) is asked for, and an answer of 50 spent reports 50 points; a
    // balance of 0 has returned above.
    service()->spend(amount, [this, token](bool ok, int spent) {
        if (!isCheckingPoint_.end(token)) return;
        if (ok) {
            onSpendPointsSuccess(spent);
        } else {
            onSpendPointsFailed();
        }
    });
}

void RZWapsAdHelper_Linux::getUpdatedPointsFailed() { isCheckingPoint_.abandon(); }

void RZWapsAdHelper_Linux::onSpendPointsSuccess(int amount) {
    // The amount is what the service reports as spent, and a success with 0 spent reports no
    // points.
    if (amount > 0) RZPointWallHandler::didRecievePoints(amount, kAdPlatformWaps);
    isCheckingPoint_.abandon();
}

void RZWapsAdHelper_Linux::onSpendPointsFailed() { isCheckingPoint_.abandon(); }

}  // namespace razorbill
