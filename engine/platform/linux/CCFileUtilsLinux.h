#pragma once

#include <string>

#include "engine/platform/CCFileUtils.h"

namespace engine {

// File lookup on Linux: relative names resolve inside the resources folder, absolute
// ones through the file system; the writable folder is the documents folder.
//
// Folders: the resources folder is <executable's folder>/Resources, else
// <prefix>/share/lanternfall beside the executable's bin folder, unless set with
// setResourceRoot (--resources). The documents, caches and temporary folders follow the
// XDG variables and TMPDIR, or all sit under the folder given to setDataDirectory
// (--data-dir) as Documents/, Caches/ and tmp/. Set both before the first lookup.
class CCFileUtilsLinux : public CCFileUtils {
public:
    std::string getWritablePath() override;
    bool isFileExist(const std::string& strFilePath) override;
    bool isAbsolutePath(const std::string& strPath) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                   const std::string& strFilename) override;

    CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& filename) override;
    bool writeToFile(CCDictionary* dict, const std::string& fullPath, std::string* reason = nullptr) override;
    CCArray* createCCArrayWithContentsOfFile(const std::string& filename) override;

    // The resources folder, always ending in "/".
    static void setResourceRoot(const std::string& folder);
    static std::string getResourceRoot();

    // Puts the documents, caches and temporary folders under one folder; "" goes back to
    // the XDG defaults.
    static void setDataDirectory(const std::string& folder);
    // Each ends in "/" and is created (owner-only) on first request when missing.
    static std::string getDocumentsPath();
    static std::string getCachesPath();
    static std::string getTemporaryPath();
    // The documents and caches folders named as above, nothing made: for paths worked out
    // before the program may write (whoever writes there makes the folder).
    static std::string documentsFolder();
    static std::string cachesFolder();

private:
    friend class CCFileUtils;
    CCFileUtilsLinux() = default;
};

}  // namespace engine
