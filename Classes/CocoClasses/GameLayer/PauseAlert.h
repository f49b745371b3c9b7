#pragma once

#include "EngineExtension/CCAlertBase.h"

// The panel of a paused play-through: music and sound switches, main menu, restart and
// resume. The play screen is already paused when it opens; only resume restarts it.
class PauseAlert : public CCAlertBase {
public:
    PauseAlert() = default;
    ~PauseAlert() override;

    static PauseAlert* create();
    bool initWithBackgroundNode(engine::CCNodeRGBA* panel) override;
    void load() override;
    void unload() override;
    bool createView() override;

    void musicMenuItemAction(engine::CCObject* sender);
    void soundMenuItemAction(engine::CCObject* sender);
    void mainMenuItemAction(engine::CCObject* sender);
    void restartMenuItemAction(engine::CCObject* sender);
    void resumeMenuItemAction(engine::CCObject* sender);
};
