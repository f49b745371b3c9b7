/*
 * Turns image files and decoded images into shared textures, held in a dictionary under the full
 * path that CCFileUtils resolves. addImage answers from the dictionary when it can and otherwise
 * chooses a loader by suffix, passing PVR and ETC files on to their own methods. A texture is
 * stored once its initialisation has succeeded, so a failed load leaves no entry and the next call
 * tries again. Lookup and removal resolve their keys the same way as loading does.
 */
#include "engine/textures/CCTextureCache.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {

CCTextureCache* g_sharedTextureCache = nullptr;

// The final component of the path, lower-cased: only the file's own name picks its loader,
// never the folders it sits in.
std::string lowerFileName(const std::string& path) {
    // "assets/UI.PNG" gives "ui.png"; a path without a slash is taken whole.
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string fullPathOf(const char* key) { return CCFileUtils::sharedFileUtils()->fullPathForFilename(key); }

}  // namespace

CCTextureCache::CCTextureCache() : m_pTextures(new CCDictionary()) {}

CCTextureCache::~CCTextureCache() { CC_SAFE_RELEASE(m_pTextures); }

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (g_sharedTextureCache == nullptr) g_sharedTextureCache = new CCTextureCache();
    return g_sharedTextureCache;
}

// The pointer is cleared as well, so the next sharedTextureCache call makes a new, empty cache.
void CCTextureCache::purgeSharedTextureCache() { CC_SAFE_RELEASE_NULL(g_sharedTextureCache); }

unsigned int CCTextureCache::count() const { return m_pTextures->count(); }

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) return nullptr;
    if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) return cached;

    const std::string name = lowerFileName(fullPath);
    if (endsWith(name, ".pvr") || endsWith(name, ".pvr.gz") || endsWith(name, ".pvr.ccz")) {
        return addPVRImage(fullPath.c_str());
    }
    if (endsWith(name, ".pkm")) return addETCImage(fullPath.c_str());

    // A suffix that matches none of these keeps kFmtUnKnown, and the file is still offered to
    // CCImage rather than refused.
    CCImage::EImageFormat format = CCImage::kFmtUnKnown;
    if (endsWith(name, ".png"))
        format = CCImage::kFmtPng;
    else if (endsWith(name, ".jpg") || endsWith(name, ".jpeg"))
        format = CCImage::kFmtJpg;
    else if (endsWith(name, ".tif") || endsWith(name, ".tiff"))
        format = CCImage::kFmtTiff;
    else if (endsWith(name, ".webp"))
        format = CCImage::kFmtWebp;

    CCImage* image = new CCImage();
    CCTexture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath.c_str(), format)) {
        texture = new CCTexture2D();
        if (texture->initWithImage(image)) {
            m_pTextures->setObject(texture, fullPath);
            // The dictionary holds its own reference, so this gives up the one from new and leaves
            // the cache as owner.
            texture->release();
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    // The decoded pixels are needed just until the texture is made, so the image goes whether or
    // not that worked.
    image->release();
    return texture;
}

CCTexture2D* CCTextureCache::addPVRImage(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    const std::string fullPath = fullPathOf(path);
    if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) return cached;

    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithPVRFile(fullPath.c_str())) {
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, fullPath);
    // The reference from new is given up later, by the autorelease pool; the dictionary's own
    // reference keeps the texture cached.
    texture->autorelease();
    return texture;
}

// Follows the same steps as addPVRImage, with the ETC loader in place of the PVR one.
CCTexture2D* CCTextureCache::addETCImage(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    const std::string fullPath = fullPathOf(path);
    if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) return cached;

    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithETCFile(fullPath.c_str())) {
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, fullPath);
    texture->autorelease();
    return texture;
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
    // Checked before the key, so a null image gives null even when a texture is cached under that
    // key.
    if (image == nullptr) return nullptr;
    std::string fullPath;
    if (key != nullptr) {
        fullPath = fullPathOf(key);
        if (auto* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) return cached;
    }

    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key != nullptr) {
        m_pTextures->setObject(texture, fullPath);
        texture->autorelease();
    }
    return texture;
}

// Looks up without loading. A relative name finds what addImage stored because both go through
// fullPathOf.
CCTexture2D* CCTextureCache::textureForKey(const char* key) {
    if (key == nullptr) return nullptr;
    return static_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPathOf(key)));
}

// Drops the cache's reference; a texture that someone else has retained lives on, and a later
// addImage loads the file anew.
void CCTextureCache::removeTextureForKey(const char* key) {
    if (key == nullptr) return;
    m_pTextures->removeObjectForKey(fullPathOf(key));
}

}  // namespace engine
