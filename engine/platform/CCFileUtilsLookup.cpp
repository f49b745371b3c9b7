// The lookup dictionary and names relative to another file.
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"

namespace engine {

// Retaining the new dictionary before releasing the old one keeps it alive when the caller passes
// the one already held. The path cache is emptied because its entries may rest on the previous
// names. Null turns the lookup off.
void CCFileUtils::setFilenameLookupDictionary(CCDictionary* pFilenameLookupDict) {
    m_fullPathCache.clear();
    if (pFilenameLookupDict) pFilenameLookupDict->retain();
    if (m_pFilenameLookupDict) m_pFilenameLookupDict->release();
    m_pFilenameLookupDict = pFilenameLookupDict;
}

std::string CCFileUtils::getNewFilename(const char* pszFileName) {
    std::string name = pszFileName ? pszFileName : "";
    if (!m_pFilenameLookupDict || name.empty()) return name;
    // A missing key or a value that is not a string both end as null here, and the caller gets its
    // own name back.
    CCString* replacement = dynamic_cast<CCString*>(m_pFilenameLookupDict->objectForKey(name));
    if (!replacement || replacement->length() == 0) return name;
    // Replacement names come from data: they stay relative and inside the search folders.
    const std::string& text = replacement->getString();
    if (text[0] == '/' || !ccIsSafeRelativeName(text)) return name;
    return text;
}

void CCFileUtils::loadFilenameLookupDictionaryFromFile(const char* filename) {
    if (!filename) return;
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    CCDictionary* dict = createCCDictionaryWithContentsOfFile(fullPath);
    if (!dict) return;
    CCDictionary* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"));
    CCString* version = metadata ? dynamic_cast<CCString*>(metadata->objectForKey("version")) : nullptr;
    if (version && version->intValue() == 1) {
        // If "filenames" is absent or not a dictionary, null is passed and the lookup in force is
        // dropped. A file of another version leaves it untouched.
        setFilenameLookupDictionary(dynamic_cast<CCDictionary*>(dict->objectForKey("filenames")));
    }
    // The nested names outlive this release because setFilenameLookupDictionary retained them.
    dict->release();
}

const char* CCFileUtils::fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile) {
    const std::string relative = pszRelativeFile ? pszRelativeFile : "";
    const std::string name = getNewFilename(pszFilename);
    std::string result;
    // A name from a sheet stays beside the sheet: no absolute names, no way up.
    if (!name.empty() && name[0] != '/' && ccIsSafeRelativeName(name)) {
        // The folder keeps its slash: "ui/sheet.plist" with "a.png" gives "ui/a.png", while
        // "sheet.plist" gives just "a.png".
        const size_t slash = relative.rfind('/');
        result = (slash == std::string::npos ? std::string() : relative.substr(0, slash + 1)) + name;
    }
    // The pointer leads into the CCString made here, so copy the text if it must outlast that
    // object.
    return CCString::create(result)->getCString();
}

}  // namespace engine
