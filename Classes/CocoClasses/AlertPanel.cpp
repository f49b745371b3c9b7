/*
 * Builds the parts that alert panels share and carries out the taps they have in common. The
 * create template in the header makes the panel sprite and starts the set-up; init then runs the
 * alert base's part, load and createView in that order, so the sheets are there when the view asks
 * for frames. The namespace keeps no state of its own: the switches read and write the AppSetting
 * held by DataSource, and the language is asked for on each call.
 */
#include "CocoClasses/AlertPanel.h"

#include "CocoClasses/GameLayer/GameLayer.h"
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "EngineExtension/FrameButton.h"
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

using namespace engine;
using namespace razorbill;

namespace AlertPanel {

bool isChinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

const char* localized(const char* chineseFrame, const char* englishFrame) {
    return isChinese() ? chineseFrame : englishFrame;
}

// The class-qualified call runs the alert base's own version even where the panel's class
// overrides it, so such an override can call this helper without recursing. A failed base stops
// here, before any sheet is loaded.
bool init(CCAlertBase* alert, CCNodeRGBA* panel) {
    if (!alert->CCAlertBase::initWithBackgroundNode(panel)) return false;
    alert->load();
    return alert->createView();
}

// Qualified for the same reason as in init: a panel's own load can call this without being called
// back.
void loadSheets(CCAlertBase* alert) {
    alert->CCLayerBoard::load();
    alert->loadTextureForKey(kCommonSheet);
}

void unloadSheets(CCAlertBase* alert, const char* panelKey) {
    alert->unloadTextureForKey(panelKey);
    alert->CCLayerBoard::unload();
}

float halfWidth(CCAlertBase* alert) {
    CCNodeRGBA* panel = alert->getBackgroundNode();
    return panel ? panel->getContentSize().width / 2 : 0.0f;
}

void addTitle(CCNode* panel, const char* chineseFrame, const char* englishFrame, const CCPoint& at) {
    CCSprite* background = CCSprite::createWithSpriteFrameName("Common/titleBg.png");
    // Without the strip there is no title either, whereas a missing title frame leaves the bare
    // strip.
    if (!background) return;
    background->setAnchorPoint(ccp(0.5f, 0.0f));
    background->setPosition(at);
    // Lets the title, a child of the strip, fade together with it.
    background->setCascadeOpacityEnabled(true);
    panel->addChild(background, -1);
    if (CCSprite* title = CCSprite::createWithSpriteFrameName(localized(chineseFrame, englishFrame))) {
        title->setAnchorPoint(ccp(0.5f, 0.5f));
        const CCSize size = background->getContentSize();
        title->setPosition(ccp(size.width / 2, size.height / 2));
        background->addChild(title);
    }
}

void addSoundSwitches(CCAlertBase* alert, SEL_MenuHandler musicAction, SEL_MenuHandler soundAction,
                      const CCPoint& musicAt, const CCPoint& soundAt) {
    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    const struct {
        const char* icon;
        const char* titleZh;
        const char* titleEn;
        bool on;
        SEL_MenuHandler action;
        CCPoint at;
    } switches[] = {
        {"Common/icon_music.png", "Common/music-zh.png", "Common/music-en.png",
         setting->getIsBackgroundSoundOn(), musicAction, musicAt},
        {"Common/icon_sound.png", "Common/sound-zh.png", "Common/sound-en.png", setting->getIsEffectSoundOn(),
         soundAction, soundAt},
    };
    for (const auto& spec : switches) {
        RZToggleMenuItem* toggle = RZToggleMenuItem::create();
        if (!toggle) continue;
        toggle->setTarget(alert, spec.action);
        toggle->setAnchorPoint(ccp(0.5f, 0.5f));
        toggle->addIconSprite(CCSprite::createWithSpriteFrameName(spec.icon));
        toggle->addTitleSprite(CCSprite::createWithSpriteFrameName(localized(spec.titleZh, spec.titleEn)));
        // Index 1 is the on state, so a stored setting of true shows the switch as on from the
        // start.
        toggle->setSelectedIndex(spec.on ? 1 : 0);
        toggle->setPosition(spec.at);
        alert->getBoardMenu()->addChild(toggle);
    }
}

void switchMusic(CCAlertBase* alert) {
    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    setting->setIsBackgroundSoundOn(!setting->getIsBackgroundSoundOn());
    DataSource::saveDataSource();
    // The branch reads the value after the flip: a setting that was on before the tap is now off,
    // and the music stops.
    if (setting->getIsBackgroundSoundOn()) {
        alert->playBackground(kSoundBackgroundLobby);
    } else {
        alert->stopBackground();
    }
}

void switchSoundEffects() {
    AppSetting* setting = DataSource::sharedDataSource()->getAppSetting();
    setting->setIsEffectSoundOn(!setting->getIsEffectSoundOn());
    DataSource::saveDataSource();
}

// The alert is the target of every button, so each action must be a method of that alert's class.
void addButtons(CCAlertBase* alert, std::initializer_list<Button> buttons) {
    for (const Button& spec : buttons) {
        if (CCMenuItemSprite* button =
                FrameButton::create(spec.normalFrame, spec.pressedFrame, alert, spec.action)) {
            button->setPosition(spec.at);
            alert->getBoardMenu()->addChild(button);
        }
    }
}

// Column 0 is the centre and the others lie one step to either side. For a half width of 200 and
// column -1 the three layouts give (85, 17), (144.8, 8.16) and (205, 17); the second's step and
// height are the first's times 0.48.
CCPoint playRowPoint(float halfWidth, int column) {
    const float step = static_cast<float>(column);
    return PanelLayout::byFit(ccp(halfWidth + 115 * step, 17), ccp(halfWidth + 55.2f * step, 8.16f),
                              ccp(halfWidth * 1.6f + 115 * step, 17));
}

void leaveForMainMenu(CCAlertBase* alert) {
    // The menu goes dead first, so a second tap cannot start the exit again.
    alert->getBoardMenu()->setEnabled(false);
    // The play sheets are released only if the alert hangs directly on a GameLayer; over another
    // parent just the panel's own are unloaded.
    if (auto* game = dynamic_cast<GameLayer*>(alert->getParent())) game->unload();
    alert->unload();
    RZAdController::dismissBannerAd();
    alert->replaseScene(MainMenuLayer::scene());
}

// Unlike the way to the main menu, nothing is unloaded here, as the new play screen uses the same
// sheets.
void restartPlay(CCAlertBase* alert) {
    alert->getBoardMenu()->setEnabled(false);
    CCDirector::sharedDirector()->replaceScene(GameLayer::scene());
}

}  // namespace AlertPanel
