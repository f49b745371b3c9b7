#pragma once

#include <functional>
#include <memory>

#include "Lib/RZKit/RZOfferWallSupport.h"
#include "platform/ViewModel.h"

namespace razorbill {

// The LiMei service: an interstitial provider of the advertising bridge, and a point wall
// whose balance is read and spent whenever the application becomes active. A view
// controller of the platform (the wall is presented in it). Main thread.
class RZLiMeiHelper_Linux : public ViewController, public RZSharedAdapter<RZLiMeiHelper_Linux> {
public:
    static RZLiMeiHelper_Linux* sharedLiMeiHelper() { return shared(); }
    static void purgeSharedLiMeiHelper() { purgeShared(); }
    // Shows the wall over the game. The application controller sets it while it lives (it
    // presents on its root view controller); without one the wall is not shown.
    static void setPresenter(std::function<void(std::shared_ptr<ViewController>)> presenter);

    void prepareInterstitialAd();
    bool showInterstitialAd();
    void checkPoints();
    void spendPoints(int amount);
    void initLiMei();
    void showPointWall();
    void applicationDidBecomeActive();

    // The service's answers.
    void didReceiveAd(const std::string& kind);
    void didFailToReceiveAd(const std::string& kind);
    void didReceiveBalance(int amount);
    void didSpendPoints(bool ok, int amount);
    void didDismissScreen(const std::string& kind);

    bool prefersStatusBarHidden() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    unsigned supportedInterfaceOrientations() const override { return 30; }
    // Off screen, a memory warning drops the view and both service views; so does unloading.
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;

    int getSpendingPoint() const { return spendingPoint_; }
    bool isLoadingInterstitial() const { return isLoadingInterstitial_.running(); }
    bool isCheckingPoints() const { return isCheckingPoints_.running(); }
    bool isSpendingPoints() const { return isSpendingPoints_.running(); }
    bool hasInterstitialView() const { return interstitialView_; }
    bool hasPointWallView() const { return pointWallView_; }
    const RZWaitingScreen& waitingScreen() const { return progressHUD_; }

    ~RZLiMeiHelper_Linux() override;

private:
    friend class RZSharedAdapter<RZLiMeiHelper_Linux>;
    RZLiMeiHelper_Linux();
    void loadInterstitial();

    // The amount of the spend in flight: its answer reports this amount, whatever answers
    // came meanwhile.
    int spendingPoint_ = 0;
    RZInFlight isLoadingInterstitial_;
    RZInFlight isCheckingPoints_;
    RZInFlight isSpendingPoints_;
    bool interstitialView_ = false;
    bool pointWallView_ = false;
    RZWaitingScreen progressHUD_;
};

}  // namespace razorbill
