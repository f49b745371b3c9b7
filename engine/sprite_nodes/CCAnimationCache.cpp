/*
 * Keeps one process-wide dictionary from names to animations, created on first request and
 * released on purge; the next request after a purge starts with an empty one.
 */
#include "engine/sprite_nodes/CCAnimationCache.h"

#include <string>

#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimation.h"

namespace engine {

namespace {
CCAnimationCache* s_sharedAnimationCache = nullptr;
}

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new CCAnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache() { CC_SAFE_RELEASE_NULL(s_sharedAnimationCache); }

CCAnimationCache::~CCAnimationCache() { CC_SAFE_RELEASE(m_pAnimations); }

bool CCAnimationCache::init() {
    CC_SAFE_RELEASE(m_pAnimations);
    m_pAnimations = new CCDictionary();
    return true;
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name) {
    if (!animation || !name) return;
    m_pAnimations->setObject(animation, std::string(name));
}

CCAnimation* CCAnimationCache::animationByName(const char* name) {
    if (!name) return nullptr;
    // The unchecked cast holds because addAnimation is the one place that stores into the
    // dictionary, and it takes CCAnimation pointers.
    return static_cast<CCAnimation*>(m_pAnimations->objectForKey(std::string(name)));
}

}  // namespace engine
