#pragma once

#include "engine/menu_nodes/CCMenuItem.h"

namespace engine {
class CCSprite;
}

// A check-box switch: index 0 off (an empty box), index 1 on (the box with a tick), with an
// icon and a title over both states. Activation moves to the other index before the target
// is called.
class RZToggleMenuItem : public engine::CCMenuItemToggle {
public:
    static RZToggleMenuItem* create();

    bool init() override;
    void addIconSprite(engine::CCSprite* sprite);
    void addTitleSprite(engine::CCSprite* sprite);
};
