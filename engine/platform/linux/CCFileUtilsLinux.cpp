/*
 * Decides where resources, documents, caches and temporary files live, and turns names into full
 * paths of existing regular files. A relative name has to pass ccIsSafeRelativeName before it is
 * joined to the resource root; an absolute one is tested as it stands. The root is guarded by a
 * mutex, but the data directory is not, so set the latter before other threads ask for folders.
 * Folder strings end in "/", so names are simply appended.
 */
#include "engine/platform/linux/CCFileUtilsLinux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

// The audio engine's loader thread reads the root too.
std::mutex s_resourceRootMutex;
std::string s_resourceRoot;  // empty until first needed or set
std::string s_dataDirectory;

// An empty string becomes "/", the file system's root, so the setters handle an empty folder
// before they get here.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Relative folders from the command line are taken from the current folder, once, so
// full paths stay absolute whatever the process does later.
std::string absoluteFolder(const std::string& folder) {
    // With "/srv" as the current folder, "game" becomes "/srv/game/". If the current folder cannot
    // be read, the name stays relative.
    if (folder.empty() || folder[0] == '/') return withSlash(folder);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) return withSlash(folder);
    return withSlash(std::string(cwd) + "/" + folder);
}

bool isRegularFile(const std::string& path) {
    // stat would stop at an embedded zero byte and test a different, shorter path than the string
    // holds.
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) return "./";
    // readlink writes no terminating zero, so the string is built from the returned length.
    // "/opt/game/bin/app" then gives "/opt/game/bin/".
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Creates the folder and its missing parents.
bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    std::string partial;
    size_t start = 0;
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        partial = folder.substr(0, end);
        // "/a/b/" is tried as "", "/a" and "/a/b", and the empty one is skipped. An existing entry
        // is accepted even if it is a file; the next mkdir or the final isFolder then fails.
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        start = end + 1;
    }
    return isFolder(folder);
}

std::string environmentFolder(const char* variable, const char* homeFallback) {
    const char* value = std::getenv(variable);
    // A relative value is ignored, as the XDG rules ask. With the variable unset and HOME as
    // "/home/u", documents start from "/home/u/.local/share/".
    if (value && value[0] == '/') return withSlash(value);
    const char* home = std::getenv("HOME");
    return withSlash(std::string(home && *home ? home : "/tmp") + homeFallback);
}

// Returns the path even when the folder could not be made, so a result is no proof that the folder
// exists.
std::string ensure(const std::string& folder) {
    makeFolders(folder);
    return folder;
}

}  // namespace

CCFileUtils* CCFileUtils::sharedFileUtils() {
    if (!s_sharedFileUtils) {
        // The shared base-class pointer gets its Linux type here, on first use.
        s_sharedFileUtils = new CCFileUtilsLinux();
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

void CCFileUtilsLinux::setResourceRoot(const std::string& folder) {
    // Worked out before the lock is taken, so the loader thread waits only for the move. An empty
    // root makes getResourceRoot search again.
    std::string root = folder.empty() ? std::string() : absoluteFolder(folder);
    {
        std::lock_guard<std::mutex> lock(s_resourceRootMutex);
        s_resourceRoot = std::move(root);
    }
    // Paths cached from earlier lookups may still point into the old root.
    if (s_sharedFileUtils) s_sharedFileUtils->purgeCachedEntries();
}

std::string CCFileUtilsLinux::getResourceRoot() {
    std::lock_guard<std::mutex> lock(s_resourceRootMutex);
    if (s_resourceRoot.empty()) {
        // The search runs under the lock and its result is kept, so folders created later are not
        // noticed. An executable in "/usr/bin/" tries "/usr/bin/Resources/", then
        // "/usr/bin/../share/lanternfall/".
        const std::string exe = executableFolder();
        const std::string besideExecutable = exe + "Resources/";
        const std::string installed = exe + "../share/lanternfall/";
        if (isFolder(besideExecutable)) {
            s_resourceRoot = besideExecutable;
        } else if (isFolder(installed)) {
            s_resourceRoot = installed;
        } else {
            // Neither folder exists: keep a definite path, so lookups just find no file.
            s_resourceRoot = besideExecutable;
        }
    }
    return s_resourceRoot;
}

void CCFileUtilsLinux::setDataDirectory(const std::string& folder) {
    // Empty is kept as empty, since it is the mark for using the environment's folders.
    s_dataDirectory = folder.empty() ? std::string() : absoluteFolder(folder);
}

std::string CCFileUtilsLinux::documentsFolder() {
    if (!s_dataDirectory.empty()) return s_dataDirectory + "Documents/";
    return environmentFolder("XDG_DATA_HOME", "/.local/share") + "lanternfall/";
}

std::string CCFileUtilsLinux::cachesFolder() {
    if (!s_dataDirectory.empty()) return s_dataDirectory + "Caches/";
    return environmentFolder("XDG_CACHE_HOME", "/.cache") + "lanternfall/";
}

std::string CCFileUtilsLinux::getDocumentsPath() { return ensure(documentsFolder()); }

std::string CCFileUtilsLinux::getCachesPath() { return ensure(cachesFolder()); }

std::string CCFileUtilsLinux::getTemporaryPath() {
    if (!s_dataDirectory.empty()) return ensure(s_dataDirectory + "tmp/");
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored in favour of "/tmp", so the result does not depend on the
    // current folder.
    return ensure(withSlash(tmp && tmp[0] == '/' ? tmp : "/tmp"));
}

std::string CCFileUtilsLinux::getWritablePath() { return getDocumentsPath(); }

bool CCFileUtilsLinux::isAbsolutePath(const std::string& strPath) {
    // A leading "~" is an ordinary name here: nothing expands it.
    return !strPath.empty() && strPath[0] == '/';
}

bool CCFileUtilsLinux::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty()) return false;
    if (isAbsolutePath(strFilePath)) return isRegularFile(strFilePath);
    if (!ccIsSafeRelativeName(strFilePath)) return false;
    return isRegularFile(getResourceRoot() + strFilePath);
}

std::string CCFileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                                 const std::string& strFilename) {
    if (isAbsolutePath(strDirectory)) {
        // No slash is added between the two: "/a" with "b.png" gives "/ab.png", so the directory
        // must bring its own.
        std::string path = strDirectory + strFilename;
        return isRegularFile(path) ? path : std::string();
    }
    // Relative folders resolve inside the resources folder and never above it.
    const std::string relative = strDirectory + strFilename;
    // Tests the joined name, because two harmless halves such as "ui/." and "./x" make "ui/../x".
    if (!ccIsSafeRelativeName(relative)) return std::string();
    std::string path = getResourceRoot() + relative;
    // An empty result means that no regular file was found.
    return isRegularFile(path) ? path : std::string();
}

}  // namespace engine
