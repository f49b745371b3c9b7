#pragma once

#include "GameSound/GameSound.h"
#include "RZKit/RZSupport/RZAdLayer.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {
class CCMenu;
class CCScene;
}  // namespace engine

// Base of every screen and alert: loads its sprite sheets, builds its view once, keeps a
// background node at the back and one board menu for its buttons, reaches the game's sound,
// and changes scenes with a fade.
//
// Construction contract of a subclass: init = CCLayerBoard::init, then load(), then
// createView(); its createView first calls its base's and stops when that answers false.
class CCLayerBoard : public razorbill::RZAdLayer {
public:
    CCLayerBoard() = default;
    ~CCLayerBoard() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void willChangeToAdUI() override {}
    void willChangeToNormalUI() override {}

    virtual engine::CCNodeRGBA* getBackgroundNode() { return BackgroundNode; }
    virtual void setBackgroundNode(engine::CCNodeRGBA* node);
    virtual bool getViewBuilded() const { return ViewBuilded; }
    virtual engine::CCSize getWinSize();
    virtual void load() {}
    virtual void unload() {}
    // Builds the board menu the first time; answers true every time.
    virtual bool createView();

    engine::CCMenu* getBoardMenu() const { return boardMenu; }

    // Sprite sheets by key: "<key>.plist" with its "<key>.pvr.ccz" texture.
    void loadTextureForKey(const char* key);
    void unloadTextureForKey(const char* key);
    void playBackground(SoundBackground background);
    void stopBackground();
    unsigned int playEffect(SoundEffect effect, bool loop = false);
    // Replaces the running scene with a 0.5 s fade.
    void replaseScene(engine::CCScene* scene);

protected:
    engine::CCNodeRGBA* BackgroundNode = nullptr;
    bool ViewBuilded = false;
    engine::CCMenu* boardMenu = nullptr;
};
