#pragma once

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"

namespace demo {

// The two scenes of the demo: coloured layers moving with actions, and a menu whose button
// fades to the other scene. Escape reaches a keypad layer, which logs it.
engine::CCScene* makeScene(int which);

// Logs the back and menu keys.
class KeyLogger : public engine::CCLayer {
public:
    static KeyLogger* create();
    void keyBackClicked() override;
    void keyMenuClicked() override;
};

}  // namespace demo
