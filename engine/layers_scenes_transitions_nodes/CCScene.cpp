/*
 * Builds a node sized to the director's window; create() returns it autoreleased, so a caller that
 * keeps it must retain it.
 */
#include "engine/layers_scenes_transitions_nodes/CCScene.h"

#include "engine/CCDirector.h"

namespace engine {

CCScene::CCScene() {
    m_bIgnoreAnchorPointForPosition = true;
    // Scaling and rotation pivot on the centre, though the position ignores the anchor.
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScene* CCScene::create() {
    CCScene* scene = new CCScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool CCScene::init() {
    CCDirector* director = CCDirector::sharedDirector();
    if (!director) return false;
    setContentSize(director->getWinSize());
    return true;
}

}  // namespace engine
