/*
 * Runs a modal alert from setup to removal. Setup takes the alert's size from the panel, and the
 * dimming layer is centred by that size, so it has to precede createView. The addChild overloads
 * share one routing rule that sends content into the panel. showInNode and dismiss start the panel
 * and shadow animations side by side; with or without animation they end in showActionDone or
 * dismissActionDone, which settle the shadow's opacity and tell the delegate. DidShow and
 * DidDismiss make repeated calls do nothing.
 */
#include "EngineExtension/CCAlertBase.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/menu_nodes/CCMenu.h"

using namespace engine;

namespace {

// About 70 % black (178 of 255), the value that fades in and showActionDone both end on.
constexpr GLubyte kShadowOpacity = 178;

// Where a sliding panel starts its show and ends its dismiss: a window's height above or below
// its home, a window's width to the right of it, or just left of the alert.
CCPoint slidAwayPoint(CCAlertAnimationType type, const CCSize& panel, const CCSize& win) {
    // Home is the middle of the alert, whose size equals the panel's. A 300 high panel in a 640
    // high window has home y 150, so it goes to 790 at the top or -490 at the bottom.
    const CCPoint home = ccp(panel.width / 2, panel.height / 2);
    switch (type) {
        case kCCAlertAnimationLeft:
            return ccp(-panel.width / 2, home.y);
        case kCCAlertAnimationTop:
            return ccp(home.x, home.y + win.height);
        case kCCAlertAnimationRight:
            return ccp(home.x + win.width, home.y);
        // Serves the bottom slide; the none and scale types are dealt with by the callers before
        // they get here.
        default:
            return ccp(home.x, home.y - win.height);
    }
}

}  // namespace

bool CCAlertBase::initWithBackgroundNode(CCNodeRGBA* panel) {
    // The result is kept for the end, so the remaining setup runs even when the base init fails.
    const bool ok = CCLayerBoard::init();
    setTag(kAlertTagAlertBase);
    setBackgroundNode(panel);
    if (panel) setContentSize(panel->getContentSize());
    setTouchPriority(kAlertTouchPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    return ok;
}

bool CCAlertBase::createView() {
    CCLayerBoard::createView();
    // The alert itself claims touches at -147. Menu buttons left at -128 would be asked after it
    // and never get a tap.
    boardMenu->setTouchPriority(kAlertMenuTouchPriority);
    setShowShadowLayer(true);
    return true;
}

bool CCAlertBase::addsToAlertItself(CCNode* child) const {
    // With no panel there is nothing else to hold children, so they all go to the alert.
    return !BackgroundNode || child == BackgroundNode || child == shadowLayer ||
           dynamic_cast<CCAlertBase*>(child) != nullptr;
}

void CCAlertBase::addChild(CCNode* child) {
    if (!child) return;
    addChild(child, child->getZOrder(), child->getTag());
}

void CCAlertBase::addChild(CCNode* child, int zOrder) {
    if (!child) return;
    addChild(child, zOrder, child->getTag());
}

void CCAlertBase::addChild(CCNode* child, int zOrder, int tag) {
    if (!child) return;
    if (addsToAlertItself(child)) {
        CCLayerBoard::addChild(child, zOrder, tag);
    } else {
        BackgroundNode->addChild(child, zOrder, tag);
    }
}

void CCAlertBase::removeFromParentAndCleanup(bool cleanup) {
    // Sits here rather than in dismiss, so that removal by outside code unloads the sheets too.
    unload();
    CCLayerBoard::removeFromParentAndCleanup(cleanup);
}

bool CCAlertBase::ccTouchBegan(CCTouch*, CCEvent*) {
    // A dismissing alert no longer covers the screen: what lies under it takes the touch.
    return !DidDismiss;
}

void CCAlertBase::setShowShadowLayer(bool show) {
    // The flag is also read by the show and dismiss steps, which leave the shadow's opacity alone
    // when it is off.
    ShowShadowLayer = show;
    if (!show) {
        if (shadowLayer) shadowLayer->setVisible(false);
        return;
    }
    if (shadowLayer) {
        shadowLayer->setVisible(true);
        return;
    }
    const CCSize win = getWinSize();
    // The member is set before addChild below, because the routing recognises the shadow by
    // comparing with it; otherwise it would land inside the panel and scale with it.
    shadowLayer = CCLayerColor::create(ccc4(0, 0, 0, kShadowOpacity), win.width, win.height);
    // A layer ignores its anchor by default, which would put its corner, not its middle, at the
    // alert's centre. For a 400x300 alert in a 960x640 window the shadow is centred at (200, 150)
    // and spans x -280 to 680, the full window width.
    shadowLayer->ignoreAnchorPointForPosition(false);
    shadowLayer->setAnchorPoint(ccp(0.5f, 0.5f));
    const CCSize size = getContentSize();
    shadowLayer->setPosition(ccp(size.width / 2, size.height / 2));
    addChild(shadowLayer, -11);
}

void CCAlertBase::showInNode(CCNode* parent, bool animated) {
    // A null parent leaves DidShow unset, so a later call can still show the alert.
    if (DidShow || !parent) return;
    DidShow = true;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(ccp(0.5f, 0.5f));
    const CCSize win = getWinSize();
    // Converting the window's centre to the parent's space keeps the alert centred even when the
    // parent is moved or scaled.
    setPosition(parent->convertToNodeSpace(ccp(win.width / 2, win.height / 2)));
    parent->addChild(this, 2500);
    // On this path the delegate hears of the show before showInNode returns.
    if (!animated || AnimationType == kCCAlertAnimationNone || !BackgroundNode) {
        showActionDone();
        return;
    }
    const CCSize size = BackgroundNode->getContentSize();
    const CCPoint home = ccp(size.width / 2, size.height / 2);
    CCFiniteTimeAction* done = CCCallFunc::create(this, callfunc_selector(CCAlertBase::showActionDone));
    if (AnimationType == kCCAlertAnimationScale) {
        if (shadowLayer && ShowShadowLayer) {
            shadowLayer->setOpacity(0);
            shadowLayer->runAction(CCFadeTo::create(0.4f, kShadowOpacity));
        }
        BackgroundNode->setScale(0.01f);
        BackgroundNode->runAction(
            CCSequence::create(CCEaseBackOut::create(CCScaleTo::create(0.4f, 1.0f)), done, nullptr));
        return;
    }
    const CCPoint start = slidAwayPoint(AnimationType, size, win);
    if (shadowLayer && ShowShadowLayer) {
        shadowLayer->setOpacity(0);
        shadowLayer->runAction(CCFadeTo::create(0.45f, kShadowOpacity));
    }
    // CCPlace puts the panel at its starting point as the first step of the sequence; the slide
    // home follows.
    BackgroundNode->runAction(CCSequence::create(
        CCPlace::create(start), CCEaseExponentialOut::create(CCMoveTo::create(0.45f, home)), done, nullptr));
}

void CCAlertBase::dismiss(bool animated) {
    if (DidDismiss) return;
    // Set before the animation starts: from now on touches pass through and a second dismiss is
    // ignored.
    DidDismiss = true;
    // Buttons of a going alert do nothing more.
    if (boardMenu) boardMenu->setEnabled(false);
    if (!animated || AnimationType == kCCAlertAnimationNone || !BackgroundNode) {
        dismissActionDone();
        return;
    }
    const CCSize size = BackgroundNode->getContentSize();
    const CCSize win = getWinSize();
    CCFiniteTimeAction* done = CCCallFunc::create(this, callfunc_selector(CCAlertBase::dismissActionDone));
    if (AnimationType == kCCAlertAnimationScale) {
        // The shadow takes 0.25 s and the panel 0.3 s, so the fade is over before the removal that
        // ends the sequence.
        if (shadowLayer && ShowShadowLayer) shadowLayer->runAction(CCFadeTo::create(0.25f, 0));
        BackgroundNode->runAction(
            CCSequence::create(CCSpawn::create(CCEaseBackIn::create(CCScaleTo::create(0.3f, 0.01f)),
                                               CCFadeTo::create(0.3f, 0), nullptr),
                               done, nullptr));
        return;
    }
    if (shadowLayer && ShowShadowLayer) shadowLayer->runAction(CCFadeTo::create(0.45f, 0));
    // Sideways slides ease out, vertical ones ease in.
    CCActionInterval* slide = CCMoveTo::create(0.45f, slidAwayPoint(AnimationType, size, win));
    // The casts give both branches one pointer type, which the conditional operator needs.
    CCActionInterval* move = AnimationType == kCCAlertAnimationLeft || AnimationType == kCCAlertAnimationRight
                                 ? static_cast<CCActionInterval*>(CCEaseExponentialOut::create(slide))
                                 : static_cast<CCActionInterval*>(CCEaseExponentialIn::create(slide));
    BackgroundNode->runAction(CCSequence::create(move, done, nullptr));
}

void CCAlertBase::showActionDone() {
    if (ShowShadowLayer && shadowLayer) shadowLayer->setOpacity(kShadowOpacity);
    if (AlertDelegate) AlertDelegate->alertDidShow(this);
}

void CCAlertBase::dismissActionDone() {
    if (ShowShadowLayer && shadowLayer) shadowLayer->setOpacity(0);
    // The delegate is a plain pointer that is not retained, so it must outlive the alert or be
    // cleared. It is called while the alert is still in its parent; the removal after it may free
    // the alert, so it has to stay the last step.
    if (AlertDelegate) AlertDelegate->alertDidDismiss(this);
    removeFromParentAndCleanup(true);
}
