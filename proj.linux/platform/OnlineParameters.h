#pragma once
#include <cstddef>
#include <map>
#include <string>

// The online parameters: named texts, read from a property list (a dictionary of strings;
// other values are skipped) and cached in a file so that they survive the run (its folder
// made when the cache is first written).
class OnlineParameters {
public:
    // The largest parameter list accepted, from a file or an answer.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    using Values = std::map<std::string, std::string>;

    // The values of a property list; false when the bytes are too many or not a dictionary.
    static bool parse(const char* bytes, std::size_t length, Values* values);
    // The values of a property-list file; false when missing, too big or not a dictionary.
    static bool readFile(const std::string& path, Values* values);
    // Writes them as an XML property list in one step (written beside, then renamed); a
    // failure is logged with its reason and the old file stays.
    static bool writeFile(const std::string& path, const Values& values);

    explicit OnlineParameters(std::string cacheFilePath = std::string());

    // Takes fetched values: they replace the old ones and the cache.
    void replace(const Values& values);
    bool get(const std::string& name, std::string* value) const;
    const Values& values() const { return _values; }

private:
    std::string _cacheFilePath;
    Values _values;
};
