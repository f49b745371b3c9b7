/*
 * Loads sprite sheets into a table of frames by name and a table of aliases that map to frame
 * names, and looks frames up through both. Loading a file goes through loadSheet, which finds the
 * texture, and then addFrames, which parses the entries according to the sheet's format. Two owner
 * maps run beside the tables and record which sheet added each name; removal consults them, so a
 * table and its owner map have to change together. The list of loaded file names prevents a second
 * load and also tells removeFrames whether an owner is still in use.
 */
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

#include <algorithm>
#include <cmath>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

CCSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// Sheet values are texts; anything else (a damaged sheet) reads as missing.
const char* textOf(CCDictionary* dictionary, const char* key) {
    // A dynamic_cast of null gives null, so an absent key and a value of another type both end in
    // the default.
    CCString* value = dynamic_cast<CCString*>(dictionary->objectForKey(std::string(key)));
    return value ? value->getCString() : "";
}

float floatOf(CCDictionary* dictionary, const char* key) {
    CCString* value = dynamic_cast<CCString*>(dictionary->objectForKey(std::string(key)));
    return value ? value->floatValue() : 0.f;
}

int intOf(CCDictionary* dictionary, const char* key) {
    CCString* value = dynamic_cast<CCString*>(dictionary->objectForKey(std::string(key)));
    return value ? value->intValue() : 0;
}

bool boolOf(CCDictionary* dictionary, const char* key) {
    CCString* value = dynamic_cast<CCString*>(dictionary->objectForKey(std::string(key)));
    return value ? value->boolValue() : false;
}

CCDictionary* dictionaryOf(CCDictionary* dictionary, const char* key) {
    return dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string(key)));
}

int formatOf(CCDictionary* sheet) {
    CCDictionary* metadata = dictionaryOf(sheet, "metadata");
    // A sheet without metadata, or without a format in it, counts as format 0.
    return metadata ? intOf(metadata, "format") : 0;
}

// The sheet's own name with its extension replaced by ".png"; only a dot in the final file
// name starts the extension, never one in a folder name.
std::string pngBesideSheet(const std::string& plist) {
    const size_t slash = plist.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = plist.rfind('.');
    // Example: "ui/hero.plist" has its name at index 3 and its dot at 7, giving "ui/hero.png". In
    // "v1.2/hero" the dot at 2 lies before the name at 5, so the whole path is kept and becomes
    // "v1.2/hero.png".
    if (dot == std::string::npos || dot < nameStart) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new CCSpriteFrameCache();
        s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

// The next call of sharedSpriteFrameCache builds a new, empty cache, since the pointer is reset to
// null.
void CCSpriteFrameCache::purgeSharedSpriteFrameCache() { CC_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache); }

CCSpriteFrameCache::~CCSpriteFrameCache() {
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
}

// Creates both tables, which the other methods use without a null check, so it has to run before
// them. Calling it again empties the cache, including the owner maps and the list of loaded files.
bool CCSpriteFrameCache::init() {
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
    m_pSpriteFrames = new CCDictionary();
    m_pSpriteFramesAliases = new CCDictionary();
    m_loadedFileNames.clear();
    m_frameOwners.clear();
    m_aliasOwners.clear();
    return true;
}

bool CCSpriteFrameCache::isFileLoaded(const char* plist) const {
    if (!plist) return false;
    // Paths are compared as plain text, so two spellings of the same file count as two sheets.
    return std::find(m_loadedFileNames.begin(), m_loadedFileNames.end(), plist) != m_loadedFileNames.end();
}

unsigned int CCSpriteFrameCache::frameCount() const { return m_pSpriteFrames->count(); }
unsigned int CCSpriteFrameCache::aliasCount() const { return m_pSpriteFramesAliases->count(); }

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist) { loadSheet(plist, nullptr, nullptr); }

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
    // A null name must stop here, because loadSheet takes null for both texture arguments as a
    // request to use the sheet's own texture name.
    if (!textureFileName) return;
    loadSheet(plist, nullptr, textureFileName);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, CCTexture2D* texture) {
    if (!texture) return;
    loadSheet(plist, texture, nullptr);
}

// Picks the texture in this order: the one passed in, the file named by the caller, the name in
// the sheet's metadata, and last a ".png" beside the sheet. Returns true only when a texture was
// found and the sheet was handed to addFrames.
bool CCSpriteFrameCache::loadSheet(const char* plist, CCTexture2D* texture, const char* textureFileName) {
    if (!plist || isFileLoaded(plist)) return false;

    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(plist);
    CCDictionary* sheet = files->createCCDictionaryWithContentsOfFile(fullPath);
    if (!sheet) return false;

    if (!texture) {
        std::string texturePath;
        if (textureFileName) {
            texturePath = textureFileName;
        } else {
            CCDictionary* metadata = dictionaryOf(sheet, "metadata");
            const char* named = metadata ? textOf(metadata, "textureFileName") : "";
            if (named[0] != '\0') {
                // A name from the metadata is resolved against the sheet's full path, while the
                // fallback below builds on the path as the caller gave it.
                texturePath = files->fullPathFromRelativeFile(named, fullPath.c_str());
            } else {
                texturePath = pngBesideSheet(plist);
            }
        }
        // An unsafe or missing name gives an empty path, which loads nothing.
        if (!texturePath.empty())
            texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    }

    const bool loaded = texture != nullptr;
    if (!loaded)
        CCLog("CCSpriteFrameCache::addSpriteFramesWithFile(): %s: its texture cannot be loaded", plist);
    if (loaded) {
        addFrames(sheet, texture, plist);
        // Recorded only after the texture was found, so a failed load can be tried again. The same
        // text serves as owner in addFrames and has to match it exactly for removal to work.
        m_loadedFileNames.push_back(plist);
    }
    sheet->release();
    return loaded;
}

void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture) {
    if (!dictionary) return;
    // The empty owner marks frames that came from no sheet file.
    addFrames(dictionary, texture, std::string());
}

void CCSpriteFrameCache::addFrames(CCDictionary* dictionary, CCTexture2D* texture, const std::string& owner) {
    CCDictionary* frames = dictionaryOf(dictionary, "frames");
    if (!frames) return;
    const int format = formatOf(dictionary);
    // An unsupported format is rejected before any entry is touched, which lets the last branch
    // below stand for format 3 alone.
    if (format < 0 || format > 3) return;

    CCDictElement* element = nullptr;
    CCDICT_FOREACH(frames, element) {
        CCDictionary* frameDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (!frameDict) continue;
        const std::string name = element->getStrKeyString();
        // The first definition wins. Skipping here also leaves its owner unchanged and passes over
        // any aliases listed with the later definition.
        if (m_pSpriteFrames->objectForKey(name)) continue;

        CCSpriteFrame* frame = new CCSpriteFrame();
        if (format == 0) {
            const float x = floatOf(frameDict, "x");
            const float y = floatOf(frameDict, "y");
            const float w = floatOf(frameDict, "width");
            const float h = floatOf(frameDict, "height");
            const float ox = floatOf(frameDict, "offsetX");
            const float oy = floatOf(frameDict, "offsetY");
            // Some tools write negative original sizes.
            const int ow = std::abs(intOf(frameDict, "originalWidth"));
            const int oh = std::abs(intOf(frameDict, "originalHeight"));
            frame->initWithTexture(texture, CCRect(x, y, w, h), false, CCPoint(ox, oy),
                                   CCSize(static_cast<float>(ow), static_cast<float>(oh)));
        } else if (format == 1 || format == 2) {
            const CCRect rect = CCRectFromString(textOf(frameDict, "frame"));
            // Format 1 has no rotation, so a "rotated" key in such a sheet is ignored.
            const bool rotated = format == 2 && boolOf(frameDict, "rotated");
            const CCPoint offset = CCPointFromString(textOf(frameDict, "offset"));
            const CCSize sourceSize = CCSizeFromString(textOf(frameDict, "sourceSize"));
            frame->initWithTexture(texture, rect, rotated, offset, sourceSize);
        } else {
            const CCSize spriteSize = CCSizeFromString(textOf(frameDict, "spriteSize"));
            const CCPoint spriteOffset = CCPointFromString(textOf(frameDict, "spriteOffset"));
            const CCSize sourceSize = CCSizeFromString(textOf(frameDict, "spriteSourceSize"));
            const CCRect textureRect = CCRectFromString(textOf(frameDict, "textureRect"));
            const bool rotated = boolOf(frameDict, "textureRotated");
            if (CCArray* aliases = dynamic_cast<CCArray*>(frameDict->objectForKey(std::string("aliases")))) {
                // One string with the frame's name is shared by all its aliases. An alias that
                // already exists is redirected to this frame, and its owner is replaced along with
                // it so that both maps agree.
                CCString* target = CCString::create(name);
                for (CCObject* object : *aliases) {
                    CCString* alias = dynamic_cast<CCString*>(object);
                    if (!alias) continue;
                    m_pSpriteFramesAliases->setObject(target, alias->getString());
                    m_aliasOwners[alias->getString()] = owner;
                }
            }
            // Format 3 takes the position from textureRect but the size from spriteSize; the size
            // inside textureRect is not used.
            frame->initWithTexture(
                texture,
                CCRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height),
                rotated, spriteOffset, sourceSize);
        }
        m_pSpriteFrames->setObject(frame, name);
        m_frameOwners[name] = owner;
        // The table holds its own reference from setObject, so the one from new is given back
        // here.
        frame->release();
    }
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
    if (!plist) return;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // The cache keeps no list of frames per sheet, so the file is read again to learn their names.
    // Aliases need no such reading, as m_aliasOwners can be searched by owner.
    CCDictionary* sheet = files->createCCDictionaryWithContentsOfFile(files->fullPathForFilename(plist));
    const std::string owner = plist;
    if (sheet) {
        removeFrames(sheet, &owner);
        sheet->release();
    }
    // Aliases the sheet added go with it, even those of frames another sheet defined.
    for (auto it = m_aliasOwners.begin(); it != m_aliasOwners.end();) {
        if (it->second == owner) {
            // The table entry goes first, because it->first is no longer valid once the iterator
            // is erased.
            m_pSpriteFramesAliases->removeObjectForKey(it->first);
            it = m_aliasOwners.erase(it);
        } else {
            ++it;
        }
    }
    // Forgetting the name lets the same sheet be loaded again later.
    m_loadedFileNames.erase(std::remove(m_loadedFileNames.begin(), m_loadedFileNames.end(), owner),
                            m_loadedFileNames.end());
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary* dictionary) {
    if (!dictionary) return;
    removeFrames(dictionary, nullptr);
}

// A non-null owner limits removal to the frames of that sheet and leaves aliases to the caller. A
// null owner means a bare dictionary and handles the aliases here too.
void CCSpriteFrameCache::removeFrames(CCDictionary* dictionary, const std::string* owner) {
    CCDictionary* frames = dictionaryOf(dictionary, "frames");
    if (!frames) return;

    // Frames are removed only by the sheet that added them: the file given, or (for a bare
    // dictionary) no sheet file still loaded.
    auto removable = [&](const std::string& name) {
        // Example: if "a.plist" and "b.plist" both list "hero" and a was loaded first, the owner
        // is "a.plist". Removing b then leaves "hero" in place, and so does removing a bare
        // dictionary while a is loaded.
        auto it = m_frameOwners.find(name);
        if (it == m_frameOwners.end()) return false;
        if (owner) return it->second == *owner;
        return !isFileLoaded(it->second.c_str()) || it->second.empty();
    };

    CCArray* keysToRemove = CCArray::create();
    std::vector<std::string> removed;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(frames, element) {
        const std::string& name = element->getStrKeyString();
        if (!m_pSpriteFrames->objectForKey(name) || !removable(name)) continue;
        keysToRemove->addObject(CCString::create(name));
        // Names are copied, since they are needed after the frames are gone, to clear the owners
        // and to find matching aliases.
        removed.push_back(name);
    }
    m_pSpriteFrames->removeObjectsForKeys(keysToRemove);
    for (const std::string& name : removed) m_frameOwners.erase(name);

    if (!owner) {
        // Aliases of the removed frames that no loaded sheet file added.
        for (auto it = m_aliasOwners.begin(); it != m_aliasOwners.end();) {
            // The alias table stores the frame name as a string, so an alias belongs to a removed
            // frame when that string is among the removed names.
            CCString* target = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(it->first));
            const bool ofRemoved =
                target && std::find(removed.begin(), removed.end(), target->getString()) != removed.end();
            if (ofRemoved && (it->second.empty() || !isFileLoaded(it->second.c_str()))) {
                m_pSpriteFramesAliases->removeObjectForKey(it->first);
                it = m_aliasOwners.erase(it);
            } else {
                ++it;
            }
        }
    }
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name) {
    if (!name) return nullptr;
    const std::string key = name;
    // A real frame takes precedence over an alias of the same name. The cast needs no check
    // because addFrames stores nothing but sprite frames in this table.
    if (CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(key))) return frame;
    CCString* target = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(key));
    // Only one step is followed: with alias "start" for frame "run1", asking for "start" finds
    // "run1" among the frames. An alias whose frame has been removed, or whose target is itself an
    // alias, gives null.
    CCSpriteFrame* frame =
        target ? static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(target->getString())) : nullptr;
    // Quiet on a miss: callers probe names (an animation's numbered frames end at the first
    // missing one); those that need the frame say so.
    return frame;
}

}  // namespace engine
