#pragma once
// Helpers shared by the resource tests of this folder.

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace resource_test {

inline const std::string& dataFolder() {
    static const std::string folder = std::string(LF_TEST_SOURCE_DIR) + "/engine/platform/data/";
    return folder;
}

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder under /tmp, removed with its contents at the end; path ends in "/".
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/lf_res_XXXXXX";
        const char* made = mkdtemp(name);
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

}  // namespace resource_test
