/*
 * Computes the difference between two armature frames for tweening. subtract fills the object with
 * to minus from, optionally corrects the skews, then adds the extra turn; it leaves zOrder and
 * tweenRotate as they were.
 */
#include "engine/support/armature/CCBaseData.h"

namespace engine {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

void CCBaseData::copy(const CCBaseData* other) {
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    skewX = other->skewX;
    skewY = other->skewY;
    tweenRotate = other->tweenRotate;
    isUseColorInfo = other->isUseColorInfo;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

void CCBaseData::subtract(CCBaseData* from, CCBaseData* to, bool limit) {
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // One frame with colour is enough for a colour difference. Without any, the channels become 0,
    // not the default 255, so that adding the difference changes nothing.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    // From 3.0 to -3.0 the plain difference is -6.0; adding a full turn gives about 0.28, the
    // short way round.
    if (limit) {
        if (skewX > kPi) skewX -= kTwoPi;
        if (skewX < -kPi) skewX += kTwoPi;
        if (skewY > kPi) skewY -= kTwoPi;
        if (skewY < -kPi) skewY += kTwoPi;
    }

    // This comes after the limit, which would otherwise fold the requested turn away. The two
    // skews take it with opposite signs.
    if (to->tweenRotate) {
        skewX += to->tweenRotate;
        skewY -= to->tweenRotate;
    }
}

void CCBaseData::setColor(const ccColor4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

ccColor4B CCBaseData::getColor() const {
    return ccc4(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b),
                static_cast<GLubyte>(a));
}

}  // namespace engine
