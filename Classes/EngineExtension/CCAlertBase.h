#pragma once

#include "EngineExtension/CCLayerBoard.h"

namespace engine {
class CCLayerColor;
}

// Tag of every open alert; the back key looks for it.
constexpr int kAlertTagAlertBase = 256;
// Alerts claim touches before menus (-128); their own buttons come first of all.
constexpr int kAlertTouchPriority = -147;
constexpr int kAlertMenuTouchPriority = -148;

enum CCAlertAnimationType {
    kCCAlertAnimationNone = 0,
    kCCAlertAnimationScale = 1,
    kCCAlertAnimationLeft = 2,
    kCCAlertAnimationTop = 3,
    kCCAlertAnimationRight = 4,
    kCCAlertAnimationBottom = 5,
};

class CCAlertBase;

class CCAlertBaseDelegate {
public:
    virtual ~CCAlertBaseDelegate() = default;
    virtual void alertDidShow(CCAlertBase* alert) = 0;
    virtual void alertDidDismiss(CCAlertBase* alert) = 0;
};

// A modal panel centred on the window over a dimming layer. It swallows every touch while it
// is up, so only its own buttons react; it shows and dismisses itself once each, with an
// animation, and removes itself (unloading its sheets) after the dismiss.
//
// Construction contract of a subclass: create makes it with its panel image and calls
// initWithBackgroundNode, which calls CCAlertBase::initWithBackgroundNode, load() and
// createView().
class CCAlertBase : public CCLayerBoard {
public:
    CCAlertBase() = default;
    ~CCAlertBase() override = default;

    // The panel, the dimming layer and other alerts go to the alert itself; everything else
    // into the panel, so it moves and scales with it.
    void addChild(engine::CCNode* child) override;
    void addChild(engine::CCNode* child, int zOrder) override;
    void addChild(engine::CCNode* child, int zOrder, int tag) override;
    // Unloads the alert's sprite sheets first.
    void removeFromParentAndCleanup(bool cleanup) override;
    // Every touch while the alert is up; none once it is going.
    bool ccTouchBegan(engine::CCTouch* touch, engine::CCEvent* event) override;
    bool createView() override;

    virtual void showActionDone();
    virtual void dismissActionDone();
    virtual CCAlertAnimationType getAnimationType() const { return AnimationType; }
    virtual void setAnimationType(CCAlertAnimationType type) { AnimationType = type; }
    virtual bool isShowShadowLayer() const { return ShowShadowLayer; }
    virtual void setShowShadowLayer(bool show);
    virtual void markShowShadowLayer() { ShowShadowLayer = true; }
    virtual void clearShowShadowLayer() { ShowShadowLayer = false; }
    virtual CCAlertBaseDelegate* getAlertDelegate() const { return AlertDelegate; }
    virtual void setAlertDelegate(CCAlertBaseDelegate* delegate) { AlertDelegate = delegate; }
    virtual bool isDidShow() const { return DidShow; }
    virtual void setDidShow(bool value) { DidShow = value; }
    virtual void markDidShow() { DidShow = true; }
    virtual void clearDidShow() { DidShow = false; }
    virtual bool isDidDismiss() const { return DidDismiss; }
    virtual void setDidDismiss(bool value) { DidDismiss = value; }
    virtual void markDidDismiss() { DidDismiss = true; }
    virtual void clearDidDismiss() { DidDismiss = false; }
    virtual bool initWithBackgroundNode(engine::CCNodeRGBA* panel);
    virtual void dismiss(bool animated);
    virtual void showInNode(engine::CCNode* parent, bool animated);

    engine::CCLayerColor* getShadowLayer() const { return shadowLayer; }

protected:
    engine::CCLayerColor* shadowLayer = nullptr;
    CCAlertAnimationType AnimationType = kCCAlertAnimationNone;
    bool ShowShadowLayer = false;
    CCAlertBaseDelegate* AlertDelegate = nullptr;
    bool DidShow = false;
    bool DidDismiss = false;

private:
    bool addsToAlertItself(engine::CCNode* child) const;
};
