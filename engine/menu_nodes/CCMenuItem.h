#pragma once

#include <climits>
#include <cstdarg>

#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCArray;

// Tags the items use for their children and actions.
constexpr int kCurrentItem = static_cast<int>(0x5E1EC701);
constexpr int kZoomActionTag = static_cast<int>(0x5E1EC702);
constexpr int kNormalTag = 0x1;
constexpr int kSelectedTag = 0x2;
constexpr int kDisableTag = 0x3;

// A button of a menu: enabled and selected flags, and a member function of a listener
// (not retained) that activation calls with the item.
class CCMenuItem : public CCNodeRGBA {
public:
    CCMenuItem() = default;
    ~CCMenuItem() override;

    static CCMenuItem* create();
    static CCMenuItem* create(CCObject* listener, SEL_MenuHandler selector);
    bool initWithTarget(CCObject* listener, SEL_MenuHandler selector);

    // The item's box in its parent's space.
    CCRect rect();

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void registerScriptTapHandler(int handler);
    virtual void unregisterScriptTapHandler();
    virtual bool isEnabled();
    virtual void setEnabled(bool enabled);
    virtual bool isSelected();

    int getScriptTapHandler() const { return m_nScriptTapHandler; }
    void setTarget(CCObject* listener, SEL_MenuHandler selector);

protected:
    bool m_bSelected = false;
    bool m_bEnabled = false;
    CCObject* m_pListener = nullptr;
    SEL_MenuHandler m_pfnSelector = nullptr;
    int m_nScriptTapHandler = 0;
};

// An item around a label (any node, coloured when it supports colour) that zooms while
// pressed.
class CCMenuItemLabel : public CCMenuItem {
public:
    CCMenuItemLabel() = default;
    ~CCMenuItemLabel() override = default;

    static CCMenuItemLabel* create(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemLabel* create(CCNode* label);
    bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);

    // The label's text, when the label shows one.
    void setString(const char* label);

    virtual const ccColor3B& getDisabledColor();
    virtual void setDisabledColor(const ccColor3B& color);
    virtual CCNode* getLabel();
    // The node already in place changes nothing.
    virtual void setLabel(CCNode* label);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    ccColor3B m_tDisabledColor = {126, 126, 126};
    CCNode* m_pLabel = nullptr;
    ccColor3B m_tColorBackup = ccWHITE;
    float m_fOriginalScale = 1.0f;
};

// An item showing one of three nodes: normal, selected (pressed) and disabled.
class CCMenuItemSprite : public CCMenuItem {
public:
    CCMenuItemSprite() = default;
    ~CCMenuItemSprite() override = default;

    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite,
                                    CCNode* disabledSprite = nullptr);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                    SEL_MenuHandler selector);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                    CCObject* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                              CCObject* target, SEL_MenuHandler selector);

    virtual CCNode* getNormalImage();
    virtual void setNormalImage(CCNode* image);
    virtual CCNode* getSelectedImage();
    // Refused when the node is the normal image; the node already in the role changes nothing.
    virtual void setSelectedImage(CCNode* image);
    virtual CCNode* getDisabledImage();
    virtual void setDisabledImage(CCNode* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    virtual void updateImagesVisibility();

    CCNode* m_pNormalImage = nullptr;
    CCNode* m_pSelectedImage = nullptr;
    CCNode* m_pDisabledImage = nullptr;
};

// An item that shows one of its sub-items and moves on to the next on each activation.
class CCMenuItemToggle : public CCMenuItem {
public:
    CCMenuItemToggle() = default;
    ~CCMenuItemToggle() override;

    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* menuItems);
    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item,
                                              ...) __attribute__((sentinel));
    static CCMenuItemToggle* create();
    static CCMenuItemToggle* create(CCMenuItem* item);

    using CCMenuItem::initWithTarget;
    bool initWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item, va_list args);
    bool initWithItem(CCMenuItem* item);

    void addSubItem(CCMenuItem* item);
    // The sub-item on show, or null when there is none.
    CCMenuItem* selectedItem();

    virtual unsigned int getSelectedIndex();
    // Ignored when out of range.
    virtual void setSelectedIndex(unsigned int index);
    virtual CCArray* getSubItems();
    virtual void setSubItems(CCArray* subItems);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    unsigned int m_uSelectedIndex = 0;
    CCArray* m_pSubItems = nullptr;
};

}  // namespace engine
