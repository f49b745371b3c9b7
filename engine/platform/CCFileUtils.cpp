/*
 * Resolves short resource names to full paths, reads files and zip entries whole, and writes files
 * by replacing them in one step. A lookup goes from fullPathForFilename through the cache, then
 * over search paths and resolution folders by way of getPathForFilename to the platform's
 * isFileExist; the first hit is cached. The free functions at the top stand apart from the class
 * and handle data files: ccWriteFileAtomically makes temporary names that
 * ccRemoveStaleTemporaryFiles recognises later, and openDataFile and readUpTo serve both
 * ccReadDataFile and getFileData. The cache holds hits made under one set of search paths and
 * resolution folders, so the two functions that replace those lists clear it first.
 */
#include "engine/platform/CCFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/platform/CCCommon.h"

namespace engine {

CCFileUtils* CCFileUtils::s_sharedFileUtils = nullptr;

namespace {

// One flag for the whole process: it belongs to no instance and keeps its value after
// purgeFileUtils.
bool s_bPopupNotify = true;

constexpr size_t kZipNameBufferLength = 260;

bool endsWithSlash(const std::string& text) { return !text.empty() && text.back() == '/'; }

}  // namespace

// Checks the name one "/"-separated component at a time, so "a/../b" is refused while "a..b/c"
// passes. A leading "/" is not refused here; isAbsolutePath is the test for that.
bool ccIsSafeRelativeName(const std::string& name) {
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The comparison is <= so that the component after a final "/" is looked at too; the last pass
    // sets start to size + 1, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

namespace {

// Used both to build temporary names and to recognise them. If it changes, files left behind under
// the old mark are no longer found.
constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryRandomLength = 6;  // mkstemp's XXXXXX

// True when exactly six letters or digits run from the given index to the end of the text.
bool isRandomPart(const std::string& text, size_t from) {
    if (text.size() - from != kTemporaryRandomLength) return false;
    for (size_t i = from; i < text.size(); ++i) {
        // The cast matters: isalnum is undefined for negative values, which bytes above 127 become
        // where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Earlier builds named the temporary file "<target>.XXXXXX". Only such a name beside its
// target and with a capital or a digit in its random part counts (an ordinary suffix such
// as ".backup" does not).
bool isEarlierTemporaryName(const std::string& folder, const std::string& name) {
    // At least one character must stand before the dot, which also keeps the subtraction below
    // from wrapping. For "save.dat.aB3xYz" (15 characters) dot is 8, the target "save.dat" and the
    // random part "aB3xYz".
    if (name.size() <= kTemporaryRandomLength + 1) return false;
    const size_t dot = name.size() - kTemporaryRandomLength - 1;
    if (name[dot] != '.' || !isRandomPart(name, dot + 1)) return false;
    bool mixed = false;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::isupper(c) || std::isdigit(c)) mixed = true;
    }
    struct stat info;
    // The folder must already end in "/". The name counts only while its target still exists as a
    // regular file.
    return mixed && ::lstat((folder + name.substr(0, dot)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string systemReason(int error) { return std::strerror(error); }

// Lets a failing path store its reason, if one is wanted, and return false in a single statement.
bool fail(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

}  // namespace

// The steps run in a fixed order: write the temporary file, set permissions, sync, close, rename.
// The first error is kept in error and skips the later steps except the close, so until the rename
// succeeds the target still has its old content.
bool ccWriteFileAtomically(const std::string& path, const void* data, size_t length, std::string* reason) {
    if (path.empty() || path.find('\0') != std::string::npos || endsWithSlash(path))
        return fail(reason, "not a file name");
    // Null data with length 0 is accepted and produces an empty file.
    if (!data && length > 0) return fail(reason, "no bytes to write");

    const size_t slash = path.rfind('/');
    // The temporary file must sit in the target's own folder, because rename cannot move a file
    // between file systems. A bare name such as "save.dat" uses "./".
    const std::string folder = (slash == std::string::npos) ? std::string("./") : path.substr(0, slash + 1);
    const std::string name = (slash == std::string::npos) ? path : path.substr(slash + 1);
    // A hidden name of our own shape, so a save killed half-way is found and removed later.
    std::string temp = folder + "." + name + kTemporaryMark + "XXXXXX";
    // mkstemp replaces the six X characters in place, so from here on temp holds the real name
    // that rename and unlink need.
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return fail(reason, systemReason(errno));

    int error = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop continues from what was written; an
    // interrupted call (EINTR) is simply repeated.
    while (!error && written < length) {
        const ssize_t n = ::write(fd, bytes + written, length - written);
        if (n < 0) {
            if (errno != EINTR) error = errno;
        } else {
            written += static_cast<size_t>(n);
        }
    }
    // New files get the usual permissions rather than mkstemp's owner-only ones.
    if (!error && fchmod(fd, 0644) != 0) error = errno;
    // The bytes must reach the disk before the rename; otherwise a power cut could leave the
    // target's name on an empty or partial file.
    if (!error && fsync(fd) != 0) error = errno;
    // The close runs even after an error so the descriptor is not leaked, and its own error counts
    // only when none came earlier.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return fail(reason, systemReason(error));
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the target has been replaced, so a folder that cannot be opened or synced does not
    // turn the result into a failure.
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ccIsTemporarySaveName(const std::string& name) {
    const size_t markLength = sizeof(kTemporaryMark) - 1;
    // The shortest match has 13 characters: a dot, one character of the target's name, the five of
    // the mark and six random ones. In ".a.tmp-AbC123" the mark starts at 13 - 6 - 5 = 2.
    if (name.size() < 2 + markLength + kTemporaryRandomLength || name[0] != '.') return false;
    const size_t mark = name.size() - kTemporaryRandomLength - markLength;
    return name.compare(mark, markLength, kTemporaryMark) == 0 && isRandomPart(name, mark + markLength);
}

// Call it only while no save is writing to the folder: a temporary file still in use has the same
// kind of name and would be removed, making that save's rename fail. An empty or unreadable folder
// gives 0.
int ccRemoveStaleTemporaryFiles(const std::string& folder) {
    if (folder.empty()) return 0;
    const std::string base = endsWithSlash(folder) ? folder : folder + "/";
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    // Names are gathered first and removed after closedir, so the folder does not change while it
    // is being listed.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!ccIsTemporarySaveName(name) && !isEarlierTemporaryName(base, name)) continue;
        struct stat info;
        // lstat describes a link itself rather than what it points to, and unlink below likewise
        // removes just the link.
        if (::lstat((base + name).c_str(), &info) != 0) continue;
        if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) stale.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        if (::unlink((base + name).c_str()) == 0) ++removed;
    }
    return removed;
}

namespace {

// Opens a file for a whole read as ccReadDataFile describes; the descriptor and its size, or
// -1 with the error number and reason.
int openDataFile(const std::string& path, size_t maxLength, bool followLinks, size_t* size, int* error,
                 std::string* reason) {
    *error = 0;
    if (path.empty() || path.find('\0') != std::string::npos) {
        *error = ENOENT;
        *reason = systemReason(ENOENT);
        return -1;
    }
    // Non-blocking: opening a named pipe for reading would otherwise wait for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        *error = errno;
        *reason = !followLinks && *error == ELOOP ? "a symbolic link, not a file" : systemReason(*error);
        return -1;
    }
    // The checks use the open descriptor, not the path, so the file that is checked is the very
    // file that is read, even if the path is replaced meanwhile.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        *error = EINVAL;
        *reason = "not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > maxLength) {
        *error = EFBIG;
        *reason = "larger than " + std::to_string(maxLength) + " bytes";
    } else {
        *size = static_cast<size_t>(info.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

// Reads up to size bytes; the count read (less when the file shrank) or -1 with errno.
ssize_t readUpTo(int fd, void* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file before size bytes means the file shrank after it was measured. Bytes added
        // since then are not read.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

// A nonzero code marks failure, whether from opening or from reading. The caller's bytes are
// touched only on success and reason only on failure, while error is set in both cases, to 0 on
// success. An empty file succeeds with an empty string.
bool ccReadDataFile(const std::string& path, size_t maxLength, std::string* bytes, std::string* reason,
                    int* error, bool followLinks) {
    int code = 0;
    std::string why;
    size_t size = 0;
    const int fd = openDataFile(path, maxLength, followLinks, &size, &code, &why);
    std::string content;
    if (fd >= 0) {
        content.resize(size);
        const ssize_t got = readUpTo(fd, content.data(), size);
        if (got < 0) {
            code = errno;
            why = systemReason(code);
        } else {
            content.resize(static_cast<size_t>(got));
        }
        ::close(fd);
    }
    if (error) *error = code;
    if (code) return fail(reason, why);
    if (bytes) *bytes = std::move(content);
    return true;
}

CCFileUtils::CCFileUtils() = default;

// Inside a destructor virtual calls stop at this class, so this class's own version runs and not a
// subclass's override.
CCFileUtils::~CCFileUtils() { setFilenameLookupDictionary(nullptr); }

void CCFileUtils::purgeFileUtils() {
    delete s_sharedFileUtils;
    // Clearing the pointer keeps it from dangling; a second purge then deletes null, which does
    // nothing.
    s_sharedFileUtils = nullptr;
}

// Hashes the upper-cased name of the object's dynamic type. The static value is computed on the
// first call and returned from then on, and the 32-bit arithmetic wraps by design of unsigned
// types.
long CCFileUtils::getClassTypeInfo() {
    static const long id = [this] {
        uint32_t hash = 0;
        for (const char* p = typeid(*this).name(); *p; ++p) {
            hash *= 16777619u;
            hash ^= static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(*p)));
        }
        return static_cast<long>(hash);
    }();
    return id;
}

// Copies the root path as it stands now, so m_strDefaultResRootPath must be set before this runs.
// The empty resolution entry means the file's own folder.
bool CCFileUtils::init() {
    m_searchPathArray.clear();
    m_searchPathArray.push_back(m_strDefaultResRootPath);
    m_searchResolutionsOrderArray.clear();
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

// Needed when files move or vanish, since a cached hit is returned without checking the disk
// again. Paths handed out by cachedFullPathForFilename stay valid.
void CCFileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

// pszMode must not be null but otherwise has no effect: the bytes are read unchanged.
unsigned char* CCFileUtils::getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (!pszFileName || !pszMode) return nullptr;

    unsigned char* buffer = nullptr;
    const std::string path = fullPathForFilename(pszFileName);
    // A relative name that came back unchanged was found nowhere: opening it would read from
    // the process's current folder instead, and let a ".." climb out of the resources.
    const bool found = !path.empty() && (isAbsolutePath(pszFileName) || path != pszFileName);
    // Only regular files have a size worth trusting; folders, devices and pipes fail here.
    int error = 0;
    std::string reason;
    size_t size = 0;
    const int fd = found ? openDataFile(path, 0x7fffffffu, true, &size, &error, &reason) : -1;
    if (fd >= 0) {
        // An empty file still gets a one-byte buffer, so it returns a non-null pointer with size 0
        // and differs from a failure.
        buffer = new (std::nothrow) unsigned char[size ? size : 1];
        const ssize_t got = buffer ? readUpTo(fd, buffer, size) : -1;
        if (got < 0) {
            delete[] buffer;
            buffer = nullptr;
        } else if (pSize) {
            *pSize = static_cast<unsigned long>(got);
        }
        ::close(fd);
    }
    if (!buffer) CCLog("Get data from file(%s) failed!", pszFileName);
    return buffer;
}

unsigned char* CCFileUtils::getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                               unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (!pszZipFilePath || !pszFileName || !*pszZipFilePath) return nullptr;

    unzFile zip = unzOpen(pszZipFilePath);
    if (!zip) return nullptr;

    unsigned char* buffer = nullptr;
    // The loop runs once; it exists so that each break lands on unzClose below.
    do {
        if (unzLocateFile(zip, pszFileName, 1) != UNZ_OK) break;
        char name[kZipNameBufferLength];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // unzReadCurrentFile reports its count as an int, so a larger entry could not be checked
        // against its size.
        if (info.uncompressed_size > 0x7fffffffu) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        const unsigned size = static_cast<unsigned>(info.uncompressed_size);
        buffer = new (std::nothrow) unsigned char[size ? size : 1];
        // The entry must hold exactly the size its directory record promised.
        const int got = buffer ? unzReadCurrentFile(zip, buffer, size) : -1;
        // Closing comes after the full read because that is when minizip reports a checksum
        // mismatch. A damaged entry therefore fails here even if its length is right.
        const int closed = unzCloseCurrentFile(zip);
        if (!buffer || got < 0 || static_cast<unsigned>(got) != size || closed != UNZ_OK) {
            delete[] buffer;
            buffer = nullptr;
            break;
        }
        if (pSize) *pSize = size;
    } while (false);
    unzClose(zip);
    return buffer;
}

// Folders are tried path by path, with all resolutions inside each: for paths A, B and resolutions
// "hd/", "" the order is A with "hd/", A, B with "hd/", B.
std::string CCFileUtils::fullPathForFilename(const char* pszFileName) {
    if (!pszFileName) return std::string();
    std::string name(pszFileName);
    if (isAbsolutePath(name)) return name;

    const auto cached = m_fullPathCache.find(name);
    if (cached != m_fullPathCache.end()) return cached->second;

    const std::string newName = getNewFilename(pszFileName);
    for (const std::string& searchPath : m_searchPathArray) {
        for (const std::string& resolution : m_searchResolutionsOrderArray) {
            std::string full = getPathForFilename(newName, resolution, searchPath);
            if (!full.empty()) {
                // The key is the name as asked for, before the dictionary's replacement. Misses
                // are not stored, so a file that appears later is found by the next call.
                m_fullPathCache.emplace(name, full);
                return full;
            }
        }
    }
    return name;
}

namespace {

// The paths cachedFullPathForFilename hands out. Never erased, and deliberately never destroyed:
// callers keep the text past any lookup and past the file utilities themselves. Distinct paths
// are few (the game's sound files).
std::set<std::string, std::less<>>& keptPaths() {
    // A set keeps its nodes in place as it grows, so references to earlier entries survive later
    // insertions.
    static auto* paths = new std::set<std::string, std::less<>>();
    return *paths;
}

// The search works on the view directly; a string is built only for a path not yet kept.
const std::string& keptPath(std::string_view path) {
    std::set<std::string, std::less<>>& paths = keptPaths();
    const auto kept = paths.find(path);
    if (kept != paths.end()) return *kept;
    return *paths.emplace(path).first;
}

}  // namespace

const std::string& CCFileUtils::cachedFullPathForFilename(const char* pszFileName) {
    // A null name is looked up as "" so the view is never built from null. On a cache miss the
    // full search runs, and a name found nowhere is kept and returned unchanged.
    const auto cached = m_fullPathCache.find(std::string_view(pszFileName ? pszFileName : ""));
    if (cached != m_fullPathCache.end()) return keptPath(cached->second);
    return keptPath(fullPathForFilename(pszFileName));
}

// The resolution folder goes between the name's own folder and the file: "img/a.png" with "hd/"
// under "/r/" becomes "/r/img/hd/a.png". The parts are joined as they are, so each folder must
// bring its own final "/".
std::string CCFileUtils::getPathForFilename(const std::string& filename,
                                            const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
    // A name never climbs out of the folder it is looked up in.
    if (!ccIsSafeRelativeName(filename)) return std::string();
    std::string file = filename;
    std::string folder;
    const size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        folder = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + folder + resolutionDirectory, file);
}

std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                            const std::string& strFilename) {
    std::string path = strDirectory + strFilename;
    // The empty string is the sign for "not here" that makes fullPathForFilename try the next
    // candidate.
    return isFileExist(path) ? path : std::string();
}

// Gives entries their final "/" and makes sure the plain folder is tried: {"hd"} becomes {"hd/",
// ""}. An empty entry given by the caller keeps its place, so {"", "hd"} tries the plain folder
// first.
void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    m_fullPathCache.clear();
    m_searchResolutionsOrderArray.clear();
    bool sawEmpty = false;
    for (std::string order : searchResolutionsOrder) {
        if (order.empty()) {
            sawEmpty = true;
        } else if (!endsWithSlash(order)) {
            order += '/';
        }
        m_searchResolutionsOrderArray.push_back(order);
    }
    if (!sawEmpty) m_searchResolutionsOrderArray.push_back("");
}

void CCFileUtils::addSearchResolutionsOrder(const char* order) {
    m_searchResolutionsOrderArray.push_back(order ? order : "");
}

const std::vector<std::string>& CCFileUtils::getSearchResolutionsOrder() {
    return m_searchResolutionsOrderArray;
}

// Relative entries are placed under the root, so "mods" with root "/r/" becomes "/r/mods/" and an
// empty entry means the root itself. The root is added last as a fallback unless it was listed.
// This relies on the root ending in "/" or being empty.
void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    bool sawRoot = false;
    for (const std::string& entry : searchPaths) {
        std::string path = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
        // An empty path is left alone, since adding "/" would turn it into the file system's root.
        if (!path.empty() && !endsWithSlash(path)) path += '/';
        if (path == m_strDefaultResRootPath) sawRoot = true;
        m_searchPathArray.push_back(path);
    }
    if (!sawRoot) m_searchPathArray.push_back(m_strDefaultResRootPath);
}

// The new path goes last, so cached hits from earlier paths still win, and misses are searched
// again anyway; the cache can stay.
void CCFileUtils::addSearchPath(const char* path) {
    std::string entry = path ? path : "";
    std::string full = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
    if (!full.empty() && !endsWithSlash(full)) full += '/';
    m_searchPathArray.push_back(full);
}

// Builds the full path the same way as addSearchPath, so "mods" and "mods/" both match the stored
// entry. Only the first match goes; a duplicate stays, and an unknown path changes nothing.
void CCFileUtils::removeSearchPath(const char* path) {
    std::string entry = path ? path : "";
    std::string full = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
    if (!full.empty() && !endsWithSlash(full)) full += '/';
    for (auto it = m_searchPathArray.begin(); it != m_searchPathArray.end(); ++it) {
        if (*it == full) {
            m_searchPathArray.erase(it);
            return;
        }
    }
}

const std::vector<std::string>& CCFileUtils::getSearchPaths() { return m_searchPathArray; }

bool CCFileUtils::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

void CCFileUtils::setPopupNotify(bool bNotify) { s_bPopupNotify = bNotify; }

bool CCFileUtils::isPopupNotify() { return s_bPopupNotify; }

// The base class handles no property lists: reading gives null and writing fails with a reason. A
// platform that supports them overrides these three methods.
CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string&) { return nullptr; }

bool CCFileUtils::writeToFile(CCDictionary*, const std::string&, std::string* reason) {
    if (reason) *reason = "this platform writes no property lists";
    return false;
}

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string&) { return nullptr; }

}  // namespace engine
