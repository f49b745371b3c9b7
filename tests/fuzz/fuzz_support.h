#pragma once
// Helpers shared by the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The input as an anonymous in-memory file, for parsers that take a path: path() names it
// (/proc/self/fd/N) for as long as the object lives. With an extension the path is a link
// named input.<extension> in a folder of this process, for parsers that go by the name.
class MemoryFile {
public:
    MemoryFile(const void* data, size_t size, const char* extension = nullptr);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_link;
};

// Objects autoreleased while it lives are released when it ends, as after a frame.
class AutoreleaseScope {
public:
    AutoreleaseScope();
    ~AutoreleaseScope();
    AutoreleaseScope(const AutoreleaseScope&) = delete;
    AutoreleaseScope& operator=(const AutoreleaseScope&) = delete;
};

// Takes leading bytes of the input as choices; what is left is the payload.
class InputCursor {
public:
    InputCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // The next byte, or 0 once the input is used up.
    uint8_t takeByte();
    const uint8_t* rest() const { return m_data; }
    size_t restSize() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// The bytes of an archive file (as RZKeyedArchiver reads) from the input: after a first byte
// that is odd, the rest is the whole file; after an even one, the rest is the plain text,
// enciphered with `key` into a well-formed file.
std::string archiveFileFromInput(const uint8_t* data, size_t size, const std::string& key);

// A file or folder of this process's own, removed with all it holds when the object goes: a
// static one as the process exits.
class ScratchPath {
public:
    ScratchPath() = default;
    ~ScratchPath();
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;

    // Takes the path to remove, removing the one held before.
    void own(std::string path);
    // Empty until a path is owned.
    const std::string& path() const { return m_path; }

private:
    void remove();
    std::string m_path;
};

// Points the file utilities' data folder at a new scratch folder under $TMPDIR (or /tmp) named
// from `prefix`, removed at exit. For targets that read and write the game's own files.
void useScratchDataFolder(const char* prefix);

// Writes the bytes to the path, replacing it; false when it cannot.
bool writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace fuzz
