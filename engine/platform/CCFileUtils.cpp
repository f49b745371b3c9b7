#include "engine/platform/CCFileUtils.h"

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

#include "engine/platform/CCCommon.h"

namespace engine {

CCFileUtils* CCFileUtils::s_sharedFileUtils = nullptr;

namespace {

bool s_bPopupNotify = true;

constexpr size_t kZipNameBufferLength = 260;

bool endsWithSlash(const std::string& text) { return !text.empty() && text.back() == '/'; }

}  // namespace

bool ccIsSafeRelativeName(const std::string& name) {
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool ccWriteFileAtomically(const std::string& path, const void* data, size_t length) {
    if (path.empty() || path.find('\0') != std::string::npos || endsWithSlash(path)) return false;
    if (!data && length > 0) return false;

    const size_t slash = path.rfind('/');
    const std::string folder = (slash == std::string::npos) ? std::string(".") : path.substr(0, slash + 1);
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;

    bool ok = true;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t written = 0;
    while (ok && written < length) {
        const ssize_t n = ::write(fd, bytes + written, length - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            written += static_cast<size_t>(n);
        }
    }
    // New files get the usual permissions rather than mkstemp's owner-only ones.
    if (ok && fchmod(fd, 0644) != 0) ok = false;
    if (ok && fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

CCFileUtils::CCFileUtils() = default;

CCFileUtils::~CCFileUtils() { setFilenameLookupDictionary(nullptr); }

void CCFileUtils::purgeFileUtils() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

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

bool CCFileUtils::init() {
    m_searchPathArray.clear();
    m_searchPathArray.push_back(m_strDefaultResRootPath);
    m_searchResolutionsOrderArray.clear();
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

void CCFileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

unsigned char* CCFileUtils::getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (!pszFileName || !pszMode) return nullptr;

    unsigned char* buffer = nullptr;
    const std::string path = fullPathForFilename(pszFileName);
    // A relative name that came back unchanged was found nowhere: opening it would read from
    // the process's current folder instead, and let a ".." climb out of the resources.
    const bool found = !path.empty() && (isAbsolutePath(pszFileName) || path != pszFileName);
    FILE* file = found ? std::fopen(path.c_str(), pszMode) : nullptr;
    if (file) {
        // Only regular files have a size worth trusting; folders and devices fail here.
        struct stat info;
        if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            static_cast<unsigned long long>(info.st_size) <= 0x7fffffffull) {
            const size_t size = static_cast<size_t>(info.st_size);
            buffer = new (std::nothrow) unsigned char[size ? size : 1];
            if (buffer) {
                const size_t got = std::fread(buffer, 1, size, file);
                if (std::ferror(file)) {
                    delete[] buffer;
                    buffer = nullptr;
                } else if (pSize) {
                    *pSize = got;
                }
            }
        }
        std::fclose(file);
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
    do {
        if (unzLocateFile(zip, pszFileName, 1) != UNZ_OK) break;
        char name[kZipNameBufferLength];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (info.uncompressed_size > 0x7fffffffu) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        const unsigned size = static_cast<unsigned>(info.uncompressed_size);
        buffer = new (std::nothrow) unsigned char[size ? size : 1];
        // The entry must hold exactly the size its directory record promised.
        const int got = buffer ? unzReadCurrentFile(zip, buffer, size) : -1;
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
    static auto* paths = new std::set<std::string, std::less<>>();
    return *paths;
}

const std::string& keptPath(std::string_view path) {
    std::set<std::string, std::less<>>& paths = keptPaths();
    const auto kept = paths.find(path);
    if (kept != paths.end()) return *kept;
    return *paths.emplace(path).first;
}

}  // namespace

const std::string& CCFileUtils::cachedFullPathForFilename(const char* pszFileName) {
    const auto cached = m_fullPathCache.find(std::string_view(pszFileName ? pszFileName : ""));
    if (cached != m_fullPathCache.end()) return keptPath(cached->second);
    return keptPath(fullPathForFilename(pszFileName));
}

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
    return isFileExist(path) ? path : std::string();
}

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

void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    bool sawRoot = false;
    for (const std::string& entry : searchPaths) {
        std::string path = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
        if (!path.empty() && !endsWithSlash(path)) path += '/';
        if (path == m_strDefaultResRootPath) sawRoot = true;
        m_searchPathArray.push_back(path);
    }
    if (!sawRoot) m_searchPathArray.push_back(m_strDefaultResRootPath);
}

void CCFileUtils::addSearchPath(const char* path) {
    std::string entry = path ? path : "";
    std::string full = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
    if (!full.empty() && !endsWithSlash(full)) full += '/';
    m_searchPathArray.push_back(full);
}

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

CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string&) { return nullptr; }

bool CCFileUtils::writeToFile(CCDictionary*, const std::string&) { return false; }

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string&) { return nullptr; }

}  // namespace engine
