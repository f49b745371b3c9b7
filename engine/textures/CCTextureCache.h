#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCDictionary;
class CCImage;
class CCTexture2D;

// The process-wide store of textures made from files or from caller-supplied images, keyed
// by full path, so that every user of one file shares one GL texture. Returned textures stay
// owned by the cache: a user that keeps one retains it. Main thread only.
class CCTextureCache : public CCObject {
public:
    CCTextureCache();
    ~CCTextureCache() override;

    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    // The texture of the file, loaded on first use by the loader its file name's suffix
    // names: PVR (".pvr", ".pvr.gz", ".pvr.ccz"), ETC (".pkm") or a decoded image. Null when
    // it cannot be loaded; nothing is cached then.
    CCTexture2D* addImage(const char* path);
    CCTexture2D* addPVRImage(const char* path);
    CCTexture2D* addETCImage(const char* path);

    // A texture of the image. With a key it is cached (and a texture already cached under
    // the key is returned instead); without one the caller owns its one reference. Null
    // when the image cannot become a texture; nothing is cached then.
    CCTexture2D* addUIImage(CCImage* image, const char* key);

    CCTexture2D* textureForKey(const char* key);
    void removeTextureForKey(const char* key);
    // Number of cached textures.
    unsigned int count() const;

private:
    CCDictionary* m_pTextures = nullptr;
};

}  // namespace engine
