#pragma once
// The application controller's record of the AdMob banner view, the current interstitial
// and the banner's state. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "engine/cocoa/CCGeometry.h"
#include "platform/AdNetwork.h"

namespace razorbill {

class AdModel {
public:
    // The controller's model, or null while none exists.
    static AdModel* current();

    // bannerUnitId names the AdMob unit of the banner when it is made.
    explicit AdModel(std::function<std::string()> bannerUnitId);
    ~AdModel();
    AdModel(const AdModel&) = delete;
    AdModel& operator=(const AdModel&) = delete;

    // Made on first read: 320 x 50 points on a phone, the portrait smart-banner size on a
    // tablet, just above the top edge, with the banner unit named then.
    AdBannerView* adBannerView();
    bool hasAdBannerView() const { return static_cast<bool>(adBannerView_); }

    AdInterstitial* adInterstitial() const { return adInterstitial_.get(); }
    std::shared_ptr<AdInterstitial> adInterstitialRef() const { return adInterstitial_; }
    void setAdInterstitial(std::shared_ptr<AdInterstitial> ad) { adInterstitial_ = std::move(ad); }

    bool adBannerShouldRequst = true;
    float adBannerAnimationDuration = 0.5f;
    bool adBannerDidDisplay = false;
    bool adBannerDidDismiss = true;
    bool adBannerDidFill = false;
    engine::CCPoint adBannerPosition;
    engine::CCPoint adBannerOriginPosition;
    bool adInterstitialShowAfterLoad = false;

private:
    std::function<std::string()> bannerUnitId_;
    std::shared_ptr<AdBannerView> adBannerView_;
    std::shared_ptr<AdInterstitial> adInterstitial_;
};

}  // namespace razorbill
