#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class CCArray;
class CCDictionary;

// Turns the short resource names of the game and the engine into full paths through
// ordered search paths and resolution folders, reads whole files and names the folder the
// game may write to. The one instance is the platform's subclass. Main thread only.
class CCFileUtils {
public:
    static CCFileUtils* sharedFileUtils();
    static void purgeFileUtils();

    virtual ~CCFileUtils();

    // A number identifying the class, for script bindings.
    virtual long getClassTypeInfo();

    virtual void purgeCachedEntries();

    // Reads the whole regular file the name resolves to. Returns a new buffer that the
    // caller frees with delete[], and its size; or null with size 0.
    virtual unsigned char* getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize);

    // Reads one entry of a zip archive (names compared case-sensitively). Same ownership.
    virtual unsigned char* getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                              unsigned long* pSize);

    // The full path of the first candidate found through the search paths and resolution
    // folders; absolute names come back as they are, and misses come back unchanged.
    virtual std::string fullPathForFilename(const char* pszFileName);
    // The same path without a copy, for names looked up again and again (sound effects): each
    // distinct path is kept once for the life of the process, so the text stays valid through
    // later lookups, changes of the search and the end of this object. A path already kept
    // costs no allocation.
    const std::string& cachedFullPathForFilename(const char* pszFileName);

    // Reads a lookup dictionary file (metadata/version 1, "filenames" mapping names to
    // replacement names). Wrong or missing versions are ignored.
    virtual void loadFilenameLookupDictionaryFromFile(const char* filename);
    virtual void setFilenameLookupDictionary(CCDictionary* pFilenameLookupDict);

    // The relative file's folder followed by the (looked up) name. The text lives until
    // the autorelease pool drains. Names that would leave that folder give "".
    virtual const char* fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();

    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual void addSearchPath(const char* path);
    virtual void removeSearchPath(const char* path);
    virtual const std::vector<std::string>& getSearchPaths();

    // The folder the game may write to; ends in "/".
    virtual std::string getWritablePath() = 0;
    // True when a regular file exists at the (resource-relative or absolute) path.
    virtual bool isFileExist(const std::string& strFilePath) = 0;
    virtual bool isAbsolutePath(const std::string& strPath);

    virtual void setPopupNotify(bool bNotify);
    virtual bool isPopupNotify();

    virtual bool init();

    // Looked-up name: the lookup dictionary's replacement, when it holds a safe one.
    virtual std::string getNewFilename(const char* pszFileName);
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                           const std::string& strFilename);

    // Property-list files: the platform reads XML and binary lists and writes XML.
    // Returned containers carry one reference that the caller owns.
    virtual CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& filename);
    // On failure `reason`, when given, says why (the system's reason for a failed write).
    virtual bool writeToFile(CCDictionary* dict, const std::string& fullPath, std::string* reason = nullptr);
    virtual CCArray* createCCArrayWithContentsOfFile(const std::string& filename);

protected:
    CCFileUtils();

    CCDictionary* m_pFilenameLookupDict = nullptr;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_strDefaultResRootPath;
    // Ordered so that a name is found without making a string of it.
    std::map<std::string, std::string, std::less<>> m_fullPathCache;

    static CCFileUtils* s_sharedFileUtils;
};

// True when a name taken from data stays inside the folder it is resolved in: no NUL
// byte and no ".." component.
bool ccIsSafeRelativeName(const std::string& name);

// Writes the bytes to a new temporary file in the target's folder (made with mkstemp, so
// never through a planted link), syncs it and renames it over the target, so a failed write
// never damages the old file. On failure `reason`, when given, holds the system's reason
// ("No space left on device").
bool ccWriteFileAtomically(const std::string& path, const void* data, size_t length,
                           std::string* reason = nullptr);

// Whether a file name is one of ccWriteFileAtomically's temporary files: "." + the target's
// name + ".tmp-" + six letters or digits.
bool ccIsTemporarySaveName(const std::string& name);

// Removes the temporary files that saves killed part-way left in the folder (only names
// ccIsTemporarySaveName accepts, and only regular files or links, never followed). Returns
// how many went.
int ccRemoveStaleTemporaryFiles(const std::string& folder);

// Reads a whole data file (a save, a queue, settings) without trusting what is at the path:
// it is opened without blocking, so a named pipe or device in its place never stalls the
// caller, it must be a regular file of at most maxLength bytes, checked before any byte is
// read, and with followLinks false a symbolic link in its place is refused. On failure
// false; `reason` holds why and `error` the system's error number (ENOENT: no file).
bool ccReadDataFile(const std::string& path, size_t maxLength, std::string* bytes,
                    std::string* reason = nullptr, int* error = nullptr, bool followLinks = true);

}  // namespace engine
