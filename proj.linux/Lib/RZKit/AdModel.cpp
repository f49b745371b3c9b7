/*
 * Makes the banner view on the first adBannerView() call, sizing it for the device, asking the
 * callback for its unit and registering it with AdNetwork; later calls return the same view. The
 * interstitial is only held for its user. The model built last is the one current() returns until
 * it is destroyed.
 */
#include "Lib/RZKit/AdModel.h"

#include <algorithm>
#include <utility>

#include "platform/Configuration.h"
#include "platform/ScreenPoints.h"

namespace razorbill {

namespace {

AdModel* s_current = nullptr;

constexpr float kPhoneBannerWidth = 320.0f;
constexpr float kPhoneBannerHeight = 50.0f;
constexpr float kTabletSmartBannerHeight = 90.0f;

}  // namespace

AdModel* AdModel::current() { return s_current; }

AdModel::AdModel(std::function<std::string()> bannerUnitId) : bannerUnitId_(std::move(bannerUnitId)) {
    s_current = this;
}

AdModel::~AdModel() {
    // Both ads are shared and may outlive the model, so their delegates are cleared here.
    if (adBannerView_) adBannerView_->setDelegate(nullptr);
    if (adInterstitial_) adInterstitial_->setDelegate(nullptr);
    // A newer model may have taken the slot, and its entry must stay.
    if (s_current == this) s_current = nullptr;
}

AdBannerView* AdModel::adBannerView() {
    if (!adBannerView_) {
        engine::CCSize size(kPhoneBannerWidth, kPhoneBannerHeight);
        if (Configuration::shared().isTablet()) {
            // The smart banner spans the screen's width as held upright.
            const engine::CCSize window = ScreenPoints::size();
            // A 1024 x 768 window gives 768; a window without a size falls back to 768 as well.
            const float portraitWidth =
                window.width > 0 && window.height > 0 ? std::min(window.width, window.height) : 768.0f;
            size = engine::CCSize(portraitWidth, kTabletSmartBannerHeight);
        }
        adBannerView_ =
            std::make_shared<AdBannerView>(engine::CCRect(0, -size.height, size.width, size.height));
        adBannerView_->setAdUnitID(bannerUnitId_ ? bannerUnitId_() : std::string());
        AdNetwork::track(adBannerView_);
    }
    return adBannerView_.get();
}

}  // namespace razorbill
