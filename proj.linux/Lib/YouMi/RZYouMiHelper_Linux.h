#pragma once

#include <vector>

#include "Lib/RZKit/RZOfferWallSupport.h"

namespace razorbill {

struct OfferWallPointRecord;

// The YouMi offer wall and interstitial: starts the service, shows its own wall or its
// interstitial, and hands the points the service reports to the points handler as units.
// Nothing in the game creates it. Main thread.
class RZYouMiHelper_Linux : public RZSharedAdapter<RZYouMiHelper_Linux> {
public:
    static RZYouMiHelper_Linux* sharedYouMiHelper() { return shared(); }
    static void purgeSharedYouMiHelper() { purgeShared(); }
    ~RZYouMiHelper_Linux();

    // Starts the service with the application's YouMi id and secret (settings) and asks it
    // to check for points.
    void setUpWall();
    void showWall();
    bool showInterstitialAd();
    // The service's points: one unit per record; the handler hears of them once.
    void youMiPointsGot(const std::vector<OfferWallPointRecord>& records);

private:
    friend class RZSharedAdapter<RZYouMiHelper_Linux>;
    RZYouMiHelper_Linux();
};

}  // namespace razorbill
