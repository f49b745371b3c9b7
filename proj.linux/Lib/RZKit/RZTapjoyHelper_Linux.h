#pragma once

#include "Lib/RZKit/RZOfferWallSupport.h"

namespace razorbill {

struct OfferWallBalance;

// The Tapjoy service: its offer wall and full-screen (video) ads, shown once connected, and
// the player's balance collected on connect and whenever its screens close. Nothing in the
// game creates it. Main thread.
class RZTapjoyHelper_Linux : public RZSharedAdapter<RZTapjoyHelper_Linux> {
public:
    static RZTapjoyHelper_Linux* sharedTapjoyHelper() { return shared(); }
    static void purgeSharedTapjoyHelper() { purgeShared(); }

    void connectToTapjoy();
    void initTapjoy();
    void showTapjoyPointWall();
    void showTapjoyVideoAd();
    void checkPoints();
    void spendPoints(int amount);

    // The service's answers.
    void tapjoyConnectSuccess();
    void tapjoyConnectFail();
    void fullScreenAdAnswer(bool ok);
    void offerViewClosed();
    void videoClosed();
    void pointsEarned();

    bool isConnected() const { return isConnectedTapjoy_; }
    bool isConnecting() const { return isConnectingTapjoy_.running(); }
    bool isCheckingPoints() const { return isCheckingPoints_.running(); }
    bool isSpendingPoints() const { return isSpendingPoints_.running(); }
    bool isWaitingToShowPointsWall() const { return waitingToShowPointsWall_; }
    bool isWaitingToShowVideoAd() const { return waitingToShowVideoAd_; }
    bool isGettingFullScreenAd() const { return isGettingFullScreenAd_.running(); }
    const RZWaitingScreen& waitingScreen() const { return progressHUD_; }

private:
    friend class RZSharedAdapter<RZTapjoyHelper_Linux>;
    RZTapjoyHelper_Linux() = default;
    void showWall();
    void fetchFullScreenAd();
    void wallAlert();
    void videoAlert();

    bool isConnectedTapjoy_ = false;
    RZInFlight isConnectingTapjoy_;
    RZInFlight isCheckingPoints_;
    RZInFlight isSpendingPoints_;
    bool waitingToShowPointsWall_ = false;
    bool waitingToShowVideoAd_ = false;
    RZInFlight isGettingFullScreenAd_;
    RZWaitingScreen progressHUD_;
};

}  // namespace razorbill
