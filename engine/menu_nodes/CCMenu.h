#pragma once

#include <cstdarg>

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {

class CCArray;
class CCMenuItem;

enum tCCMenuState {
    kCCMenuStateWaiting = 0,
    kCCMenuStateTrackingTouch = 1,
};

// Priority of menus among targeted touch handlers.
constexpr int kCCMenuHandlerPriority = -128;

// A layer of menu items: claims a touch that starts on an enabled, visible item, shows the
// item under the finger as selected, and activates it when the finger lifts over it. It
// covers the window with its origin at the window's centre.
class CCMenu : public CCLayerRGBA {
public:
    CCMenu() = default;
    ~CCMenu() override;

    static CCMenu* create();
    // The items up to the first null.
    static CCMenu* create(CCMenuItem* item, ...) __attribute__((sentinel));
    static CCMenu* createWithArray(CCArray* arrayOfItems);
    static CCMenu* createWithItem(CCMenuItem* item);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list args);

    bool init() override;
    bool initWithArray(CCArray* arrayOfItems);

    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    // Removing the selected item clears it.
    using CCLayerRGBA::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onExit() override;
    void registerWithTouchDispatcher() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setEnabled(bool value) { m_bEnabled = value; }

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    // The enabled, visible item under the touch, the first in child order; or null.
    CCMenuItem* itemForTouch(CCTouch* touch);

    tCCMenuState getState() const { return m_eState; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

protected:
    bool m_bEnabled = false;
    tCCMenuState m_eState = kCCMenuStateWaiting;
    CCMenuItem* m_pSelectedItem = nullptr;  // not retained: always one of the children
};

}  // namespace engine
