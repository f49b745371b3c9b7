/*
 * Joins and creates paths and compares dotted version texts. Both version functions rest on
 * versionComponents(), which turns a text into numbers so that "10.0" ranks above "9.3". Nothing
 * is remembered between calls.
 */
#include "platform/PathRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace razorbill {

namespace {

// Reads the leading number groups and stops at anything else: "10.3.1b2" gives 10, 3, 1, and
// "beta" gives an empty list.
std::vector<unsigned long> versionComponents(const std::string& text) {
    std::vector<unsigned long> parts;
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        unsigned long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Further digits are ignored once the value has nine, which keeps it below 1000000000
            // and free of overflow.
            if (value < 100000000ul) value = value * 10 + static_cast<unsigned long>(text[i] - '0');
            ++i;
        }
        parts.push_back(value);
        // A dot goes on to the next component only when a digit follows it.
        if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9') {
            ++i;
        } else {
            break;
        }
    }
    return parts;
}

}  // namespace

// Refuses components that would lead to another folder or hold a null character; *joined is then
// left as it was.
bool appendPathComponent(const std::string& path, const std::string& component, std::string* joined) {
    if (component.find('/') != std::string::npos || component.find('\0') != std::string::npos ||
        component == "." || component == "..") {
        return false;
    }
    if (component.empty()) {
        *joined = path;
        return true;
    }
    // Trailing slashes go, except a lone root: "a//" and "b" give "a/b", "/" and "b" give "/b".
    std::string base = path;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base.empty()) {
        *joined = component;
    } else if (base == "/") {
        *joined = "/" + component;
    } else {
        *joined = base + "/" + component;
    }
    return true;
}

bool pathExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool createFolders(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string partial = path.substr(0, end);
        // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped and existing
        // ones are accepted.
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        start = end + 1;
    }
    // EEXIST also comes up for a plain file, so the final check makes sure a folder is there.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int compareVersions(const std::string& a, const std::string& b) {
    const std::vector<unsigned long> left = versionComponents(a);
    const std::vector<unsigned long> right = versionComponents(b);
    const size_t count = std::max(left.size(), right.size());
    for (size_t i = 0; i < count; ++i) {
        // Missing components count as zero, so "6" equals "6.0".
        const unsigned long l = i < left.size() ? left[i] : 0;
        const unsigned long r = i < right.size() ? right[i] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

bool isVersionAtLeast(const std::string& systemVersion, float wanted) {
    char buffer[64];
    // One decimal hides float error: 8.1f is slightly above 8.1, yet prints as "8.1", so system
    // "8.1" qualifies.
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(wanted));
    // The decimal separator of any locale reads as the dot.
    for (char* p = buffer; *p; ++p) {
        if (*p == ',') *p = '.';
    }
    return compareVersions(systemVersion, buffer) >= 0;
}

}  // namespace razorbill
