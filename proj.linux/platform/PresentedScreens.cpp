/*
 * Keeps a stack of screens, bottom first, in one static State and drives it from a present hook.
 * show() builds a panel and pushes it; the hook ages the screens, drops those whose time is up,
 * draws the rest and then adds or removes the touch shield. A lifted finger or the back key ends
 * in press(), which answers the top screen's handler, while close() and a timeout remove a screen
 * without calling it. Screens are drawn and age only after install().
 */
#include "platform/PresentedScreens.h"

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"

using namespace engine;

namespace razorbill {

namespace {

// Takes every touch while a screen is up; the lifted finger presses what it is on.
class ScreenTouchShield : public CCObject, public CCTargetedTouchDelegate {
public:
    // Claims a touch only while a screen is up; the top screen is looked up again at the lift, as
    // it may have changed since.
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return PresentedScreens::isShowing(); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override {
        const CCPoint at = touch->getLocation();
        PresentedScreens::lift(at.x, at.y);
    }
};

struct Shown {
    int handle;
    PresentedScreens::Screen screen;
    std::unique_ptr<ScreenPanel> panel;
    float shownFor = 0;
};

struct State {
    EAGLView* view = nullptr;
    int hook = 0;
    ScreenTouchShield* shield = nullptr;
    bool shieldAdded = false;
    std::vector<Shown> screens;  // bottom first
    int nextHandle = 1;
    bool playerByScript = false;
};

State& state() {
    static State instance;
    return instance;
}

// Serves the journal only. When ids repeat, left wins over right and both win over the rows; an
// unknown id gives an empty text.
std::string buttonText(const PanelContent& content, int id) {
    if (content.left.id == id) return content.left.text;
    if (content.right.id == id) return content.right.text;
    for (const auto& row : content.rows)
        for (const PanelButton& button : row)
            if (button.id == id) return button.text;
    return std::string();
}

// Takes the top screen away and answers its handler with the button.
void press(int id) {
    State& s = state();
    if (s.screens.empty()) return;
    // Moved out and popped before the handler runs, so the handler may show or close screens
    // without disturbing the one it belongs to.
    PresentedScreens::Screen screen = std::move(s.screens.back().screen);
    s.screens.pop_back();
    Journal::write("panel", "closed", {{"screen", screen.name}, {"button", buttonText(screen.content, id)}});
    if (screen.onButton) screen.onButton(id);
}

void syncShield() {
    State& s = state();
    CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher();
    const bool showing = !s.screens.empty();
    // Acts only on a change, so the shield is registered at most once; without a dispatcher the
    // change waits for a later frame.
    if (!touches || showing == s.shieldAdded) return;
    if (showing) {
        // INT_MIN puts the shield ahead of other delegates, and true makes it swallow the touches
        // it claims.
        touches->addTargetedDelegate(s.shield, INT_MIN, true);
    } else {
        touches->removeDelegate(s.shield);
    }
    s.shieldAdded = showing;
}

void onPresent() {
    State& s = state();
    const float delta = CCDirector::sharedDirector()->getDeltaTime();
    // Screens that time out go before the frame's drawing; they answer nobody.
    for (std::size_t i = 0; i < s.screens.size();) {
        Shown& shown = s.screens[i];
        // With closesAfter 1.0 and frames of 0.25 s the screen is drawn three times and goes at
        // the fourth present.
        shown.shownFor += delta;
        if (shown.screen.closesAfter > 0 && shown.shownFor >= shown.screen.closesAfter) {
            Journal::write("panel", "closed", {{"screen", shown.screen.name}});
            s.screens.erase(s.screens.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (Shown& shown : s.screens) shown.panel->draw();
    syncShield();
}

}  // namespace

void PresentedScreens::install(EAGLView* view) {
    State& s = state();
    // A second install changes nothing, so there is one hook and one shield.
    if (s.view || !view) return;
    s.view = view;
    s.shield = new ScreenTouchShield();
    s.hook = view->addPresentHook(onPresent);
}

void PresentedScreens::uninstall() {
    State& s = state();
    if (!s.view) return;
    s.view->removePresentHook(s.hook);
    // The dispatcher lets go of the shield before the reference held here is released.
    if (s.shieldAdded) {
        if (CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher())
            touches->removeDelegate(s.shield);
    }
    CC_SAFE_RELEASE(s.shield);
    const bool player = s.playerByScript;
    // Drops the screens still up without an answer and starts handles at 1 again; only the
    // script's choice is carried over.
    s = State();
    s.playerByScript = player;
}

ScriptVerbTable PresentedScreens::scriptVerbs() {
    return {
        {"screens",
         {2, 2,
          [](const ScriptArgs& args) -> std::string {
              return args[0] == "player" && (args[1] == "on" || args[1] == "off") ? std::string()
                                                                                  : "expected player on|off";
          },
          [](const ScriptArgs& args) { setPlayerAnswers(args[1] == "on"); }}},
    };
}

bool PresentedScreens::playerAnswers() {
    // Only a program that draws the screens lets the player answer them.
    const State& s = state();
    return s.view && (s.playerByScript || !Configuration::shared().isHeadless());
}

void PresentedScreens::setPlayerAnswers(bool player) { state().playerByScript = player; }

int PresentedScreens::show(Screen screen) {
    State& s = state();
    Journal::write("panel", "shown", {{"screen", screen.name}});
    const int handle = s.nextHandle++;
    // The panel copies what it needs into nodes here, so it must be made before the picture
    // pointer is cleared and the screen is moved away.
    auto panel = std::make_unique<ScreenPanel>(screen.content, CCDirector::sharedDirector()->getWinSize());
    // The panel has drawn its picture: nothing keeps it.
    screen.content.picture = nullptr;
    s.screens.push_back(Shown{handle, std::move(screen), std::move(panel), 0});
    return handle;
}

void PresentedScreens::close(int handle) {
    State& s = state();
    for (auto it = s.screens.begin(); it != s.screens.end(); ++it) {
        if (it->handle != handle) continue;
        Journal::write("panel", "closed", {{"screen", it->screen.name}});
        s.screens.erase(it);
        return;
    }
}

bool PresentedScreens::isShowing() { return !state().screens.empty(); }

bool PresentedScreens::takeKey(bool back) {
    State& s = state();
    if (s.screens.empty()) return false;
    const int button = s.screens.back().screen.backButton;
    if (back && button >= 0) press(button);
    return true;
}

void PresentedScreens::lift(float x, float y) {
    State& s = state();
    if (s.screens.empty()) return;
    const int button = s.screens.back().panel->buttonAt(CCPoint(x, y));
    // A miss gives -1 and leaves the screen up, so a button needs an id of 0 or more to be
    // pressed.
    if (button >= 0) press(button);
}

}  // namespace razorbill
