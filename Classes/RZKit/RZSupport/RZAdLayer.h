#pragma once

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace razorbill {

// A layer that makes room for the banner: while on stage it turns the banner's will-show and
// will-dismiss notifications into one willChangeToAdUI / willChangeToNormalUI per change.
class RZAdLayer : public engine::CCLayer {
public:
    RZAdLayer() = default;
    ~RZAdLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Move the layer's own controls out of the banner's way, and back.
    virtual void willChangeToAdUI() = 0;
    virtual void willChangeToNormalUI() = 0;
    virtual void willShowAd(engine::CCObject* object);
    virtual void willDismissAd(engine::CCObject* object);

    bool isInAdUI() const { return inAdUI; }

protected:
    bool inAdUI = false;
};

}  // namespace razorbill
