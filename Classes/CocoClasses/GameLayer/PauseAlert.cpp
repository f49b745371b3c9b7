#include "CocoClasses/GameLayer/PauseAlert.h"

#include "CocoClasses/GameLayer/GameLayer.h"
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "EngineExtension/PanelLayout.h"
#include "EngineExtension/RZToggleMenuItem.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;
using namespace razorbill;

namespace {

bool chinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

CCMenuItemSprite* frameButton(const char* normalFrame, const char* pressedFrame, CCObject* target,
                              SEL_MenuHandler selector) {
    CCSprite* normal = CCSprite::createWithSpriteFrameName(normalFrame);
    CCSprite* pressed = CCSprite::createWithSpriteFrameName(pressedFrame);
    if (!normal || !pressed) return nullptr;
    CCMenuItemSprite* item = CCMenuItemSprite::create(normal, pressed, target, selector);
    item->setAnchorPoint(ccp(0.5f, 0.5f));
    return item;
}

}  // namespace

PauseAlert::~PauseAlert() { CCLog("~PauseAlert"); }

PauseAlert* PauseAlert::create() {
    auto* alert = new PauseAlert();
    if (alert->initWithBackgroundNode(CCSprite::create("Common/AlertBg_2.pvr.ccz"))) {
        alert->autorelease();
        return alert;
    }
    delete alert;
    return nullptr;
}

bool PauseAlert::initWithBackgroundNode(CCNodeRGBA* panel) {
    if (!CCAlertBase::initWithBackgroundNode(panel)) return false;
    load();
    return createView();
}

void PauseAlert::load() {
    CCLayerBoard::load();
    loadTextureForKey("Common/Common");
}

void PauseAlert::unload() {
    unloadTextureForKey("Common/AlertBg_2");
    CCLayerBoard::unload();
}

bool PauseAlert::createView() {
    if (!CCAlertBase::createView()) return false;
    setAnimationType(kCCAlertAnimationScale);
    const float half = BackgroundNode ? BackgroundNode->getContentSize().width / 2 : 0.0f;
    const float half7 = half * 1.6f;

    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    struct Switch {
        const char* icon;
        const char* titleZh;
        const char* titleEn;
        bool on;
        SEL_MenuHandler action;
        CCPoint at;
    };
    const Switch switches[] = {
        {"Common/icon_music.png", "Common/music-zh.png", "Common/music-en.png",
         setting->getIsBackgroundSoundOn(), menu_selector(PauseAlert::musicMenuItemAction),
         PanelLayout::byFit(ccp(half, 212), ccp(half, 101.76f), ccp(half7, 212))},
        {"Common/icon_sound.png", "Common/sound-zh.png", "Common/sound-en.png", setting->getIsEffectSoundOn(),
         menu_selector(PauseAlert::soundMenuItemAction),
         PanelLayout::byFit(ccp(half, 115), ccp(half, 55.2f), ccp(half7, 115))},
    };
    for (const Switch& spec : switches) {
        RZToggleMenuItem* toggle = RZToggleMenuItem::create();
        if (!toggle) continue;
        toggle->setTarget(this, spec.action);
        toggle->setAnchorPoint(ccp(0.5f, 0.5f));
        toggle->addIconSprite(CCSprite::createWithSpriteFrameName(spec.icon));
        toggle->addTitleSprite(CCSprite::createWithSpriteFrameName(chinese() ? spec.titleZh : spec.titleEn));
        toggle->setSelectedIndex(spec.on ? 1 : 0);
        toggle->setPosition(spec.at);
        boardMenu->addChild(toggle);
    }

    const struct {
        const char* normal;
        const char* pressed;
        SEL_MenuHandler action;
        CCPoint at;
    } buttons[] = {
        {"GameLayer/button_main_1.png", "GameLayer/button_main_2.png",
         menu_selector(PauseAlert::mainMenuItemAction),
         PanelLayout::byFit(ccp(half - 115, 17), ccp(half - 55.2f, 8.16f), ccp(half7 - 115, 17))},
        {"GameLayer/button_retry_1.png", "GameLayer/button_retry_2.png",
         menu_selector(PauseAlert::restartMenuItemAction),
         PanelLayout::byFit(ccp(half, 17), ccp(half, 8.16f), ccp(half7, 17))},
        {"GameLayer/button_resume_1.png", "GameLayer/button_resume_2.png",
         menu_selector(PauseAlert::resumeMenuItemAction),
         PanelLayout::byFit(ccp(half + 115, 17), ccp(half + 55.2f, 8.16f), ccp(half7 + 115, 17))},
    };
    for (const auto& spec : buttons) {
        if (CCMenuItemSprite* button = frameButton(spec.normal, spec.pressed, this, spec.action)) {
            button->setPosition(spec.at);
            boardMenu->addChild(button);
        }
    }
    return true;
}

void PauseAlert::musicMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    setting->setIsBackgroundSoundOn(!setting->getIsBackgroundSoundOn());
    DataSource::saveDataSource();
    if (setting->getIsBackgroundSoundOn()) {
        playBackground(kSoundBackgroundLobby);
    } else {
        stopBackground();
    }
}

void PauseAlert::soundMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);  // under the old setting
    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    setting->setIsEffectSoundOn(!setting->getIsEffectSoundOn());
    DataSource::saveDataSource();
}

void PauseAlert::mainMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    boardMenu->setEnabled(false);
    if (auto* game = dynamic_cast<GameLayer*>(getParent())) game->unload();
    unload();
    RZAdController::dismissBannerAd();
    replaseScene(MainMenuLayer::scene());
}

void PauseAlert::restartMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    boardMenu->setEnabled(false);
    CCDirector::sharedDirector()->replaceScene(GameLayer::scene());
}

void PauseAlert::resumeMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    boardMenu->setEnabled(false);
    if (auto* game = dynamic_cast<GameLayer*>(getParent())) game->resume();
    dismiss(true);
}
