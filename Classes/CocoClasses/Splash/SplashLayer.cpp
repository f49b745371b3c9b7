/*
 * Bridges the gap between launch and main menu: a still picture is put up first, and the blocking
 * start-up work runs behind it. init only builds the picture; the work waits until the scene has
 * fully entered and a one-shot timer fires. loadAndEnterGame then runs its steps in sequence on
 * the main thread and ends by replacing this scene, so it is meant to run once.
 */
#include "CocoClasses/Splash/SplashLayer.h"

#include <string>

#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "EngineExtension/CreateInitialised.h"
#include "GameSound/GameSound.h"
#include "Model/DataSource.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZGameCenter.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "RZKit/RZSupport/RZUmengHelper.h"
#include "RZKit/RZThirdPartyLib.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTextureCache.h"

using namespace engine;
using namespace razorbill;

CCScene* SplashLayer::scene() {
    CCScene* scene = CCScene::create();
    // If the layer can't be made, the caller still gets a scene, only an empty one.
    if (SplashLayer* layer = SplashLayer::create()) scene->addChild(layer);
    return scene;
}

SplashLayer* SplashLayer::create() { return createInitialised<SplashLayer>(&SplashLayer::init); }

CCString* SplashLayer::getSplashTextureFile() {
    RZResolutionHelper* helper = RZResolutionHelper::sharedResolutionHelper();
    // Stays the answer for a phone whose resolution type matches neither case below.
    const char* file = "Default.png";
    // The iPad test comes first, so the resolution type is not consulted there. A content scale of
    // 2 picks the @2x picture, a scale of exactly 1 the plain one.
    if (RZGameCommon::isRunOniPad()) {
        file = helper->getFitContentScale() > 1.0f ? "Default-Landscape@2x~ipad.png"
                                                   : "Default-Landscape~ipad.png";
    } else if (helper->getResolutionType() == kRZResolution640x1136) {
        file = "Default-568h@2x.png";
    } else if (helper->getResolutionType() == kRZResolution640x960) {
        file = "Default@2x.png";
    }
    return CCString::create(std::string(file));
}

bool SplashLayer::init() {
    if (!CCLayer::init()) return false;
    CCString* file = getSplashTextureFile();
    if (file) {
        // A missing picture is tolerated: the layer stays blank, init still succeeds and start-up
        // goes ahead.
        if (CCSprite* sprite = CCSprite::create(file->getCString())) {
            const CCSize win = CCDirector::sharedDirector()->getWinSize();
            // The sprite turns about its anchor, so a centred anchor at the window's centre keeps
            // it in place when rotated: a 640x1136 picture then covers a 1136x640 window.
            sprite->setAnchorPoint(ccp(0.5f, 0.5f));
            sprite->setPosition(ccp(win.width / 2, win.height / 2));
            // Phone launch images are portrait; the game is landscape.
            if (!RZGameCommon::isRunOniPad()) sprite->setRotation(90.0f);
            addChild(sprite);
        }
        // The sprite keeps the texture; it goes with the splash scene.
        CCTextureCache::sharedTextureCache()->removeTextureForKey(file->getCString());
    }
    return true;
}

void SplashLayer::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    // loadAndEnterGame holds up the main thread until it returns; the delay gives the picture time
    // to be drawn before that.
    scheduleOnce(schedule_selector(SplashLayer::loadAndEnterGame), 0.1f);
}

void SplashLayer::loadAndEnterGame(float) {
    CCString* name = RZGameCommon::getAppName();
    CCString* version = RZGameCommon::getAppVersion();
    // Either string may be null; an empty one is printed instead, since %s must not receive a null
    // pointer.
    CCLog("**************************%s %s***************************", name ? name->getCString() : "",
          version ? version->getCString() : "");
    // The result is unused; the call ensures that the shared instance exists before the menu scene
    // is built.
    DataSource::sharedDataSource();
    RZUmengHelper::updateOnlineConfig();
    RZThirdPartyLib::initBannerAd();
    RZThirdPartyLib::initInstersitialAd();
    RZThirdPartyLib::initRZAdKit();
    RZThirdPartyLib::initRZShareKit();
    RZGameCommon::checkUpdate();
    RZAdController::showInHouseAd();
    RZGameCenter::authenticateLocalUser();
    GameSound* sound = GameSound::sharedGameSound();
    // Loaded while the picture is still up, so that the first use of these sounds need not wait
    // for their files.
    sound->preloadBackground(kSoundBackgroundLobby);
    sound->preloadEffect(kSoundEffectButtonTap);
    sound->preloadEffect(kSoundEffectJump);
    sound->preloadEffect(kSoundEffectBreakRecord);
    // The menu scene is constructed here, as an argument, and therefore after all the steps above.
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::create(0.5f, MainMenuLayer::scene()));
}
