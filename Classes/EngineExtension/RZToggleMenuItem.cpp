/*
 * Builds a two-state toggle from shared frames: a pair of empty boxes for off and a pair of ticked
 * boxes for on, each pair serving as the normal and pressed look. The icon and title are children
 * of the toggle itself, not of a state, so they stay in place when the state changes.
 */
#include "EngineExtension/RZToggleMenuItem.h"

#include "EngineExtension/CreateInitialised.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;
using namespace razorbill;

namespace {

// One point per resolution type, in that type's pixels: 8 (tablets), 3 and 4 (phones), 7.
CCPoint toggleLayoutPoint(const CCPoint& tablet, const CCPoint& phone, const CCPoint& type7) {
    RZResPoint* point = RZResPoint::create();
    point->setPoint(tablet, kRZResolution1536x2048);
    point->setPoint(phone, kRZResolution640x960);
    point->setPoint(phone, kRZResolution640x1136);
    point->setPoint(type7, kRZResolution768x1280);
    return point->getPoint();
}

CCSprite* box() {
    CCSprite* sprite = CCSprite::createWithSpriteFrameName("Common/button_bg.png");
    // Lets a fade applied to the box reach the tick placed on it.
    if (sprite) sprite->setCascadeOpacityEnabled(true);
    return sprite;
}

CCSprite* tickedBox() {
    CCSprite* sprite = box();
    CCSprite* tick = CCSprite::createWithSpriteFrameName("Common/check.png");
    // Without the tick frame the plain box is still returned; without the box there is nothing to
    // carry a tick and the result is null.
    if (sprite && tick) {
        tick->setAnchorPoint(ccp(0.5f, 0.5f));
        // Measured from the box's lower left corner; on types 3 and 4 the tick's centre lands at
        // (260, 29).
        tick->setPosition(toggleLayoutPoint(ccp(554, 62), ccp(260, 29), ccp(277, 31)));
        sprite->addChild(tick);
    }
    return sprite;
}

}  // namespace

RZToggleMenuItem* RZToggleMenuItem::create() {
    return createInitialised<RZToggleMenuItem>(&RZToggleMenuItem::init);
}

bool RZToggleMenuItem::init() {
    CCMenuItemSprite* off = CCMenuItemSprite::create(box(), box());
    CCMenuItemSprite* on = CCMenuItemSprite::create(tickedBox(), tickedBox());
    // The order fixes the indexes: the item given first is index 0, off, and the one added next is
    // index 1, on.
    initWithItem(off);
    addSubItem(on);
    setCascadeOpacityEnabled(true);
    return true;
}

void RZToggleMenuItem::addIconSprite(CCSprite* sprite) {
    if (!sprite) return;
    sprite->setAnchorPoint(ccp(0.5f, 0.5f));
    sprite->setPosition(toggleLayoutPoint(ccp(104, 62), ccp(52, 29), ccp(52, 31)));
    addChild(sprite, 1);
}

void RZToggleMenuItem::addTitleSprite(CCSprite* sprite) {
    if (!sprite) return;
    // Anchored at the left edge so titles of different widths start at the same x: on type 8 a
    // title 200 wide spans 168 to 368.
    sprite->setAnchorPoint(ccp(0, 0.5f));
    sprite->setPosition(toggleLayoutPoint(ccp(168, 62), ccp(76, 29), ccp(84, 31)));
    addChild(sprite, 1);
}
