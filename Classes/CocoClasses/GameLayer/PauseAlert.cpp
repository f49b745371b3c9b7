/*
 * Builds the pause panel and routes its taps, handing nearly all the work to the AlertPanel
 * helpers. createView() wires five menu selectors to the handlers at the end; each handler plays
 * the tap sound first and then acts. Resume is the one handler that works on the play screen
 * directly, through the panel's parent.
 */
#include "CocoClasses/GameLayer/PauseAlert.h"

#include "CocoClasses/AlertPanel.h"
#include "CocoClasses/GameLayer/GameLayer.h"
#include "EngineExtension/PanelLayout.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/platform/CCCommon.h"

using namespace engine;

namespace {

// Shared by create() and unload(), so the sheet given up is the one the panel was made from.
const char kPanelKey[] = "Common/AlertBg_2";

}  // namespace

PauseAlert::~PauseAlert() { CCLog("~PauseAlert"); }

PauseAlert* PauseAlert::create() { return AlertPanel::create<PauseAlert>(kPanelKey); }

bool PauseAlert::initWithBackgroundNode(CCNodeRGBA* panel) { return AlertPanel::init(this, panel); }

void PauseAlert::load() { AlertPanel::loadSheets(this); }

void PauseAlert::unload() { AlertPanel::unloadSheets(this, kPanelKey); }

bool PauseAlert::createView() {
    if (!CCAlertBase::createView()) return false;
    setAnimationType(kCCAlertAnimationScale);
    const float half = AlertPanel::halfWidth(this);
    // The third byFit point has its own middle, 1.6 times the half width: 300 gives 480. The
    // second points' heights are 0.48 of the first ones': 212 becomes 101.76.
    const float half7 = half * 1.6f;

    AlertPanel::addSoundSwitches(this, menu_selector(PauseAlert::musicMenuItemAction),
                                 menu_selector(PauseAlert::soundMenuItemAction),
                                 PanelLayout::byFit(ccp(half, 212), ccp(half, 101.76f), ccp(half7, 212)),
                                 PanelLayout::byFit(ccp(half, 115), ccp(half, 55.2f), ccp(half7, 115)));
    // Slots -1, 0 and 1 put main menu, restart and resume in one row.
    AlertPanel::addButtons(
        this, {
                  {"GameLayer/button_main_1.png", "GameLayer/button_main_2.png",
                   menu_selector(PauseAlert::mainMenuItemAction), AlertPanel::playRowPoint(half, -1)},
                  {"GameLayer/button_retry_1.png", "GameLayer/button_retry_2.png",
                   menu_selector(PauseAlert::restartMenuItemAction), AlertPanel::playRowPoint(half, 0)},
                  {"GameLayer/button_resume_1.png", "GameLayer/button_resume_2.png",
                   menu_selector(PauseAlert::resumeMenuItemAction), AlertPanel::playRowPoint(half, 1)},
              });
    return true;
}

void PauseAlert::musicMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AlertPanel::switchMusic(this);
}

void PauseAlert::soundMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);  // under the old setting
    AlertPanel::switchSoundEffects();
}

void PauseAlert::mainMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AlertPanel::leaveForMainMenu(this);
}

void PauseAlert::restartMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AlertPanel::restartPlay(this);
}

void PauseAlert::resumeMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    // Disabled first, so that a second tap on this menu cannot resume again during the dismissal.
    boardMenu->setEnabled(false);
    // Looked up before dismiss(), while the panel still has its parent. Under any other parent the
    // cast gives null and the panel just closes.
    if (auto* game = dynamic_cast<GameLayer*>(getParent())) game->resume();
    dismiss(true);
}
