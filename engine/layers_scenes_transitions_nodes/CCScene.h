#pragma once

#include "engine/base_nodes/CCNode.h"

namespace engine {

// Root node of one screen; its position is its lower-left corner.
class CCScene : public CCNode {
public:
    CCScene();
    ~CCScene() override = default;

    static CCScene* create();
    // Content size = the director's window size.
    bool init() override;

    // True for scenes that carry two others while an effect runs; the director does not
    // give the scenes on either side of such a handover a second exit or entry.
    virtual bool isTransition() const { return false; }
};

}  // namespace engine
