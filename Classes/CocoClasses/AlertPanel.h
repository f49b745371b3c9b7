#pragma once

#include <initializer_list>
#include <string>

#include "EngineExtension/CCAlertBase.h"
#include "EngineExtension/CreateInitialised.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/sprite_nodes/CCSprite.h"

// What the game's alert panels build alike: their sheets, their title strip, the music and
// sound switches, rows of frame buttons and the play panels' way out to the menu or a new run.
namespace AlertPanel {

// The sheet every panel draws its parts from; it stays loaded when a panel goes.
constexpr char kCommonSheet[] = "Common/Common";

bool isChinese();
// The Chinese or the English frame by the current language.
const char* localized(const char* chineseFrame, const char* englishFrame);

// Makes an alert on the panel image of the sheet key ("<key>.pvr.ccz"); null when it cannot
// be built.
template <class Alert>
Alert* create(const char* panelKey) {
    const std::string image = std::string(panelKey) + ".pvr.ccz";
    return createInitialised<Alert>(&Alert::initWithBackgroundNode, engine::CCSprite::create(image.c_str()));
}

// The construction of every panel: the alert base's, then the panel's load() and createView().
bool init(CCAlertBase* alert, engine::CCNodeRGBA* panel);
// The screen base's load, then the shared sheet.
void loadSheets(CCAlertBase* alert);
// The panel image's sheet, then the screen base's unload.
void unloadSheets(CCAlertBase* alert, const char* panelKey);

// Half the panel's width, from which panel layouts are given.
float halfWidth(CCAlertBase* alert);

// The title strip: its background's bottom centre at the point, behind the panel's other
// parts, with the title frame of the language centred on it. An alert passes itself (what it
// is given goes into its panel).
void addTitle(engine::CCNode* panel, const char* chineseFrame, const char* englishFrame,
              const engine::CCPoint& at);

// The music and sound-effect switches, showing the stored settings, in the board menu.
void addSoundSwitches(CCAlertBase* alert, engine::SEL_MenuHandler musicAction,
                      engine::SEL_MenuHandler soundAction, const engine::CCPoint& musicAt,
                      const engine::CCPoint& soundAt);
// The switches' taps: flip the setting and save it at once; music 1 starts or stops with it.
void switchMusic(CCAlertBase* alert);
void switchSoundEffects();

struct Button {
    const char* normalFrame;
    const char* pressedFrame;
    engine::SEL_MenuHandler action;
    engine::CCPoint at;
};
// Buttons of a normal and a pressed frame in the board menu; a button with a missing frame is
// left out.
void addButtons(CCAlertBase* alert, std::initializer_list<Button> buttons);

// The play panels' row of three buttons at the panel's foot; column -1, 0 or 1.
engine::CCPoint playRowPoint(float halfWidth, int column);
// Leaves the play screen for the main menu: its sheets and the panel's are unloaded and the
// banner hidden before the fade.
void leaveForMainMenu(CCAlertBase* alert);
// A new run at once, without a transition.
void restartPlay(CCAlertBase* alert);

}  // namespace AlertPanel
