#pragma once

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {
class CCScene;
class CCString;
}  // namespace engine

// First scene: the launch image again, then, 0.1 s after it shows, the start-up of the
// game's services, the sound preloads and a fade to the main menu.
class SplashLayer : public engine::CCLayer {
public:
    static engine::CCScene* scene();
    static SplashLayer* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;

    // File name of the launch image of this device and screen.
    engine::CCString* getSplashTextureFile();
    void loadAndEnterGame(float dt);
};
