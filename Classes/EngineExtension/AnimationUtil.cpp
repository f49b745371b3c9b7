/*
 * Probes the sprite frame cache for consecutive numbers and turns the run it finds into an
 * animation, shared by later calls through the animation cache.
 */
#include "EngineExtension/AnimationUtil.h"

#include <string>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

using namespace engine;

CCAnimation* AnimationUtil::createAnimationWithFameName(const char* prefix, float delay, bool twoDigits) {
    if (!prefix) return nullptr;
    CCAnimationCache* animations = CCAnimationCache::sharedAnimationCache();
    // The key holds the prefix alone, so the first call fixes delay and numbering: after a call
    // with 0.1, asking for 0.05 still returns the 0.1 animation.
    const std::string key = std::string(prefix) + "_animationKey";
    if (CCAnimation* cached = animations->animationByName(key.c_str())) return cached;

    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCArray* found = CCArray::create();
    for (int i = 1;; ++i) {
        CCString* name = CCString::createWithFormat(twoDigits ? "%s%02d.png" : "%s%d.png", prefix, i);
        CCSpriteFrame* frame = frames->spriteFrameByName(name->getCString());
        // A gap ends the run: with frames 1, 2 and 4 only two are used.
        if (!frame) break;
        found->addObject(frame);
    }
    // As nothing is cached here, a later call can succeed once the frames are loaded.
    if (found->count() == 0) return nullptr;
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(found, delay);
    animations->addAnimation(animation, key.c_str());
    return animation;
}
