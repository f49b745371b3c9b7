#pragma once

#include <map>
#include <mutex>
#include <string>

namespace engine {
class CCImage;
}

namespace razorbill {

// A process-wide cache of platform images by key (a name or a path), with loaders that
// find an image among the resources by name or read it from a path and may remember it.
// Every access holds one lock, loading included, so threads using the cache take turns.
// The application drops the whole cache on a memory warning.
class RZImageCache {
public:
    // The instance, created on first use.
    static RZImageCache* sharedImageCache();
    // Drops the instance and every image in it. Main thread, while no other thread uses it.
    static void purgeSharedImageCache();

    // A resource image by name: ".png" is added unless the name ends in ".png", ".jpg" or
    // ".jpeg"; the plain file is preferred, the "@2x" file is tried when it is missing and
    // the screen's scale is above 1. Remembered under the (extended) name when cache is set.
    // Autoreleased, or null.
    engine::CCImage* imageNamed(const char* name, bool cache);
    // The same, trying the "@2x" file whatever the screen's scale.
    engine::CCImage* imageNamed2x(const char* name, bool cache);
    // The cached image of the path, else the image read from it.
    engine::CCImage* imageWithFilePath(const char* path, bool cache);
    engine::CCImage* imageWithFilePath2x(const char* path, bool cache);

    void addImage(engine::CCImage* image, const char* key);
    engine::CCImage* imageForKey(const char* key);
    void removeImageForKey(const char* key);
    void removeAllImages();
    // Drops every image held by nothing but the cache.
    void removeUnusedImages();
    // Drops every key under which this image is stored.
    void removeImage(engine::CCImage* image);

    size_t count();

    // The screen's scale: the director's content scale factor.
    static float screenScale();

    ~RZImageCache();

private:
    RZImageCache() = default;

    engine::CCImage* lookUp(const std::string& name, bool cache, bool always2x);
    engine::CCImage* loadPath(const std::string& path, bool cache);
    void store(engine::CCImage* image, const std::string& key);

    std::map<std::string, engine::CCImage*> images_;
    std::mutex dictLock_;
};

}  // namespace razorbill
