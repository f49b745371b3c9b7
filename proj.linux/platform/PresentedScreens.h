#pragma once
// The phone's presented screens (leaderboard, login, share sheet, composers, store sheet, the
// photo album's waiting overlay) as panels drawn over the game by the ad overlay. The screen on
// top takes every touch and the back key while it is up: a finger lifted on one of its buttons,
// or the back key (its back button), closes it and answers its handler with the button's id.
//
// Who answers the stand-ins' screens: in a window the player, on the panels; headless the
// settings and the control script, at once, as the stand-ins' outcomes say; unless the script
// hands them to the player (`service screens player on`), so a play-through can tap them.
// Journal: `panel` `shown` and `closed` (the screen's name, the button pressed). Main thread.

#include <functional>
#include <string>

#include "platform/ControlScript.h"
#include "platform/ScreenPanel.h"

namespace engine {
class EAGLView;
}

namespace razorbill {

class PresentedScreens {
public:
    struct Screen {
        std::string name;  // journaled
        PanelContent content;
        int backButton = -1;    // the button the back key presses; -1: the key only does nothing
        float closesAfter = 0;  // seconds of frame time after which it closes itself; 0: never
        std::function<void(int button)> onButton;  // not called when closed by close()
    };

    // Draws the screens over each presented frame; taken away by uninstall.
    static void install(engine::EAGLView* view);
    static void uninstall();
    // The script's verbs: `service screens player on|off`.
    static ScriptVerbTable scriptVerbs();

    // True when the player answers the screens (in a window, or handed over by the script).
    static bool playerAnswers();
    static void setPlayerAnswers(bool player);

    // Puts a screen on top; returns its handle.
    static int show(Screen screen);
    // Takes a screen away without an answer; nothing for a handle no longer up.
    static void close(int handle);
    static bool isShowing();
    // A key while a screen is up: the back key presses its back button; every key is taken.
    static bool takeKey(bool back);
    // A finger lifted at a point in design points: presses the top screen's button there.
    static void lift(float x, float y);
};

}  // namespace razorbill
