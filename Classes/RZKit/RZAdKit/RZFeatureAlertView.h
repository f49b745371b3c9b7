#pragma once

namespace engine {
class CCNode;
}  // namespace engine

namespace razorbill {

class RZAdUnit;

// What the featured-games kit asks of its pop-up: show a game in a node. The pop-up
// (RZAdAlertBase) hands the player's install choice back to the kit itself.
class RZFeatureAlertView {
public:
    virtual ~RZFeatureAlertView() = default;
    // Shows a game: install item, invitation and icon. Nothing for null.
    virtual void reload(RZAdUnit* unit) = 0;
    virtual void showInNode(engine::CCNode* parent) = 0;
};

}  // namespace razorbill
