#pragma once

#include "engine/ccTypes.h"

namespace engine {

// One frame of an armature: placement, skew, scale, tween rotation and an optional colour.
// The engine makes one at start-up and uses none.
class CCBaseData {
public:
    CCBaseData() = default;

    void copy(const CCBaseData* other);
    // this = to - from; with limit, skews are brought into [-pi, pi] so a turn takes the
    // short way round.
    void subtract(CCBaseData* from, CCBaseData* to, bool limit);

    void setColor(const ccColor4B& color);
    ccColor4B getColor() const;

    float x = 0.f;
    float y = 0.f;
    int zOrder = 0;
    float skewX = 0.f;
    float skewY = 0.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
    float tweenRotate = 0.f;
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

}  // namespace engine
