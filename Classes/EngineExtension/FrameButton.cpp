/*
 * Turns sprite frames from the shared frame cache into menu items. Both builders make two sprites,
 * give up if either is missing, and hand the pair to one helper that centres the item's anchor.
 */
#include "EngineExtension/FrameButton.h"

#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;

namespace FrameButton {

namespace {

// Tinting multiplies each colour channel by 128/255, so a channel of 200 shows as about 100.
const ccColor3B kPressedTint = {128, 128, 128};

CCMenuItemSprite* centred(CCSprite* normal, CCSprite* pressed, CCObject* target, SEL_MenuHandler selector) {
    CCMenuItemSprite* item = CCMenuItemSprite::create(normal, pressed, target, selector);
    if (item) item->setAnchorPoint(ccp(0.5f, 0.5f));
    return item;
}

}  // namespace

CCMenuItemSprite* create(const char* normalFrame, const char* pressedFrame, CCObject* target,
                         SEL_MenuHandler selector) {
    CCSprite* normal = CCSprite::createWithSpriteFrameName(normalFrame);
    CCSprite* pressed = CCSprite::createWithSpriteFrameName(pressedFrame);
    if (!normal || !pressed) return nullptr;
    return centred(normal, pressed, target, selector);
}

CCMenuItemSprite* createTinted(const char* frame, CCObject* target, SEL_MenuHandler selector) {
    CCSprite* normal = CCSprite::createWithSpriteFrameName(frame);
    // A second sprite is needed because a node has one parent and the item takes both as children;
    // it also keeps the tint off the normal look.
    CCSprite* pressed = CCSprite::createWithSpriteFrameName(frame);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kPressedTint);
    return centred(normal, pressed, target, selector);
}

}  // namespace FrameButton
