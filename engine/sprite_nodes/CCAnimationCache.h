#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCAnimation;
class CCDictionary;

// Named animations for the whole process. Main thread only.
class CCAnimationCache : public CCObject {
public:
    CCAnimationCache() = default;
    ~CCAnimationCache() override;

    static CCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    bool init();
    // Replaces (and releases) an animation stored under the name before.
    void addAnimation(CCAnimation* animation, const char* name);
    // Null when unknown; the cache keeps the animation.
    CCAnimation* animationByName(const char* name);

private:
    CCDictionary* m_pAnimations = nullptr;
};

}  // namespace engine
