#pragma once
// The user defaults: small named values of the player kept in a property-list file, written
// whole to a temporary file and renamed over the old one after every change, so a crash
// leaves either the old or the new file. Main thread.

#include <cstdint>
#include <map>
#include <string>

namespace razorbill {

class UserDefaults {
public:
    static UserDefaults& standard();

    // Where the values live; loads what the file holds (an unreadable file reads as empty).
    void setFile(const std::string& path);
    const std::string& file() const { return file_; }

    bool hasKey(const std::string& key) const;
    std::string stringForKey(const std::string& key, const std::string& fallback = std::string()) const;
    int64_t integerForKey(const std::string& key, int64_t fallback = 0) const;
    bool boolForKey(const std::string& key, bool fallback = false) const;
    void setString(const std::string& key, const std::string& value);
    void setInteger(const std::string& key, int64_t value);
    void setBool(const std::string& key, bool value);
    void removeObjectForKey(const std::string& key);

    // Writes the file now; false when it cannot be written (the old file stays).
    bool synchronize();
    // Forgets the values and the file (tests).
    void reset();

private:
    enum class Kind { Text, Integer, Boolean };
    struct Value {
        Kind kind = Kind::Text;
        std::string text;
        int64_t integer = 0;
        bool boolean = false;
    };
    void load();
    void changed();

    std::string file_;
    std::map<std::string, Value> values_;
};

}  // namespace razorbill
