#pragma once

#include "RZKit/RZAdKit/RZAdAlertBase.h"

// The game's skin of the featured-game pop-up: the small alert panel with its title, the
// game's icon, a two-line invitation and the install and close buttons, laid out per
// screen resolution.
class FeatureAlert : public razorbill::RZAdAlertBase {
public:
    FeatureAlert();
    ~FeatureAlert() override;

    static FeatureAlert* create();

    engine::CCSprite* getBGSprite() override;
    engine::CCSize getIconSize() override;
    engine::CCPoint getIconPosition() override;
    engine::CCMenuItem* getInstallMenuItem() override;
    engine::CCMenuItem* getCloseMenuItem() override;
    engine::CCNode* getDescriptionNode() override;
    engine::CCSprite* getLoadingIconSprite() override;

    // The invitation's text for the unit in the current language; empty without a unit.
    static std::string invitationText(razorbill::RZAdUnit* unit);
};
