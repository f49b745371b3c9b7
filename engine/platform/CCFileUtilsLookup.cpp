#include "platform/CCFileUtils.h"

#include "cocoa/CCAutoreleasePool.h"

namespace engine {

// Placeholder until the containers are in: no lookup dictionary.
void CCFileUtils::setFilenameLookupDictionary(CCDictionary*) { m_fullPathCache.clear(); }
std::string CCFileUtils::getNewFilename(const char* pszFileName) { return pszFileName ? pszFileName : ""; }
void CCFileUtils::loadFilenameLookupDictionaryFromFile(const char*) {}
const char* CCFileUtils::fullPathFromRelativeFile(const char*, const char*) { return ""; }

}  // namespace engine
