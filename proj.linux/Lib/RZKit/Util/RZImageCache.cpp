/*
 * Keeps decoded images by key so that a repeated request doesn't read the file again. Requests by
 * name are resolved against the resource folder, with an "@2x" file as the fallback, while
 * requests by path use the path as it stands; both share one map with images added by hand. The
 * map holds one reference for each entry, and images handed out are autoreleased, so a caller who
 * keeps one must retain it. One lock guards the shared instance and another the map.
 */
#include "Lib/RZKit/Util/RZImageCache.h"

#include <sys/stat.h>

#include "engine/CCDirector.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"

using engine::CCImage;

namespace razorbill {

namespace {

std::mutex s_instanceLock;
RZImageCache* s_instance = nullptr;

bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    // The length is compared first because the subtraction is unsigned: a text shorter than the
    // suffix would give a huge start position and make compare throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isFile(const std::string& path) {
    struct stat info;
    // A directory or other special file counts as missing, as does an empty path.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "<name>@2x<ext>" before the first of ".png", ".jpg", ".jpeg" the name ends with, else
// "<name>@2x".
std::string twoXName(const std::string& name) {
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        if (endsWith(name, ext)) {
            const size_t cut = name.size() - std::string(ext).size();
            return name.substr(0, cut) + "@2x" + name.substr(cut);
        }
    }
    return name + "@2x";
}

// The resource's full path, or "" when there is none.
std::string resourcePath(const std::string& name) {
    const std::string path = engine::CCFileUtilsLinux::getResourceRoot() + name;
    return isFile(path) ? path : std::string();
}

// A new image (one reference for the caller) from the file, or null.
CCImage* readImage(const std::string& path) {
    if (path.empty()) return nullptr;
    auto* image = new CCImage();
    if (!image->initWithImageFile(path.c_str(), CCImage::kFmtUnKnown)) {
        // The new image still has its one reference, so this release frees it.
        image->release();
        return nullptr;
    }
    return image;
}

// Hands the caller's reference to the autorelease pool; null passes through, so a failed read
// needs no test of its own.
CCImage* autoreleased(CCImage* image) {
    if (image) image->autorelease();
    return image;
}

}  // namespace

RZImageCache* RZImageCache::sharedImageCache() {
    std::lock_guard<std::mutex> lock(s_instanceLock);
    if (!s_instance) s_instance = new RZImageCache();
    return s_instance;
}

// Pointers got earlier from sharedImageCache are invalid after this, and the next call there
// starts an empty cache. Images that others have retained live on.
void RZImageCache::purgeSharedImageCache() {
    std::lock_guard<std::mutex> lock(s_instanceLock);
    delete s_instance;
    s_instance = nullptr;
}

RZImageCache::~RZImageCache() {
    for (auto& entry : images_) entry.second->release();
}

float RZImageCache::screenScale() { return engine::CCDirector::sharedDirector()->getContentScaleFactor(); }

// Callers must hold dictLock_ and pass a real image. It isn't locked here because a std::mutex
// can't be taken twice by one thread.
void RZImageCache::store(CCImage* image, const std::string& key) {
    auto it = images_.find(key);
    if (it != images_.end()) {
        // The same image under the same key already has its reference; a second retain would never
        // be matched by a release.
        if (it->second == image) return;
        it->second->release();
        images_.erase(it);
    }
    image->retain();
    images_[key] = image;
}

CCImage* RZImageCache::lookUp(const std::string& requested, bool cache, bool always2x) {
    std::string name = requested;
    // The endings are case-sensitive, so "hero" becomes "hero.png" but "HERO.PNG" becomes
    // "HERO.PNG.png".
    if (!endsWith(name, ".png") && !endsWith(name, ".jpg") && !endsWith(name, ".jpeg")) name += ".png";

    // The lock is held through the file read, so two threads asking for one image don't both load
    // it; other users of the map wait for that time.
    std::lock_guard<std::mutex> lock(dictLock_);
    auto it = images_.find(name);
    if (it != images_.end()) {
        // The extra reference keeps the image alive for the caller even if its entry is removed
        // right afterwards.
        it->second->retain();
        return autoreleased(it->second);
    }
    std::string path = resourcePath(name);
    // The plain file wins even with always2x, which merely allows the fallback at a screen scale
    // of 1.
    if (path.empty() && (always2x || screenScale() > 1.0f)) path = resourcePath(twoXName(name));
    CCImage* image = readImage(path);
    if (image && cache) store(image, name);
    return autoreleased(image);
}

CCImage* RZImageCache::imageNamed(const char* name, bool cache) {
    if (!name) return nullptr;
    return lookUp(name, cache, false);
}

CCImage* RZImageCache::imageNamed2x(const char* name, bool cache) {
    if (!name) return nullptr;
    return lookUp(name, cache, true);
}

// The path is the key exactly as given, with no ending added and no "@2x" file tried. Two
// spellings of one path therefore make two entries.
CCImage* RZImageCache::loadPath(const std::string& path, bool cache) {
    std::lock_guard<std::mutex> lock(dictLock_);
    auto it = images_.find(path);
    if (it != images_.end()) {
        it->second->retain();
        return autoreleased(it->second);
    }
    CCImage* image = readImage(isFile(path) ? path : std::string());
    if (image && cache) store(image, path);
    return autoreleased(image);
}

CCImage* RZImageCache::imageWithFilePath(const char* path, bool cache) {
    if (!path) return nullptr;
    return loadPath(path, cache);
}

CCImage* RZImageCache::imageWithFilePath2x(const char* path, bool cache) {
    if (!path) return nullptr;
    return loadPath(path, cache);
}

void RZImageCache::addImage(CCImage* image, const char* key) {
    if (!image || !key) return;
    std::lock_guard<std::mutex> lock(dictLock_);
    // The cache takes its own reference and the caller keeps theirs. An image already under this
    // key is replaced.
    store(image, key);
}

CCImage* RZImageCache::imageForKey(const char* key) {
    if (!key) return nullptr;
    std::lock_guard<std::mutex> lock(dictLock_);
    // The key must match exactly: an image loaded as imageNamed("hero") is found under "hero.png",
    // not "hero". This never reads a file.
    auto it = images_.find(key);
    if (it == images_.end()) return nullptr;
    it->second->retain();
    return autoreleased(it->second);
}

void RZImageCache::removeImageForKey(const char* key) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(dictLock_);
    auto it = images_.find(key);
    if (it == images_.end()) return;
    it->second->release();
    images_.erase(it);
}

void RZImageCache::removeAllImages() {
    std::lock_guard<std::mutex> lock(dictLock_);
    for (auto& entry : images_) entry.second->release();
    images_.clear();
}

void RZImageCache::removeUnusedImages() {
    std::lock_guard<std::mutex> lock(dictLock_);
    for (auto it = images_.begin(); it != images_.end();) {
        // A count of 1 means the cache's reference is the last one. An image stored under two keys
        // counts 2 and stays, as does one whose autorelease is still pending.
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

void RZImageCache::removeImage(CCImage* image) {
    if (!image) return;
    std::lock_guard<std::mutex> lock(dictLock_);
    // The walk doesn't stop at the first match, since one image may be stored under several keys,
    // each with its own reference.
    for (auto it = images_.begin(); it != images_.end();) {
        if (it->second == image) {
            it->second->release();
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t RZImageCache::count() {
    std::lock_guard<std::mutex> lock(dictLock_);
    // Entries are counted, so an image under two keys counts twice.
    return images_.size();
}

}  // namespace razorbill
