/*
 * Turns one touch at a time into presses on menu items. A touch that begins on a usable item takes
 * the menu from waiting to tracking; moves then shift the selection between items, and a lift or a
 * cancel returns it to waiting, with only the lift activating anything. Creation funnels through
 * initWithArray, which has to run before touches are accepted, since m_bEnabled starts out false.
 */
#include "engine/menu_nodes/CCMenu.h"

#include "engine/CCDirector.h"
#include "engine/cocoa/CCArray.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

CCMenu::~CCMenu() = default;

CCMenu* CCMenu::create() { return createWithArray(nullptr); }

CCMenu* CCMenu::create(CCMenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

CCMenu* CCMenu::createWithItems(CCMenuItem* firstItem, va_list args) {
    CCArray* items = nullptr;
    // With no first item va_arg is never called, and items stays null, which initWithArray takes
    // as a menu without items.
    if (firstItem) {
        items = CCArray::create();
        for (CCMenuItem* item = firstItem; item; item = va_arg(args, CCMenuItem*)) items->addObject(item);
    }
    return createWithArray(items);
}

CCMenu* CCMenu::createWithItem(CCMenuItem* item) { return create(item, nullptr); }

CCMenu* CCMenu::createWithArray(CCArray* arrayOfItems) {
    CCMenu* menu = new CCMenu();
    if (menu->initWithArray(arrayOfItems)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool CCMenu::init() { return initWithArray(nullptr); }

bool CCMenu::initWithArray(CCArray* arrayOfItems) {
    if (!CCLayerRGBA::init()) return false;

    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    // Item positions are offsets from the window's centre.
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    // The position now places the menu's lower-left corner instead of its anchor: in a 480 by 320
    // window that corner goes to (240, 160), so an item at (0, 0) sits mid-window.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(size);
    setPosition(CCPoint(size.width / 2, size.height / 2));

    if (arrayOfItems) {
        int z = 0;
        for (CCObject* object : *arrayOfItems) {
            if (!object) break;
            addChild(static_cast<CCNode*>(object), z);
            ++z;
        }
    }

    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;

    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Overloads declared in a derived class hide the base's of the same name, so all three are
// repeated here.
void CCMenu::addChild(CCNode* child) { CCLayerRGBA::addChild(child); }
void CCMenu::addChild(CCNode* child, int zOrder) { CCLayerRGBA::addChild(child, zOrder); }
void CCMenu::addChild(CCNode* child, int zOrder, int tag) { CCLayerRGBA::addChild(child, zOrder, tag); }

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    // The pointer is not retained, so it is dropped before the base call can destroy the item.
    if (child && child == m_pSelectedItem) m_pSelectedItem = nullptr;
    CCLayerRGBA::removeChild(child, cleanup);
}

void CCMenu::removeAllChildrenWithCleanup(bool cleanup) {
    // The tracked item goes with the others; the touch then lifts over nothing.
    m_pSelectedItem = nullptr;
    CCLayerRGBA::removeAllChildrenWithCleanup(cleanup);
}

void CCMenu::onExit() {
    // A menu that left while still tracking would refuse new touches until an end or a cancel
    // reached it.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kCCMenuStateWaiting;
    }
    CCLayerRGBA::onExit();
}

void CCMenu::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        // The last argument asks the dispatcher to swallow claimed touches, keeping them from the
        // handlers after this one.
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
    }
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    (void)event;
    // The state test turns down a second finger while the first is being tracked.
    if (m_eState != kCCMenuStateWaiting || !m_bVisible || !m_bEnabled) return false;
    // itemForTouch checks only the item's own visibility, so hidden ancestors are ruled out here.
    for (CCNode* ancestor = m_pParent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }

    m_pSelectedItem = itemForTouch(touch);
    if (!m_pSelectedItem) return false;
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    return true;
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
    if (m_eState != kCCMenuStateTrackingTouch) return;
    if (CCMenuItem* item = m_pSelectedItem) {
        // The listener may take the item or the whole menu away.
        retain();
        item->retain();
        // Unselecting comes before activating: a toggle passes unselected() to the sub-item on
        // show, and activate() swaps that sub-item for the next, which would leave the old one
        // selected. The state is still tracking while the listener runs, so ccTouchBegan refuses
        // touches until it returns.
        item->unselected();
        item->activate();
        item->release();
        release();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
    if (m_eState != kCCMenuStateTrackingTouch) return;
    if (m_pSelectedItem) m_pSelectedItem->unselected();
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    (void)event;
    if (m_eState != kCCMenuStateTrackingTouch) return;
    // Null when the finger is off the items: the old one is unselected, and lifting there
    // activates nothing.
    CCMenuItem* item = itemForTouch(touch);
    if (item == m_pSelectedItem) return;
    if (m_pSelectedItem) m_pSelectedItem->unselected();
    m_pSelectedItem = item;
    if (m_pSelectedItem) m_pSelectedItem->selected();
}

void CCMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    if (!m_pChildren) return;
    // Starting at -padding cancels the gap added after the last child. Heights 40 and 20 with
    // padding 5 total 65, so y starts at 32.5, the centres land at 12.5 and -22.5, and the column
    // spans 32.5 to -32.5. Positions are centres, which suits the middle anchor that items get in
    // initWithTarget.
    float height = -padding;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (child) height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.0f;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (!child) continue;
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(CCPoint(0, y - childHeight / 2.0f));
        y -= childHeight + padding;
    }
}

void CCMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    if (!m_pChildren) return;
    // Widths 100 and 60 with padding 10 total 170: x starts at -85 and the centres land at -35 and
    // 55.
    float width = -padding;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (child) width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2.0f;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (!child) continue;
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(CCPoint(x + childWidth / 2.0f, 0));
        x += childWidth + padding;
    }
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
    const CCPoint location = touch->getLocation();
    if (!m_pChildren) return nullptr;
    for (CCObject* object : *m_pChildren) {
        if (!object) break;
        CCMenuItem* item = dynamic_cast<CCMenuItem*>(object);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The touch is taken into the item's own space, where its box starts at (0, 0); rect() is
        // in the parent's space, so only its size is kept. The conversion also undoes the item's
        // scale, so the unscaled size fits a zoomed item too.
        const CCPoint local = item->convertToNodeSpace(location);
        CCRect r = item->rect();
        r.origin = CCPointZero;
        if (r.containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace engine
