/*
 * Registers a factory for each of three interstitial networks and adapts two helper singletons to
 * the provider interface they share. A factory returns a pointer the caller must not delete:
 * either the running controller or a function-local static adapter that just forwards to its
 * helper.
 */
#include "AdServices.h"

#include "AppController.h"
#include "Lib/RZKit/RZLiMeiHelper_Linux.h"
#include "Lib/RZKit/RZWapsAdHelper_Linux.h"
#include "platform/InterstitialProvider.h"

using razorbill::InterstitialNetwork;
using razorbill::InterstitialProvider;
using razorbill::InterstitialProviders;

namespace {

class LiMeiInterstitials : public InterstitialProvider {
public:
    void prepareInterstitialAd() override {
        razorbill::RZLiMeiHelper_Linux::sharedLiMeiHelper()->prepareInterstitialAd();
    }
    bool showInterstitialAd() override {
        return razorbill::RZLiMeiHelper_Linux::sharedLiMeiHelper()->showInterstitialAd();
    }
};

class WapsInterstitials : public InterstitialProvider {
public:
    void prepareInterstitialAd() override {
        razorbill::RZWapsAdHelper_Linux::sharedWapsAdHelper()->prepareInterstitialAd();
    }
    bool showInterstitialAd() override {
        return razorbill::RZWapsAdHelper_Linux::sharedWapsAdHelper()->showInterstitialAd();
    }
};

}  // namespace

void createAdServices() {
    InterstitialProviders::install(InterstitialNetwork::AdMob, []() -> InterstitialProvider* {
        // Looked up when the factory runs, so registration may come before the controller exists;
        // until then the result is null.
        return AppController::sharedAppDelegate();
    });
    InterstitialProviders::install(InterstitialNetwork::LiMei, []() -> InterstitialProvider* {
        // Built on the first call and kept until the process exits, so later calls return the same
        // valid pointer.
        static LiMeiInterstitials provider;
        return &provider;
    });
    InterstitialProviders::install(InterstitialNetwork::Waps, []() -> InterstitialProvider* {
        static WapsInterstitials provider;
        return &provider;
    });
}
