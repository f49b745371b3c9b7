/*
 * Draws the advertisements over each frame from a hook on the view's presents, which also drives
 * the ad network's clock. The clock moves before the overlay is asked for, so an answer or slide
 * of this frame already shows in it. The panels, the touch shield and the hook's number live in
 * one shared state that install fills and uninstall empties. The shield is registered for touches
 * only while an interstitial is up.
 */
#include "platform/AdOverlay.h"

#include <climits>

#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/CCDirector.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "platform/AdNetwork.h"
#include "platform/PresentedScreens.h"
#include "platform/ScreenPoints.h"

using namespace engine;

namespace razorbill {

namespace {

const ccColor4B kBannerColor = {236, 196, 64, 255};
const ccColor4B kInterstitialColor = {24, 28, 48, 255};
const ccColor3B kBannerTextColor = {40, 32, 16};
const ccColor3B kInterstitialTextColor = {240, 240, 240};

// Takes every touch while an interstitial is up; lifting the finger closes it.
class InterstitialTouchShield : public CCObject, public CCTargetedTouchDelegate {
public:
    // Asked again for each touch because the shield stays registered until the next present after
    // a close; a touch in between is then left to the game.
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return AdNetwork::showingInterstitial() != nullptr; }
    void ccTouchEnded(CCTouch*, CCEvent*) override { AdNetwork::closeInterstitial(); }
};

struct OverlayState {
    EAGLView* view = nullptr;
    int hook = 0;
    CCLayerColor* banner = nullptr;
    CCLayerColor* interstitial = nullptr;
    InterstitialTouchShield* shield = nullptr;
    bool shieldAdded = false;
};

OverlayState& overlay() {
    static OverlayState state;
    return state;
}

// The panel joins no scene, so the retain here is what keeps it alive until uninstall releases it.
// Tag 1 is how drawPanel finds the label.
CCLayerColor* makePanel(const ccColor4B& color, const char* text, const ccColor3B& textColor) {
    CCLayerColor* panel = CCLayerColor::create(color);
    panel->retain();
    if (CCLabelTTF* label = CCLabelTTF::create(text, "DejaVu Sans", 16)) {
        label->setColor(textColor);
        label->setTag(1);
        panel->addChild(label);
    }
    return panel;
}

void drawPanel(CCLayerColor* panel, const CCRect& design, float fontSize) {
    panel->setPosition(design.origin);
    panel->setContentSize(design.size);
    if (auto* label = dynamic_cast<CCLabelTTF*>(panel->getChildByTag(1))) {
        label->setFontSize(fontSize);
        // A child's position is relative to the panel, so half the size is the centre wherever the
        // panel stands.
        label->setPosition(ccp(design.size.width / 2, design.size.height / 2));
    }
    panel->visit();
}

void onPresent() {
    OverlayState& state = overlay();
    AdNetwork::advance(CCDirector::sharedDirector()->getDeltaTime());
    const AdNetwork::Overlay what = AdNetwork::overlay();
    // One panel serves all banners: it is moved, resized and drawn anew for each frame. A strip 50
    // high gets text of size 20.
    for (const CCRect& frame : what.banners) {
        const CCRect design = ScreenPoints::toDesign(frame);
        drawPanel(state.banner, design, design.size.height * 0.4f);
    }
    if (what.interstitial) {
        const CCSize visible = CCDirector::sharedDirector()->getWinSize();
        drawPanel(state.interstitial, CCRect(0, 0, visible.width, visible.height), visible.height / 14);
    }
    CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher();
    // Acts only when the wanted state differs from the registered one, so the shield is neither
    // added twice nor removed twice. Without a dispatcher the flag stays, and the next present
    // tries again.
    if (what.interstitial != state.shieldAdded && touches) {
        if (what.interstitial) {
            // The lowest priority value is served first, and true swallows the touches it claims,
            // so the game's own targeted delegates do not get them.
            touches->addTargetedDelegate(state.shield, INT_MIN, true);
        } else {
            touches->removeDelegate(state.shield);
        }
        state.shieldAdded = what.interstitial;
    }
}

}  // namespace

void AdOverlay::install(EAGLView* view) {
    OverlayState& state = overlay();
    // A second install does nothing until uninstall has cleared the state.
    if (state.view || !view) return;
    state.view = view;
    // In the game's language, as a real advertisement would be.
    const bool chinese = RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese;
    // The language is read once here; a later change shows only after a new install.
    state.banner = makePanel(kBannerColor, chinese ? "广告" : "Advertisement", kBannerTextColor);
    state.interstitial =
        makePanel(kInterstitialColor, chinese ? "广告 - 点击关闭" : "Advertisement - tap to close",
                  kInterstitialTextColor);
    state.shield = new InterstitialTouchShield();
    state.hook = view->addPresentHook(onPresent);
    // The phone's presented screens, drawn over the advertisements.
    PresentedScreens::install(view);
    // The back key closes a full-frame advertisement, as a tap does, and a presented screen
    // takes every key, instead of the game hidden under them.
    EAGLView::setKeyFilter([](EAGLKey key) {
        // A Back key that finds no interstitial to close goes on to the presented screens, like
        // the other keys.
        if (key == EAGLKey::Back && AdNetwork::closeInterstitial()) return true;
        return PresentedScreens::takeKey(key == EAGLKey::Back);
    });
}

void AdOverlay::uninstall() {
    OverlayState& state = overlay();
    if (!state.view) return;
    // The hook goes before the panels are released, since onPresent draws with them.
    state.view->removePresentHook(state.hook);
    PresentedScreens::uninstall();
    EAGLView::setKeyFilter(nullptr);
    if (state.shieldAdded) {
        if (CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher())
            touches->removeDelegate(state.shield);
    }
    CC_SAFE_RELEASE(state.banner);
    CC_SAFE_RELEASE(state.interstitial);
    CC_SAFE_RELEASE(state.shield);
    // Clears the view too, which lets install work again.
    state = OverlayState();
}

}  // namespace razorbill
