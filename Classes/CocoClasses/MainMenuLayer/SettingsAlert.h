#pragma once

#include "EngineExtension/CCAlertBase.h"

// The settings panel of the main menu: music and sound switches, support mail, share and
// close.
class SettingsAlert : public CCAlertBase {
public:
    static SettingsAlert* create();

    bool initWithBackgroundNode(engine::CCNodeRGBA* panel) override;
    void load() override;
    void unload() override;
    bool createView() override;

    void musicMenuItemAction(engine::CCObject* sender);
    void soundMenuItemAction(engine::CCObject* sender);
    void closeMenuItemAction(engine::CCObject* sender);
    void supportMenuItemAction(engine::CCObject* sender);
    void shareMenuItemAction(engine::CCObject* sender);
};
