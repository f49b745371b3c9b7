#pragma once
// Whole-file reads and writes and self-removing temporary folders for tests that make files.

#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lftest {

// The file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const void* bytes, std::size_t length) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    writeFile(path, bytes.data(), bytes.size());
}

inline void writeText(const std::string& path, const std::string& text) {
    writeFile(path, text.data(), text.size());
}

// A fresh folder under /tmp named after the prefix, removed with its contents at the end;
// path ends in "/". Unique per instance, so tests running in parallel never share one.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "lf_test") {
        std::string name = "/tmp/" + prefix + "_XXXXXX";
        const char* made = mkdtemp(&name[0]);
        m_path = std::string(made ? made : "/tmp") + "/";
    }
    ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

}  // namespace lftest
