#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Score reports not yet accepted by the leaderboard service (refused, or sent and not yet
// answered): at most kCapacity, oldest first. Kept in a small file of fixed shape so that a
// best time survives the run however it ends, and a damaged file can never take more than
// an empty queue with it.
//
// File: the 8 bytes "LFLBQ001", a count byte (0..kCapacity), then per entry a 1-byte
// identifier length (1..kMaxIdentifierLength), the identifier's bytes and the value as a
// little-endian signed 64-bit number; nothing after the last entry.
class LeaderboardQueue {
public:
    struct Entry {
        std::string identifier;
        int64_t value = 0;
        bool operator==(const Entry& other) const {
            return identifier == other.identifier && value == other.value;
        }
    };

    static constexpr std::size_t kCapacity = 10;
    static constexpr std::size_t kMaxIdentifierLength = 255;

    // Adds the newest entry; past the capacity the oldest ones go. An empty or too long
    // identifier is not kept.
    void push(const Entry& entry);
    // Takes out the newest entry equal to the given one; false when there is none.
    bool remove(const Entry& entry);
    // Takes out the newest entry; false when the queue is empty.
    bool popNewest(Entry* entry);

    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    const std::vector<Entry>& entries() const { return _entries; }

    std::vector<unsigned char> serialize() const;
    // The queue the bytes hold; any damage gives an empty queue.
    static LeaderboardQueue deserialize(const unsigned char* bytes, std::size_t length);

    // Reads the file; a missing, damaged or oversized file, or anything but a regular file
    // (a pipe, a link), gives an empty queue.
    static LeaderboardQueue load(const std::string& path);
    // Replaces the file in one step (written beside it, then renamed); on failure `reason`,
    // when given, holds the system's reason.
    bool save(const std::string& path, std::string* reason = nullptr) const;

private:
    std::vector<Entry> _entries;
};
