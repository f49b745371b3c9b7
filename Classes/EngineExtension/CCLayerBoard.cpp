/*
 * Keeps the background node by its own retain as well as by the child list, guards view building
 * with a flag, and passes sound, sheet and scene requests on to shared engine objects. Sheet keys
 * become file names here. Null keys and null scenes are ignored, while a null background just
 * removes the old one.
 */
#include "EngineExtension/CCLayerBoard.h"

#include <string>

#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"

using namespace engine;

CCLayerBoard::~CCLayerBoard() { CC_SAFE_RELEASE(BackgroundNode); }

bool CCLayerBoard::init() { return RZAdLayer::init(); }

void CCLayerBoard::onEnter() { RZAdLayer::onEnter(); }

void CCLayerBoard::onExit() { RZAdLayer::onExit(); }

void CCLayerBoard::setBackgroundNode(CCNodeRGBA* node) {
    if (node == BackgroundNode) return;
    // Retained before the old node is let go, so the new one survives even when the old node held
    // the last other reference to it.
    CC_SAFE_RETAIN(node);
    if (BackgroundNode) {
        BackgroundNode->removeFromParentAndCleanup(true);
        BackgroundNode->release();
    }
    BackgroundNode = node;
    if (!node) return;
    node->ignoreAnchorPointForPosition(false);
    node->setAnchorPoint(ccp(0.5f, 0.5f));
    const CCSize size = node->getContentSize();
    // With a centred anchor, half the size as position puts the lower left corner on the layer's
    // origin: an unscaled 640x960 node goes to (320, 480) and covers 0 to 640 by 0 to 960.
    node->setPosition(ccp(size.width / 2, size.height / 2));
    addChild(node, -10);
    // Fading the background fades what it carries.
    node->setCascadeOpacityEnabled(true);
}

CCSize CCLayerBoard::getWinSize() { return CCDirector::sharedDirector()->getWinSize(); }

bool CCLayerBoard::createView() {
    // A repeated call must not add a second menu. The answer is true here too, so a subclass that
    // has to know whether its view exists reads getViewBuilded before calling this.
    if (ViewBuilded) return true;
    ViewBuilded = true;
    boardMenu = CCMenu::create();
    boardMenu->setAnchorPoint(ccp(0, 0));
    // At the origin, button positions inside the menu equal layer coordinates.
    boardMenu->setPosition(ccp(0, 0));
    addChild(boardMenu, 10);
    return true;
}

void CCLayerBoard::loadTextureForKey(const char* key) {
    if (!key) return;
    const std::string plist = std::string(key) + ".plist";
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str());
}

void CCLayerBoard::unloadTextureForKey(const char* key) {
    if (!key) return;
    const std::string plist = std::string(key) + ".plist";
    const std::string texture = std::string(key) + ".pvr.ccz";
    // The two caches hold their own references, so dropping the frames alone would leave the
    // texture in the texture cache.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(plist.c_str());
    CCTextureCache::sharedTextureCache()->removeTextureForKey(texture.c_str());
}

void CCLayerBoard::playBackground(SoundBackground background) {
    GameSound::sharedGameSound()->playBackground(background);
}

void CCLayerBoard::stopBackground() { GameSound::sharedGameSound()->stopBackground(); }

unsigned int CCLayerBoard::playEffect(SoundEffect effect, bool loop) {
    return GameSound::sharedGameSound()->playEffect(effect, loop);
}

void CCLayerBoard::replaseScene(CCScene* scene) {
    if (!scene) return;
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::create(0.5f, scene));
}
