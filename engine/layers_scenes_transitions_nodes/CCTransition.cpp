/*
 * Runs a change of scene as a scene of its own. initWithDuration() retains the incoming scene and
 * the running one, onEnter() enters the former beside the latter, and draw() visits both. When the
 * effect ends, finish() schedules setNewScene(), which has the director replace the transition by
 * the incoming scene; onExit() and cleanup() then pass the lifecycle calls on to the two scenes.
 * The fade drives this with an action sequence on a colour layer.
 */
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/base_nodes/CCCamera.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

namespace {
void setDispatchEvents(bool on) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->setDispatchEvents(on);
    }
}

// Undoes what an effect did to a scene's transform and camera, so neither scene carries it past
// the handover.
void resetScene(CCScene* scene, bool visible) {
    scene->setVisible(visible);
    scene->setPosition(CCPoint(0, 0));
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->getCamera()->restore();
}
}  // namespace

CCTransitionScene::~CCTransitionScene() {
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene* CCTransitionScene::create(float duration, CCScene* scene) {
    CCTransitionScene* transition = new CCTransitionScene();
    if (transition->initWithDuration(duration, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool CCTransitionScene::initWithDuration(float t, CCScene* scene) {
    // A transition needs somewhere to go, and somewhere else than where it starts: not the
    // running scene, nor a scene a running transition has already entered.
    if (!scene) return false;
    CCDirector* director = CCDirector::sharedDirector();
    if (scene == director->getRunningScene() || scene->isRunning()) return false;
    if (!CCScene::init()) return false;

    m_fDuration = t;
    CC_SAFE_RELEASE(m_pInScene);
    m_pInScene = scene;
    m_pInScene->retain();

    CC_SAFE_RELEASE(m_pOutScene);
    m_pOutScene = director->getRunningScene();
    if (m_pOutScene) {
        m_pOutScene->retain();
    } else {
        // Without a running scene an empty one stands in, so the other methods need no null
        // checks. Its reference from new is the one the destructor releases, hence no retain here.
        m_pOutScene = new CCScene();
        if (!m_pOutScene->init()) {
            CC_SAFE_RELEASE_NULL(m_pInScene);
            CC_SAFE_RELEASE_NULL(m_pOutScene);
            return false;
        }
    }
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder() { m_bIsInSceneOnTop = true; }

void CCTransitionScene::draw() {
    CCScene::draw();
    // The scenes are members, not children, so they are visited by hand; the one visited last
    // covers the other.
    if (m_bIsInSceneOnTop) {
        m_pOutScene->visit();
        m_pInScene->visit();
    } else {
        m_pInScene->visit();
        m_pOutScene->visit();
    }
}

void CCTransitionScene::hideOutShowIn() {
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
}

void CCTransitionScene::finish() {
    resetScene(m_pInScene, true);
    resetScene(m_pOutScene, false);
    // finish() may run inside an action callback or onEnter(), so the scene change waits for the
    // scheduler.
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(float dt) {
    (void)dt;
    // An interval of 0 fires every frame; without this the handover would be tried again on the
    // next one.
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // Only the running transition hands over: one that became another's outgoing scene
    // leaves the scene change to that one.
    if (director->getRunningScene() != this) return;
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(m_pInScene);
    // finish() hid the outgoing scene, which must be visible again in case it is shown later.
    m_pOutScene->setVisible(true);
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    setDispatchEvents(false);
    m_bHandedOver = true;
    m_pOutScene->onExitTransitionDidStart();
    m_pInScene->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    setDispatchEvents(true);
    // The director skips both scenes around a transition, so their exit and entry calls have to
    // come from here.
    m_pOutScene->onExit();

    CCDirector* director = CCDirector::sharedDirector();
    // Also when the scene change did not come from this transition's own handover.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    // Judged by the director's next scene, so replacing the transition directly by its incoming
    // scene also counts as a handover.
    m_bHandedOver = director->getNextScene() == m_pInScene;
    if (m_bHandedOver) {
        // A handover asked for before the effect finished must not leave the scene hidden.
        m_pInScene->setVisible(true);
        m_pInScene->onEnterTransitionDidFinish();
    } else {
        // Cut short by another scene change: the incoming scene never takes over.
        m_pInScene->onExitTransitionDidStart();
        m_pInScene->onExit();
    }
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    if (m_bIsSendCleanupToScene) {
        m_pOutScene->cleanup();
        // After a handover the incoming scene runs on and must keep its actions and timers.
        // onExit() has to come before cleanup(), as it settles both flags.
        if (!m_bHandedOver) m_pInScene->cleanup();
    }
}

// CCTransitionFade ---------------------------------------------------------------------

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene, const ccColor3B& color) {
    CCTransitionFade* transition = new CCTransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene) {
    return create(duration, scene, ccBLACK);
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene, const ccColor3B& color) {
    if (!CCTransitionScene::initWithDuration(t, scene)) return false;
    m_tColor.r = color.r;
    m_tColor.g = color.g;
    m_tColor.b = color.b;
    m_tColor.a = 0;
    return true;
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene) {
    return initWithDuration(t, scene, ccBLACK);
}

void CCTransitionFade::onEnter() {
    CCTransitionScene::onEnter();

    CCLayerColor* layer = CCLayerColor::create(m_tColor);
    m_pInScene->setVisible(false);
    if (!layer) {
        // Nothing to fade with: hand over at once.
        hideOutShowIn();
        finish();
        return;
    }
    // A z order above 0 draws the layer after draw() has visited both scenes, so it covers them.
    addChild(layer, 2, kSceneFade);

    // For a duration of 2 the layer turns opaque during the first second, the scenes swap unseen
    // behind it, and it clears during the next second before finish() runs.
    layer->runAction(
        CCSequence::create(CCFadeIn::create(m_fDuration / 2),
                           CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
                           CCFadeOut::create(m_fDuration / 2),
                           CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), nullptr));
}

void CCTransitionFade::onExit() {
    CCTransitionScene::onExit();
    // A fade cut short still holds its sequence, which holds this transition.
    if (CCNode* fader = getChildByTag(kSceneFade)) fader->stopAllActions();
    removeChildByTag(kSceneFade, false);
}

}  // namespace engine
