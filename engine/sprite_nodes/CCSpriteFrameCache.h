#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/cocoa/CCKeyedHash.h"
#include "engine/cocoa/CCObject.h"

namespace engine {

class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

// Every sprite frame of the loaded sprite sheets by name, plus alias names. Sheets are
// property lists of formats 0 to 3 beside one texture. Frames are added and removed sheet by
// sheet; a frame name defined twice keeps its first definition. Main thread only.
class CCSpriteFrameCache : public CCObject {
public:
    CCSpriteFrameCache() = default;
    ~CCSpriteFrameCache() override;

    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    bool init();

    // Loads the sheet once per path as given. A sheet whose texture cannot be loaded adds
    // nothing and may be tried again.
    void addSpriteFramesWithFile(const char* plist);
    // The same with a texture file named by the caller instead of the sheet's metadata.
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithFile(const char* plist, CCTexture2D* texture);
    void addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture);

    // Removes the frames and aliases this sheet added; a frame of the same name that another
    // sheet defined first stays.
    void removeSpriteFramesFromFile(const char* plist);
    // Removes the listed frames that no loaded sheet file added, with their aliases.
    void removeSpriteFramesFromDictionary(CCDictionary* dictionary);

    // The frame under the name or under the frame name the alias names; null when unknown.
    CCSpriteFrame* spriteFrameByName(const char* name);

    bool isFileLoaded(const char* plist) const;
    unsigned int frameCount() const;
    unsigned int aliasCount() const;

private:
    void addFrames(CCDictionary* dictionary, CCTexture2D* texture, const std::string& owner);
    void removeFrames(CCDictionary* dictionary, const std::string* owner);
    bool loadSheet(const char* plist, CCTexture2D* texture, const char* textureFileName);

    CCDictionary* m_pSpriteFrames = nullptr;
    CCDictionary* m_pSpriteFramesAliases = nullptr;
    std::vector<std::string> m_loadedFileNames;  // in loading order, as given
    // Which sheet (path as given, "" for dictionaries added directly) added each frame and
    // alias, so that removing one sheet leaves another's frames alone. Frame names come
    // from sheet files, so they are hashed with the keyed hash.
    std::unordered_map<std::string, std::string, CCKeyedStringHash> m_frameOwners;
    std::unordered_map<std::string, std::string, CCKeyedStringHash> m_aliasOwners;
};

}  // namespace engine
