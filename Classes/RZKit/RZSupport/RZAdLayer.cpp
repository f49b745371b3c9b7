#include "RZKit/RZSupport/RZAdLayer.h"

#include "RZKit/RZSupport/RZAdController.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/CCNotificationCenter.h"

using namespace engine;

namespace razorbill {

RZAdLayer::~RZAdLayer() = default;

bool RZAdLayer::init() {
    if (!CCLayer::init()) return false;
    inAdUI = false;
    return true;
}

void RZAdLayer::onEnter() {
    CCLayer::onEnter();
    // A screen entered while the banner is up starts in its banner layout; one that left in
    // the banner layout and comes back after the banner went puts its controls back.
    if (RZAdController::isDisplayingBannerAd()) {
        willShowAd(nullptr);
    } else if (inAdUI) {
        willDismissAd(nullptr);
    }
    CCNotificationCenter* center = CCNotificationCenter::sharedNotificationCenter();
    center->addObserver(this, callfuncO_selector(RZAdLayer::willShowAd), kNotificationWillShowBannerAd,
                        nullptr);
    center->addObserver(this, callfuncO_selector(RZAdLayer::willDismissAd), kNotificationWillDismissBannerAd,
                        nullptr);
}

void RZAdLayer::onExit() {
    CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    CCLayer::onExit();
}

void RZAdLayer::willShowAd(CCObject*) {
    CCLog("RZAdLayer::willShowAd");
    if (inAdUI) return;
    inAdUI = true;
    CCLog("RZAdLayer::willChangeToAdUI");
    willChangeToAdUI();
}

void RZAdLayer::willDismissAd(CCObject*) {
    CCLog("RZAdLayer::willDismissAd");
    if (!inAdUI) return;
    inAdUI = false;
    CCLog("RZAdLayer::willChangeToNormalUI");
    willChangeToNormalUI();
}

}  // namespace razorbill
