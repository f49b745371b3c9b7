/*
 * Builds a settings panel from the shared AlertPanel helpers and answers its taps. Creation,
 * loading and unloading are handed to those helpers, while createView places the title, switches
 * and buttons relative to half the panel's width. Each callback plays the tap sound and then acts.
 * Closing and sharing also dismiss the panel; the other three leave it open.
 */
#include "CocoClasses/MainMenuLayer/SettingsAlert.h"

#include "CocoClasses/AlertPanel.h"
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "EngineExtension/FrameButton.h"
#include "EngineExtension/PanelLayout.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"

using namespace engine;
using namespace razorbill;

namespace {

// create and unload must name the same panel image, so both take the key from here.
const char kPanelKey[] = "Common/AlertBg_2";

}  // namespace

SettingsAlert* SettingsAlert::create() { return AlertPanel::create<SettingsAlert>(kPanelKey); }

bool SettingsAlert::initWithBackgroundNode(CCNodeRGBA* panel) { return AlertPanel::init(this, panel); }

void SettingsAlert::load() { AlertPanel::loadSheets(this); }

void SettingsAlert::unload() { AlertPanel::unloadSheets(this, kPanelKey); }

bool SettingsAlert::createView() {
    // Must come first: the base view work leaves boardMenu ready, and it is used below without a
    // null check.
    if (!CCAlertBase::createView()) return false;
    setAnimationType(kCCAlertAnimationScale);
    const float half = AlertPanel::halfWidth(this);
    const float half7 = half * 1.6f;

    AlertPanel::addTitle(this, "MainMenuLayer/setting-zh.png", "MainMenuLayer/setting-en.png",
                         PanelLayout::byFit(ccp(half, 270), ccp(half, 125), ccp(half7, 270)));
    AlertPanel::addSoundSwitches(this, menu_selector(SettingsAlert::musicMenuItemAction),
                                 menu_selector(SettingsAlert::soundMenuItemAction),
                                 PanelLayout::byFit(ccp(half, 212), ccp(half, 100), ccp(half7, 212)),
                                 PanelLayout::byFit(ccp(half, 115), ccp(half, 54), ccp(half7, 115)));
    if (CCMenuItemSprite* close = FrameButton::createTinted(
            "Common/button_close.png", this, menu_selector(SettingsAlert::closeMenuItemAction))) {
        close->setPosition(PanelLayout::byResolution(ccp(814, 520), ccp(389, 252), ccp(407, 260)));
        boardMenu->addChild(close);
    }
    // The two buttons sit at equal distances either side of the middle: with a half of 250 the
    // first positions have x 192 and 308.
    AlertPanel::addButtons(
        this, {
                  {"MainMenuLayer/button_support_1.png", "MainMenuLayer/button_support_2.png",
                   menu_selector(SettingsAlert::supportMenuItemAction),
                   PanelLayout::byFit(ccp(half - 58, 17), ccp(half - 28, 9), ccp(half7 - 58, 17))},
                  {"MainMenuLayer/button_share_1.png", "MainMenuLayer/button_share_2.png",
                   menu_selector(SettingsAlert::shareMenuItemAction),
                   PanelLayout::byFit(ccp(half + 58, 17), ccp(half + 28, 9), ccp(half7 + 58, 17))},
              });
    return true;
}

void SettingsAlert::musicMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AlertPanel::switchMusic(this);
}

void SettingsAlert::soundMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);  // under the old setting
    AlertPanel::switchSoundEffects();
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
        // Scheduled on the menu, not on this alert, because the alert is removed with cleanup
        // below and would lose its own timers. With another kind of parent nothing is scheduled
        // and the panel just closes.
        menu->scheduleOnce(schedule_selector(MainMenuLayer::shareGame), 0.1f);
    }
    // Unanimated, so the panel has left the menu when this call returns, ahead of the 0.1 s timer;
    // the 0.3 s scale animation would still be running then. The parent has to be read before this
    // line.
    dismiss(false);
}
