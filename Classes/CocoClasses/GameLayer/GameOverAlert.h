#pragma once

#include "EngineExtension/CCAlertBase.h"

namespace engine {
class CCString;
}

// The panel that ends a play-through: this run's time and the best time, a badge when the
// run beat the best time (which it then stores, saves and reports to the leaderboard), and
// main menu, share and retry buttons.
class GameOverAlert : public CCAlertBase {
public:
    GameOverAlert() = default;
    ~GameOverAlert() override = default;

    static GameOverAlert* create();
    bool initWithBackgroundNode(engine::CCNodeRGBA* panel) override;
    void load() override;
    void unload() override;
    bool createView() override;
    void showActionDone() override;
    void dismissActionDone() override;

    // The text of a time in hundredths of a second, as the play screen shows it (autoreleased).
    static engine::CCString* getTimeString(int hundredths);

    void mainMenuItemAction(engine::CCObject* sender);
    void restartMenuItemAction(engine::CCObject* sender);
    void shareMenuItemAction(engine::CCObject* sender);
};
