// Sprite sheets: a property list of any content adds frames (formats 0 to 3, aliases) or
// nothing, and its frames and aliases are found and removed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/linux/CCPlistSupport.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "fuzz_support.h"

using engine::CCDictionary;
using engine::CCSpriteFrameCache;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    engine::CCObject* object = engine::ccObjectFromPlistData(reinterpret_cast<const char*>(data), size);
    if (!object) return 0;
    object->autorelease();
    auto* sheet = dynamic_cast<CCDictionary*>(object);
    if (!sheet) return 0;

    // The frames only point at their texture: one never uploaded does (no GL needed).
    auto* texture = new engine::CCTexture2D();
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithDictionary(sheet, texture);
    texture->release();

    if (auto* frames = dynamic_cast<CCDictionary*>(sheet->objectForKey(std::string("frames")))) {
        engine::CCDictElement* element = nullptr;
        CCDICT_FOREACH(frames, element) {
            if (engine::CCSpriteFrame* frame = cache->spriteFrameByName(element->getStrKey())) {
                frame->getRectInPixels();
                frame->getOffsetInPixels();
            }
        }
    }
    cache->removeSpriteFramesFromDictionary(sheet);
    if (cache->frameCount() != 0 || cache->aliasCount() != 0) {
        std::fprintf(stderr, "a sheet's frames stay after it is removed: %u frames, %u aliases\n",
                     cache->frameCount(), cache->aliasCount());
        std::abort();
    }
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    return 0;
}
