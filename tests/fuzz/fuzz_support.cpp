/*
 * Turns fuzz inputs into files that parsers can open, and cleans up after them. An input is held
 * in memory behind a path, or written to disk, if need be after being wrapped as an archive.
 * Scratch folders belong to ScratchPath objects, and the static ones go at normal process exit. A
 * failure to set up a folder or memory file aborts the run, while writeWholeFile leaves that
 * choice to its caller.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "RZKit/RZCoder/RZEncryptRC4.h"
#include "RZKit/RZCoder/RZKeyedArchiver.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"

namespace fuzz {

ScratchPath::~ScratchPath() { remove(); }

void ScratchPath::own(std::string path) {
    // The old path is deleted first, so the new one must not be the same path or lie inside it.
    remove();
    m_path = std::move(path);
}

void ScratchPath::remove() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing, which matters because the destructor
    // comes through here.
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

namespace {

// A new folder under $TMPDIR (or /tmp) whose name starts with the prefix.
std::string makeTemporaryFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so the pattern ends
    // up holding the folder's real name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// A private folder for the named links, made once and removed at exit.
const std::string& linkFolder() {
    static ScratchPath folder;
    if (folder.path().empty()) folder.own(makeTemporaryFolder("lanternfall-fuzz-"));
    return folder.path();
}

}  // namespace

MemoryFile::MemoryFile(const void* data, size_t size, const char* extension) {
    m_fd = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (m_fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    // A write may take only part of the bytes, so each round goes on from where the last stopped.
    // Empty input skips the loop and leaves an empty file.
    while (written < size) {
        const ssize_t n = ::write(m_fd, bytes + written, size - written);
        if (n <= 0) {
            std::perror("write");
            std::abort();
        }
        written += static_cast<size_t>(n);
    }
    // Opening this path starts at offset 0, although the writes left m_fd at the end.
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
    if (extension) {
        // The name is the same for every input with this extension, so an earlier link must go
        // before symlink can succeed, and only one such file can be in use at a time.
        m_link = linkFolder() + "/input." + extension;
        ::unlink(m_link.c_str());
        if (::symlink(m_path.c_str(), m_link.c_str()) != 0) {
            std::perror("symlink");
            std::abort();
        }
        m_path = m_link;
    }
}

MemoryFile::~MemoryFile() {
    if (!m_link.empty()) ::unlink(m_link.c_str());
    ::close(m_fd);
}

AutoreleaseScope::AutoreleaseScope() { engine::CCPoolManager::sharedPoolManager()->push(); }

AutoreleaseScope::~AutoreleaseScope() { engine::CCPoolManager::sharedPoolManager()->pop(); }

uint8_t InputCursor::takeByte() {
    if (m_size == 0) return 0;
    const uint8_t byte = *m_data;
    ++m_data;
    --m_size;
    return byte;
}

std::string archiveFileFromInput(const uint8_t* data, size_t size, const std::string& key) {
    InputCursor input(data, size);
    // Only the lowest bit counts: 0x61 takes the rest as the whole file, 0x62 enciphers it. Empty
    // input yields 0 and so enciphers an empty text.
    const bool wholeFile = (input.takeByte() & 1) != 0;
    const std::string rest(reinterpret_cast<const char*>(input.rest()), input.restSize());
    if (wholeFile) return rest;
    std::string base64;
    razorbill::RZEncryptRC4::encryptBytes(rest, key, &base64);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
           "<key>" + razorbill::kRZKeyedArchiverKey + "</key>\n<string>" + base64 +
           "</string>\n</dict>\n</plist>\n";
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

void useScratchDataFolder(const char* prefix) {
    static ScratchPath folder;
    folder.own(makeTemporaryFolder(std::string(prefix) + "_"));
    engine::CCFileUtilsLinux::setDataDirectory(folder.path());
}

}  // namespace fuzz
