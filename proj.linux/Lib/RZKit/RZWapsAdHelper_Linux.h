#pragma once

#include "Lib/RZKit/RZOfferWallSupport.h"

namespace razorbill {

struct OfferWallBalance;

// The Waps offer wall: connects on demand with the application's Waps id, collects the
// player's balance (whenever the application becomes active, the wall closes, and after the
// first connect), spends all of it and reports it as points; also an interstitial provider
// of the advertising bridge. Main thread.
class RZWapsAdHelper_Linux : public RZSharedAdapter<RZWapsAdHelper_Linux> {
public:
    static RZWapsAdHelper_Linux* sharedWapsAdHelper() { return shared(); }
    static void purgeSharedWapsAdHelper() { purgeShared(); }
    ~RZWapsAdHelper_Linux();
    // The offer wall exists from system version 5 on.
    static bool isWapsWallSupport();

    void initWapsAd();
    void checkPoint();
    void prepareInterstitialAd();
    bool showInterstitialAd();
    void showWapsWall();

    // The network's and the application's notifications.
    void applicationDidBecomeActive();
    void onOfferClosed();
    void onConnectSuccess();
    void onConnectFailed();
    void getUpdatedPoints(const OfferWallBalance& balance);
    void getUpdatedPointsFailed();
    void onSpendPointsSuccess(int amount);
    void onSpendPointsFailed();

    bool isConnecting() const { return isConnectingWaps_; }
    bool isConnected() const { return isConnectedWaps_; }
    bool isWaitingShowWall() const { return isWaitingShowWall_; }
    bool isCheckingPoint() const { return isCheckingPoint_.running(); }
    bool isWaitingCheckPoint() const { return isWaitingCheckPoint_; }
    bool isWaitingPrepareInterstitial() const { return isWaitingPrepareInterstitial_; }
    const RZWaitingScreen& waitingScreen() const { return progressHUD_; }

private:
    friend class RZSharedAdapter<RZWapsAdHelper_Linux>;
    RZWapsAdHelper_Linux();

    bool isConnectingWaps_ = false;
    bool isConnectedWaps_ = false;
    bool isWaitingShowWall_ = false;
    RZInFlight isCheckingPoint_;  // from the query through the spend
    bool isWaitingCheckPoint_ = true;
    bool isWaitingPrepareInterstitial_ = false;
    RZInFlight connect_;
    RZWaitingScreen progressHUD_;
};

}  // namespace razorbill
