/*
 * Runs the title screen: init() loads the sheets and then builds the view, with logo and buttons
 * hidden. Once the scene transition has finished, onEnterTransitionDidFinish() starts the music
 * and the banner, animates the hidden items in and counts the entry, which may bring up the rating
 * prompt or a full-screen advertisement. The button handlers play the tap sound and then leave for
 * the play scene, open a panel or call a platform service. The entry counters live in the AppInfo
 * and GameUser objects of DataSource, so they outlast this layer.
 */
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"

#include <climits>

#include "CocoClasses/GameLayer/GameLayer.h"
#include "CocoClasses/MainMenuLayer/FeatureAlert.h"
#include "CocoClasses/MainMenuLayer/RateAlert.h"
#include "CocoClasses/MainMenuLayer/SettingsAlert.h"
#include "EngineExtension/CCAlertBase.h"
#include "EngineExtension/CreateInitialised.h"
#include "EngineExtension/FrameButton.h"
#include "EngineExtension/SceneCapture.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "Model/GameData.h"
#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZGameCenter.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/cocoa/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;
using namespace razorbill;

namespace {

// A point per resolution type, in that type's pixels: 8, 3, 4 and 7.
CCPoint menuPoint(const CCPoint& type8, const CCPoint& type3, const CCPoint& type4, const CCPoint& type7) {
    // The arguments come in the order 8, 3, 4, 7, the same order as the fields of the button table
    // below; swapping two of them compiles without complaint and misplaces the item.
    RZResPoint* point = RZResPoint::create();
    point->setPoint(type8, kRZResolution1536x2048);
    point->setPoint(type3, kRZResolution640x960);
    point->setPoint(type4, kRZResolution640x1136);
    point->setPoint(type7, kRZResolution768x1280);
    return point->getPoint();
}

}  // namespace

CCScene* MainMenuLayer::scene() {
    CCScene* scene = CCScene::create();
    // If the layer cannot be created, the scene is still returned, but empty.
    if (MainMenuLayer* layer = MainMenuLayer::create()) scene->addChild(layer);
    return scene;
}

MainMenuLayer* MainMenuLayer::create() { return createInitialised<MainMenuLayer>(&MainMenuLayer::init); }

CCScene* MainMenuLayer::playScene() { return GameLayer::scene(); }

bool MainMenuLayer::init() {
    if (!CCLayerBoard::init()) return false;
    // Sheets before view: createView() looks sprites up by frame name, which needs the frames in
    // the cache.
    load();
    return createView();
}

void MainMenuLayer::onEnter() { CCLayerBoard::onEnter(); }

void MainMenuLayer::onExit() { CCLayerBoard::onExit(); }

void MainMenuLayer::load() {
    CCLayerBoard::load();
    loadTextureForKey("MainMenuLayer/MainMenuLayerBg");
    loadTextureForKey("MainMenuLayer/MainMenuLayer");
}

// Mirror image of load(): the menu's own textures go first, the base class's last.
// playMenuItemAction() calls it when leaving.
void MainMenuLayer::unload() {
    unloadTextureForKey("MainMenuLayer/MainMenuLayerBg");
    unloadTextureForKey("MainMenuLayer/MainMenuLayer");
    CCLayerBoard::unload();
}

bool MainMenuLayer::createView() {
    if (!CCLayerBoard::createView()) return false;
    // Needed for keyBackClicked() to be called.
    setKeypadEnabled(true);
    setBackgroundNode(CCSprite::create("MainMenuLayer/MainMenuLayerBg.pvr.ccz"));

    logoSprite = CCSprite::createWithSpriteFrameName("MainMenuLayer/logo.png");
    if (logoSprite) {
        logoSprite->setAnchorPoint(ccp(0.5f, 0.5f));
        logoSprite->setPosition(menuPoint(ccp(650, 1220), ccp(287, 502), ccp(300, 502), ccp(340, 610)));
        // Stays hidden in its final position until the entry animation, which reads that position
        // to work out the drop.
        logoSprite->setVisible(false);
        addChild(logoSprite);
    }

    struct Button {
        CCMenuItemSprite** field;
        const char* frame;
        SEL_MenuHandler action;
        CCPoint type8, type3, type4, type7;
    };
    // Each row carries the address of the member that receives the button, so one loop can create,
    // store and place all four.
    const Button buttons[] = {
        {&playMenuItem, "MainMenuLayer/button_play.png", menu_selector(MainMenuLayer::playMenuItemAction),
         ccp(298, 347), ccp(150, 160), ccp(194, 160), ccp(150, 140)},
        {&settingsMenuItem, "MainMenuLayer/button_settings.png",
         menu_selector(MainMenuLayer::settingsMenuItemAction), ccp(1903, 126), ccp(888, 59), ccp(1064, 59),
         ccp(1194, 125)},
        {&rateMenuItem, "MainMenuLayer/button_rate.png", menu_selector(MainMenuLayer::rateMenuItemAction),
         ccp(1903, 346), ccp(888, 163), ccp(1064, 163), ccp(1194, 245)},
        {&rankingsMenuItem, "MainMenuLayer/button_rankings.png",
         menu_selector(MainMenuLayer::rankingsMenuItemAction), ccp(1903, 566), ccp(888, 267), ccp(1064, 267),
         ccp(1194, 365)},
    };
    for (const Button& button : buttons) {
        CCMenuItemSprite* item = FrameButton::createTinted(button.frame, this, button.action);
        *button.field = item;
        // The member is set even when creation fails. It is then null, and the entry animation
        // skips that button.
        if (!item) continue;
        item->setPosition(menuPoint(button.type8, button.type3, button.type4, button.type7));
        // Invisible and at scale zero, the starting state that the entry animation expects: it
        // shows the item and then grows it.
        item->setVisible(false);
        item->setScale(0.0f);
        boardMenu->addChild(item);
    }
    return true;
}

// Waits, shows the item, grows it past its size to 1.1 in 0.4 s and settles at 1.0 in 0.1 s. A
// delay of 0.6 therefore ends at 1.1 s; the staggered delays make the buttons pop up one after
// another.
void MainMenuLayer::animateButton(CCMenuItemSprite* item, float delay) {
    if (!item) return;
    item->runAction(CCSequence::create(CCDelayTime::create(delay), CCShow::create(),
                                       CCEaseSineOut::create(CCScaleTo::create(0.4f, 1.1f)),
                                       CCScaleTo::create(0.1f, 1.0f), nullptr));
}

void MainMenuLayer::onEnterTransitionDidFinish() {
    CCLayerBoard::onEnterTransitionDidFinish();
    playBackground(kSoundBackgroundLobby);
    RZAdController::showBannerAd(kAdAnimationBottom, 0.0f, RZGameCommon::isRunOniPad() ? 678.0f : 270.0f);

    if (logoSprite) {
        const CCPoint at = logoSprite->getPosition();
        const float h = logoSprite->getContentSize().height;
        const float n = static_cast<float>(RZResNumber::create(8, 8, 5, 0, 15)->intValue());
        CCActionInterval* bob =
            CCSequence::create(CCEaseSineInOut::create(CCMoveBy::create(1.0f, ccp(0, n))),
                               CCEaseSineInOut::create(CCMoveBy::create(1.0f, ccp(0, -n))), nullptr);
        // Starts one logo height above the laid-out place and drops by that height plus n, so it
        // lands n below. The bob's first move, up by n, then peaks exactly at the laid-out place.
        // With y = 610, h = 100 and n = 8 it goes from 710 to 602, and the bob spans 602 to 610.
        logoSprite->runAction(CCSequence::create(CCPlace::create(ccp(at.x, at.y + h)), CCShow::create(),
                                                 CCEaseSineIn::create(CCMoveBy::create(0.3f, ccp(0, -h - n))),
                                                 CCRepeatForever::create(bob), nullptr));
    }
    if (playMenuItem) {
        CCActionInterval* pulse =
            CCSequence::create(CCEaseSineInOut::create(CCScaleTo::create(1.0f, 0.95f)),
                               CCEaseSineInOut::create(CCScaleTo::create(1.0f, 1.05f)), nullptr);
        // Grows to 1.05, the size at which the pulse ends, so the pulse can begin with its shrink
        // to 0.95 without a jump.
        playMenuItem->runAction(CCSequence::create(CCDelayTime::create(0.5f), CCShow::create(),
                                                   CCEaseSineOut::create(CCScaleTo::create(0.4f, 1.05f)),
                                                   CCRepeatForever::create(pulse), nullptr));
    }
    animateButton(settingsMenuItem, 0.6f);
    animateButton(rankingsMenuItem, 0.7f);
    animateButton(rateMenuItem, 0.8f);

    DataSource* data = DataSource::sharedDataSource();
    // Counting has side effects on the stored counters, so it must run once per entry.
    switch (countEntry(data->getAppInfo(), data->getGameUser())) {
        case kEntryOfferRatePrompt:
            if (RateAlert* alert = RateAlert::create()) alert->showInNode(this, true);
            break;
        case kEntryOfferFullScreenItem:
            showFullScreenItem();
            break;
        default:
            break;
    }
}

MainMenuLayer::EntryOffer MainMenuLayer::countEntry(AppInfo* appInfo, GameUser* gameUser) {
    // Stops at INT_MAX because one more step would overflow a signed int.
    if (appInfo->getPlayGameTimes() < INT_MAX) appInfo->setPlayGameTimes(appInfo->getPlayGameTimes() + 1);
    // Decoded intervals are clamped already; never divide by less than 1 all the same.
    const int interval = AppInfo::clampShowRatePlayTimes(appInfo->getShowRatePlayTimes());
    // With an interval of 5, the entry that raises the count from 4 to 5 brings the prompt. It
    // returns before the advertisement counter is touched, so such an entry does not count towards
    // the next advertisement.
    if (!appInfo->getDidRate() && appInfo->getPlayGameTimes() % interval == 0) return kEntryOfferRatePrompt;
    // Starting from 0, two entries store 1 and 2 and bring nothing; the third reaches 3, resets
    // the counter to 0 and brings the full-screen item.
    const int index = gameUser->getShowInterstitialAdIndex() + 1;
    gameUser->setShowInterstitialAdIndex(index);
    if (index % 3 != 0) return kEntryOfferNothing;
    gameUser->setShowInterstitialAdIndex(0);
    return kEntryOfferFullScreenItem;
}

// The priority only decides which of the two is tried first: at 4 the featured-game pop-up,
// otherwise the interstitial. The other one is tried only if the first reports that it was not
// shown, so at most one is asked for after a success.
void MainMenuLayer::showFullScreenItem() {
    if (RZAdController::interstitialAdPriority() == 4) {
        if (!showFeatureAlert()) RZAdController::showInterstitialAd();
    } else if (!RZAdController::showInterstitialAd()) {
        showFeatureAlert();
    }
}

bool MainMenuLayer::showFeatureAlert() {
    FeatureAlert* alert = FeatureAlert::create();
    // A pop-up that could not be created counts as not shown, which lets showFullScreenItem() turn
    // to the interstitial.
    return alert && RZAdKitHelper::sharedAdKitHelper()->showFeatureAlert(alert, this);
}

void MainMenuLayer::playMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    // Runs before playScene() builds the next scene, so the menu's sheets are given up before the
    // play screen loads its own. The banner put up on entry has to be taken down here too.
    unload();
    RZAdController::dismissBannerAd();
    replaseScene(playScene());
}

void MainMenuLayer::settingsMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    if (SettingsAlert* alert = SettingsAlert::create()) alert->showInNode(this, true);
}

void MainMenuLayer::rateMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    RZGameCommon::openRateUrl();
}

void MainMenuLayer::rankingsMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    RZGameCenter::showLeaderboard();
}

void MainMenuLayer::keyBackClicked() {
    // An open panel takes the key: it is closed and the game goes on. With no such child the
    // lookup gives null, the cast stays null and the key means quit.
    if (auto* alert = dynamic_cast<CCAlertBase*>(getChildByTag(kAlertTagAlertBase))) {
        alert->dismiss(true);
        return;
    }
    // Both saves must precede the exit calls, or the counters and settings changed since the last
    // save would be lost.
    DataSource::saveDataSource();
    RZAdKitHelper::saveAdKitData();
    RZJniGameExit(0);
    CCDirector::sharedDirector()->end();
}

void MainMenuLayer::shareGame(float) {
    // The float parameter is there for the scheduler's callback signature and is not used. The
    // picture shows whatever scene is running when the callback fires, so a panel still open at
    // that moment would be in it.
    CCImage* image = captureRunningScene();
    const bool chinese = RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese;
    const char* title = chinese ? "灯火长街" : "Lanternfall!";
    const char* message = chinese ? "非常好玩的双人跑酷游戏，手残自虐必备。"
                                  : "OMG, Lanternfall, come to play this crazy game!";
    CCString* url = RZGameCommon::getAppUrl();
    // A missing address is shared as empty text instead of dereferencing null.
    RZShareKitHelper::shareContent(title, message, image, url ? url->getCString() : "");
}
