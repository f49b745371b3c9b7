/*
 * Implements the buttons that a menu drives: a plain item, one that zooms a label, one that
 * switches between images and one that cycles through sub-items. The menu calls selected() when a
 * finger comes onto an item, unselected() when it slides off or lifts, and after a lift
 * activate(), which ends in the base version calling the listener. The subclasses take their
 * content size from the label, the normal image or the current sub-item, because that size is the
 * touch area. An init method has to run first, as items start out disabled.
 */
#include "engine/menu_nodes/CCMenuItem.h"

#include "engine/actions/CCActionInterval.h"
#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/script_support/CCScriptSupport.h"

namespace engine {

// CCMenuItem ---------------------------------------------------------------------------

CCMenuItem::~CCMenuItem() { unregisterScriptTapHandler(); }

CCMenuItem* CCMenuItem::create() { return create(nullptr, nullptr); }

CCMenuItem* CCMenuItem::create(CCObject* listener, SEL_MenuHandler selector) {
    CCMenuItem* item = new CCMenuItem();
    if (!item->initWithTarget(listener, selector)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool CCMenuItem::initWithTarget(CCObject* listener, SEL_MenuHandler selector) {
    // The middle anchor is what the menu's align methods and the toggle's centring of its sub-item
    // count on.
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pListener = listener;
    m_pfnSelector = selector;
    m_bEnabled = true;
    m_bSelected = false;
    return true;
}

CCRect CCMenuItem::rect() {
    // Steps back from the anchor to the lower-left corner: at position (100, 50), with size 40 by
    // 20 and a middle anchor, the box starts at (80, 40). The item's scale is not counted.
    return CCRect(m_obPosition.x - m_obContentSize.width * m_obAnchorPoint.x,
                  m_obPosition.y - m_obContentSize.height * m_obAnchorPoint.y, m_obContentSize.width,
                  m_obContentSize.height);
}

void CCMenuItem::activate() {
    if (!m_bEnabled) return;
    // Both halves are needed for a call; an item created without a listener can be pressed but
    // reports nothing.
    if (m_pListener && m_pfnSelector) (m_pListener->*m_pfnSelector)(this);
}

void CCMenuItem::selected() { m_bSelected = true; }
void CCMenuItem::unselected() { m_bSelected = false; }

void CCMenuItem::registerScriptTapHandler(int handler) {
    // The item holds one handler at a time, so the previous one is handed back to the script
    // engine before its number is overwritten.
    unregisterScriptTapHandler();
    m_nScriptTapHandler = handler;
}

void CCMenuItem::unregisterScriptTapHandler() {
    // Zero stands for no handler, which makes a second call harmless. The destructor also comes
    // through here, so a handler does not outlive its item. Without a script engine the number is
    // simply forgotten.
    if (!m_nScriptTapHandler) return;
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(m_nScriptTapHandler);
    }
    m_nScriptTapHandler = 0;
}

bool CCMenuItem::isEnabled() { return m_bEnabled; }
void CCMenuItem::setEnabled(bool enabled) { m_bEnabled = enabled; }
bool CCMenuItem::isSelected() { return m_bSelected; }

void CCMenuItem::setTarget(CCObject* listener, SEL_MenuHandler selector) {
    m_pListener = listener;
    m_pfnSelector = selector;
}

// CCMenuItemLabel ----------------------------------------------------------------------

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    CCMenuItemLabel* item = new CCMenuItemLabel();
    if (!item->initWithLabel(label, target, selector)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label) { return create(label, nullptr, nullptr); }

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    // This also enables the item, so the first setEnabled(false) counts as a change and replaces
    // the white backup with the label's real colour.
    initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    m_tColorBackup = ccWHITE;
    setDisabledColor(ccc3(126, 126, 126));
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setString(const char* text) {
    // The cast gives null for a missing label or a node without text, and the call then does
    // nothing. Otherwise the content size is taken again, so that the touch area follows the new
    // text.
    if (CCLabelProtocol* label = dynamic_cast<CCLabelProtocol*>(m_pLabel)) {
        label->setString(text);
        setContentSize(m_pLabel->getContentSize());
    }
}

const ccColor3B& CCMenuItemLabel::getDisabledColor() { return m_tDisabledColor; }
void CCMenuItemLabel::setDisabledColor(const ccColor3B& color) { m_tDisabledColor = color; }
CCNode* CCMenuItemLabel::getLabel() { return m_pLabel; }

void CCMenuItemLabel::setLabel(CCNode* label) {
    // Adding the node it already holds would only remove and destroy it again.
    if (label == m_pLabel) return;
    // The new label is attached before the old one goes. With its anchor at (0, 0) it fills the
    // item from the corner, matching the size copied from it. A null label only removes the old
    // one and leaves the content size as it was.
    if (label) {
        addChild(label);
        label->setAnchorPoint(CCPoint(0, 0));
        setContentSize(label->getContentSize());
    }
    if (m_pLabel) removeChild(m_pLabel, true);
    m_pLabel = label;
}

void CCMenuItemLabel::activate() {
    if (!m_bEnabled) return;
    // unselected() has just started the zoom back, so it is cut short and the listener finds the
    // item at its resting scale. Every other action running on the item stops as well.
    stopAllActions();
    setScale(m_fOriginalScale);
    CCMenuItem::activate();
}

void CCMenuItemLabel::selected() {
    if (!m_bEnabled) return;
    CCMenuItem::selected();
    if (CCAction* zoom = getActionByTag(kZoomActionTag)) {
        // Pressed again while zooming back: the resting scale stays the one recorded.
        stopAction(zoom);
    } else {
        // Recorded only when no zoom is running, since getScale() would otherwise return a value
        // in between. From a resting 1.0 the target is 1.2; recording 1.1 on a quick second press
        // would aim for 1.32 and settle at 1.1, growing the item with each such press.
        m_fOriginalScale = getScale();
    }
    CCAction* zoomAction = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
    zoomAction->setTag(kZoomActionTag);
    runAction(zoomAction);
}

void CCMenuItemLabel::unselected() {
    if (!m_bEnabled) return;
    CCMenuItem::unselected();
    // Both zooms share one tag, so the one under way is stopped before the way back starts; two at
    // once would both write the scale.
    stopActionByTag(kZoomActionTag);
    CCAction* zoomAction = CCScaleTo::create(0.1f, m_fOriginalScale);
    zoomAction->setTag(kZoomActionTag);
    runAction(zoomAction);
}

void CCMenuItemLabel::setEnabled(bool enabled) {
    // Colours are swapped only on a real change. Disabling twice would otherwise save the disabled
    // colour as the backup, and enabling could no longer bring back the original. A label without
    // colour support gets no new look, only the flag.
    if (m_bEnabled != enabled) {
        if (CCRGBAProtocol* label = dynamic_cast<CCRGBAProtocol*>(m_pLabel)) {
            if (!enabled) {
                m_tColorBackup = label->getColor();
                label->setColor(m_tDisabledColor);
            } else {
                label->setColor(m_tColorBackup);
            }
        }
    }
    // Stored last because the test above compares with the old flag.
    CCMenuItem::setEnabled(enabled);
}

// CCMenuItemSprite ---------------------------------------------------------------------

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCNode* disabledSprite) {
    return create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                           SEL_MenuHandler selector) {
    return create(normalSprite, selectedSprite, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCNode* disabledSprite, CCObject* target,
                                           SEL_MenuHandler selector) {
    CCMenuItemSprite* item = new CCMenuItemSprite();
    if (!item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                            CCNode* disabledSprite, CCObject* target,
                                            SEL_MenuHandler selector) {
    initWithTarget(target, selector);
    // The normal image goes first because the other two setters compare against it. Passing one
    // node as both normal and selected leaves the selected role empty, and selected() then keeps
    // showing the normal image.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (m_pNormalImage) setContentSize(m_pNormalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

CCNode* CCMenuItemSprite::getNormalImage() { return m_pNormalImage; }
CCNode* CCMenuItemSprite::getSelectedImage() { return m_pSelectedImage; }
CCNode* CCMenuItemSprite::getDisabledImage() { return m_pDisabledImage; }

void CCMenuItemSprite::setNormalImage(CCNode* image) {
    if (image == m_pNormalImage) return;
    if (image) {
        // The new image is attached before the old one is removed. The tag only marks the role;
        // the code here finds the images through the member pointers.
        addChild(image, 0, kNormalTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pNormalImage) removeChild(m_pNormalImage, true);
    m_pNormalImage = image;
    // Only the normal image sets the size, so the touch area stays the same while another image is
    // on show. A null image leaves the last size in place.
    if (m_pNormalImage) setContentSize(m_pNormalImage->getContentSize());
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    // The normal image cannot take a second role; the node already in this one stays put.
    if (image == m_pSelectedImage) return;
    // The normal image is already a child of this item, and hiding it in one role would hide it in
    // the other.
    if (image && image == m_pNormalImage) return;
    if (image) {
        addChild(image, 0, kSelectedTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pSelectedImage) removeChild(m_pSelectedImage, true);
    m_pSelectedImage = image;
    // An enabled item goes back to its normal image here, even in mid-press; the new selected
    // image first appears at the next selected().
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    if (image == m_pDisabledImage) return;
    if (image && image == m_pNormalImage) return;
    if (image) {
        addChild(image, 0, kDisableTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pDisabledImage) removeChild(m_pDisabledImage, true);
    m_pDisabledImage = image;
    // On a disabled item the new image shows at once; removing it with null brings the normal
    // image back.
    updateImagesVisibility();
}

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    // Without a normal image the flag still changes but the images are left alone.
    if (!m_pNormalImage) return;
    if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
    if (m_pSelectedImage) {
        m_pNormalImage->setVisible(false);
        m_pSelectedImage->setVisible(true);
    } else {
        // With no selected image the normal one stays up, so a press never leaves the item blank.
        m_pNormalImage->setVisible(true);
    }
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (!m_pNormalImage) return;
    m_pNormalImage->setVisible(true);
    if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
    if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
}

void CCMenuItemSprite::setEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    // The flag has to be stored first, because updateImagesVisibility() reads it to choose the
    // image.
    CCMenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void CCMenuItemSprite::updateImagesVisibility() {
    // Picks the image for an item at rest: the disabled image needs both a disabled item and a
    // node in that role. A disabled item without one keeps showing its normal image.
    if (!m_bEnabled && m_pDisabledImage) {
        if (m_pNormalImage) m_pNormalImage->setVisible(false);
        if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
        m_pDisabledImage->setVisible(true);
    } else {
        if (m_pNormalImage) m_pNormalImage->setVisible(true);
        if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
        if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
    }
}

// CCMenuItemToggle ---------------------------------------------------------------------

CCMenuItemToggle::~CCMenuItemToggle() { CC_SAFE_RELEASE(m_pSubItems); }

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector,
                                                     CCArray* menuItems) {
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    if (!toggle->initWithTarget(target, selector)) {
        toggle->release();
        return nullptr;
    }
    // The items are copied into an array of the toggle's own, so later changes to the caller's
    // array do not reach it; setSubItems, by contrast, shares the array it is given.
    toggle->m_pSubItems = new CCArray();
    toggle->m_pSubItems->init();
    if (menuItems) toggle->m_pSubItems->addObjectsFromArray(menuItems);
    // setSelectedIndex ignores the index already current, and the field starts at 0, so without
    // this the first sub-item would never be shown. In an empty toggle UINT_MAX stays, and
    // selectedItem() returns null for it.
    toggle->m_uSelectedIndex = UINT_MAX;
    toggle->setSelectedIndex(0);
    toggle->autorelease();
    return toggle;
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector,
                                                     CCMenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    const bool ok = toggle->initWithTarget(target, selector, item, args);
    va_end(args);
    if (!ok) {
        toggle->release();
        return nullptr;
    }
    toggle->autorelease();
    return toggle;
}

CCMenuItemToggle* CCMenuItemToggle::create() { return create(nullptr); }

CCMenuItemToggle* CCMenuItemToggle::create(CCMenuItem* item) {
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    if (!toggle->initWithItem(item)) {
        toggle->release();
        return nullptr;
    }
    toggle->autorelease();
    return toggle;
}

bool CCMenuItemToggle::initWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item,
                                      va_list args) {
    CCMenuItem::initWithTarget(target, selector);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = new CCArray();
    m_pSubItems->init();
    // The list ends at the first null, so a null first item makes an empty toggle and reads no
    // argument. The array retains what it is given.
    for (CCMenuItem* next = item; next; next = va_arg(args, CCMenuItem*)) m_pSubItems->addObject(next);
    m_uSelectedIndex = UINT_MAX;
    setSelectedIndex(0);
    return true;
}

bool CCMenuItemToggle::initWithItem(CCMenuItem* item) {
    CCMenuItem::initWithTarget(nullptr, nullptr);
    // The created array is autoreleased; setSubItems takes the reference that keeps it alive.
    setSubItems(CCArray::create());
    if (item) m_pSubItems->addObject(item);
    m_uSelectedIndex = UINT_MAX;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Appends without showing the item. The array must exist already, so one of the init methods has
// to come first.
void CCMenuItemToggle::addSubItem(CCMenuItem* item) { m_pSubItems->addObject(item); }

CCMenuItem* CCMenuItemToggle::selectedItem() {
    // The bound check covers UINT_MAX in an empty toggle as well as an index left behind by a
    // shorter array from setSubItems.
    if (!m_pSubItems || m_uSelectedIndex >= m_pSubItems->count()) return nullptr;
    return static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

unsigned int CCMenuItemToggle::getSelectedIndex() { return m_uSelectedIndex; }

void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
    // An index out of range leaves the current sub-item on show; with three sub-items, 3 is
    // ignored.
    if (index == m_uSelectedIndex || !m_pSubItems || index >= m_pSubItems->count()) return;
    m_uSelectedIndex = index;
    // Without cleanup: the item's actions and schedules survive being swapped out.
    if (CCNode* current = getChildByTag(kCurrentItem)) removeChild(current, false);

    CCMenuItem* item = static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
    // The old sub-item had to go first, as both use the same tag and getChildByTag must find a
    // single child. Sub-items off show stay alive through the array's reference.
    addChild(item, 0, kCurrentItem);
    const CCSize size = item->getContentSize();
    setContentSize(size);
    // Half the size centres the sub-item, given its middle anchor: one of 80 by 30 goes to (40,
    // 15) and fills the toggle exactly.
    item->setPosition(CCPoint(size.width / 2, size.height / 2));
}

CCArray* CCMenuItemToggle::getSubItems() { return m_pSubItems; }

void CCMenuItemToggle::setSubItems(CCArray* subItems) {
    // Retaining before releasing keeps the array alive when the same one is passed again. The
    // index and the sub-item on show do not change here; a later setSelectedIndex call has to
    // bring them in line.
    CC_SAFE_RETAIN(subItems);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = subItems;
}

void CCMenuItemToggle::activate() {
    if (m_bEnabled) {
        // An empty toggle has nothing to move on to.
        const unsigned int count = m_pSubItems ? m_pSubItems->count() : 0;
        // The step comes before the listener call, so the listener reads the new index. With three
        // sub-items 2 is followed by 0, and with one nothing changes. A toggle that was empty
        // holds UINT_MAX, which wraps to 0 when 1 is added and so shows the first item added
        // since.
        if (count > 0) setSelectedIndex((m_uSelectedIndex + 1) % count);
    }
    // Checks the enabled flag itself. It calls the toggle's own listener; those of the sub-items
    // are not called.
    CCMenuItem::activate();
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    // The press is passed on so that the sub-item shows its own effect, such as a label's zoom.
    if (CCMenuItem* item = selectedItem()) item->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    // Reaches the sub-item current at this moment, so it has to run before activate() moves on.
    if (CCMenuItem* item = selectedItem()) item->unselected();
}

void CCMenuItemToggle::setEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    if (!m_pSubItems) return;
    // Sub-items off show are changed too, so the next one swapped in already matches the toggle.
    for (CCObject* object : *m_pSubItems) static_cast<CCMenuItem*>(object)->setEnabled(enabled);
}

}  // namespace engine
