#pragma once
// The AdMob ad-unit identifiers: defaults of the device family from the settings, replaced
// by the online parameter "AdmobAd" ({"BannerID": ..., "InterstitialID": ...}). The
// identifiers are never logged or journaled.

#include <string>

namespace razorbill {

class AdConfig {
public:
    // Made once, under a lock, on first use.
    static AdConfig* sharedAdConfig();
    // Drops the instance (the program as it ends; tests).
    static void purgeSharedAdConfig();

    ~AdConfig();

    // Asks the analytics service for its online parameters once per run, then reads "AdmobAd".
    void updateOnlineConfig();
    // True when an identifier changed.
    bool getOnlineAdmobID();
    // The online parameters arrived: from any thread; the work runs on the main thread.
    void didUpdateOnlineConfig();

    const std::string& admobBannerID() const { return admobBannerID_; }
    const std::string& admobInterstitialID() const { return admobInterstitialID_; }

private:
    AdConfig();

    std::string admobBannerID_;
    std::string admobInterstitialID_;
};

}  // namespace razorbill
