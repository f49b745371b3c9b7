#include "CocoClasses/MainMenuLayer/SettingsAlert.h"

#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "EngineExtension/PanelLayout.h"
#include "EngineExtension/RZToggleMenuItem.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;
using namespace razorbill;

namespace {

const ccColor3B kPressedTint = {128, 128, 128};

bool chinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

CCMenuItemSprite* framePairButton(const char* normalFrame, const char* pressedFrame, CCObject* target,
                                  SEL_MenuHandler selector) {
    CCSprite* normal = CCSprite::createWithSpriteFrameName(normalFrame);
    CCSprite* pressed = CCSprite::createWithSpriteFrameName(pressedFrame);
    if (!normal || !pressed) return nullptr;
    CCMenuItemSprite* item = CCMenuItemSprite::create(normal, pressed, target, selector);
    item->setAnchorPoint(ccp(0.5f, 0.5f));
    return item;
}

}  // namespace

SettingsAlert* SettingsAlert::create() {
    auto* alert = new SettingsAlert();
    if (alert->initWithBackgroundNode(CCSprite::create("Common/AlertBg_2.pvr.ccz"))) {
        alert->autorelease();
        return alert;
    }
    delete alert;
    return nullptr;
}

bool SettingsAlert::initWithBackgroundNode(CCNodeRGBA* panel) {
    if (!CCAlertBase::initWithBackgroundNode(panel)) return false;
    load();
    return createView();
}

void SettingsAlert::load() {
    CCLayerBoard::load();
    loadTextureForKey("Common/Common");
}

void SettingsAlert::unload() {
    unloadTextureForKey("Common/AlertBg_2");
    CCLayerBoard::unload();
}

bool SettingsAlert::createView() {
    if (!CCAlertBase::createView()) return false;
    setAnimationType(kCCAlertAnimationScale);
    const float w = BackgroundNode ? BackgroundNode->getContentSize().width : 0.0f;
    const float half = w / 2;
    const float half7 = half * 1.6f;

    if (CCSprite* titleBg = CCSprite::createWithSpriteFrameName("Common/titleBg.png")) {
        titleBg->setAnchorPoint(ccp(0.5f, 0.0f));
        titleBg->setPosition(PanelLayout::byFit(ccp(half, 270), ccp(half, 125), ccp(half7, 270)));
        titleBg->setCascadeOpacityEnabled(true);
        addChild(titleBg, -1);
        if (CCSprite* title = CCSprite::createWithSpriteFrameName(
                chinese() ? "MainMenuLayer/setting-zh.png" : "MainMenuLayer/setting-en.png")) {
            title->setAnchorPoint(ccp(0.5f, 0.5f));
            const CCSize size = titleBg->getContentSize();
            title->setPosition(ccp(size.width / 2, size.height / 2));
            titleBg->addChild(title);
        }
    }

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
         setting->getIsBackgroundSoundOn(), menu_selector(SettingsAlert::musicMenuItemAction),
         PanelLayout::byFit(ccp(half, 212), ccp(half, 100), ccp(half7, 212))},
        {"Common/icon_sound.png", "Common/sound-zh.png", "Common/sound-en.png", setting->getIsEffectSoundOn(),
         menu_selector(SettingsAlert::soundMenuItemAction),
         PanelLayout::byFit(ccp(half, 115), ccp(half, 54), ccp(half7, 115))},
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

    CCSprite* closeNormal = CCSprite::createWithSpriteFrameName("Common/button_close.png");
    CCSprite* closePressed = CCSprite::createWithSpriteFrameName("Common/button_close.png");
    if (closeNormal && closePressed) {
        closePressed->setColor(kPressedTint);
        CCMenuItemSprite* close = CCMenuItemSprite::create(closeNormal, closePressed, this,
                                                           menu_selector(SettingsAlert::closeMenuItemAction));
        close->setAnchorPoint(ccp(0.5f, 0.5f));
        close->setPosition(PanelLayout::byResolution(ccp(814, 520), ccp(389, 252), ccp(407, 260)));
        boardMenu->addChild(close);
    }
    if (CCMenuItemSprite* support =
            framePairButton("MainMenuLayer/button_support_1.png", "MainMenuLayer/button_support_2.png", this,
                            menu_selector(SettingsAlert::supportMenuItemAction))) {
        support->setPosition(PanelLayout::byFit(ccp(half - 58, 17), ccp(half - 28, 9), ccp(half7 - 58, 17)));
        boardMenu->addChild(support);
    }
    if (CCMenuItemSprite* share =
            framePairButton("MainMenuLayer/button_share_1.png", "MainMenuLayer/button_share_2.png", this,
                            menu_selector(SettingsAlert::shareMenuItemAction))) {
        share->setPosition(PanelLayout::byFit(ccp(half + 58, 17), ccp(half + 28, 9), ccp(half7 + 58, 17)));
        boardMenu->addChild(share);
    }
    return true;
}

void SettingsAlert::musicMenuItemAction(CCObject*) {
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

void SettingsAlert::soundMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    setting->setIsEffectSoundOn(!setting->getIsEffectSoundOn());
    DataSource::saveDataSource();
}

void SettingsAlert::closeMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    dismiss(true);
}

void SettingsAlert::supportMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    RZGameCommon::showGameSupport();
}

void SettingsAlert::shareMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    // The screenshot is taken once the panel is gone.
    if (auto* menu = dynamic_cast<MainMenuLayer*>(getParent())) {
        menu->scheduleOnce(schedule_selector(MainMenuLayer::shareGame), 0.1f);
    }
    dismiss(false);
}
