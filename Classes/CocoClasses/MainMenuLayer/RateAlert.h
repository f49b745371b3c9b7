/*
 * Declares an alert that plugs its own loading, unloading and view building into CCAlertBase and
 * adds two menu callbacks, close and rate.
 */
#pragma once

#include "EngineExtension/CCAlertBase.h"

// The rating prompt of the main menu.
class RateAlert : public CCAlertBase {
public:
    static RateAlert* create();

    bool initWithBackgroundNode(engine::CCNodeRGBA* panel) override;
    void load() override;
    void unload() override;
    bool createView() override;

    void closeMenuItemAction(engine::CCObject* sender);
    void rateMenuItemAction(engine::CCObject* sender);
};
