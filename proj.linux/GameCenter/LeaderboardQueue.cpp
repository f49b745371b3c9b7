/*
 * Holds a short list of score reports, oldest first, and turns it into bytes and back. save writes
 * what serialize builds, and load passes the bytes it reads to deserialize, which takes the list
 * whole or not at all. Both directions must agree on the layout, and the limits applied in push
 * keep the counts and lengths within their single bytes.
 */
#include "GameCenter/LeaderboardQueue.h"

#include <cstring>
#include <iterator>

#include "engine/platform/CCFileUtils.h"

namespace {

const char kMagic[8] = {'L', 'F', 'L', 'B', 'Q', '0', '0', '1'};

// The largest file a full queue can make.
constexpr std::size_t kMaxFileSize =
    sizeof(kMagic) + 1 + LeaderboardQueue::kCapacity * (1 + LeaderboardQueue::kMaxIdentifierLength + 8);

}  // namespace

void LeaderboardQueue::push(const Entry& entry) {
    // One refused identifier protects the others: deserialize rejects the whole file for a length
    // of 0, and a length above 255 would not fit its byte.
    if (entry.identifier.empty() || entry.identifier.size() > kMaxIdentifierLength) return;
    _entries.push_back(entry);
    while (_entries.size() > kCapacity) _entries.erase(_entries.begin());
}

bool LeaderboardQueue::remove(const Entry& entry) {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        if (*it == entry) {
            // The base() of a reverse iterator lies one element after the one it refers to, so it
            // is advanced once to get the forward iterator of the match.
            _entries.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool LeaderboardQueue::popNewest(Entry* entry) {
    if (_entries.empty()) return false;
    if (entry) *entry = _entries.back();
    _entries.pop_back();
    return true;
}

std::vector<unsigned char> LeaderboardQueue::serialize() const {
    std::vector<unsigned char> bytes(kMagic, kMagic + sizeof(kMagic));
    bytes.push_back(static_cast<unsigned char>(_entries.size()));
    for (const Entry& entry : _entries) {
        bytes.push_back(static_cast<unsigned char>(entry.identifier.size()));
        bytes.insert(bytes.end(), entry.identifier.begin(), entry.identifier.end());
        const uint64_t value = static_cast<uint64_t>(entry.value);
        // Lowest byte first: 300 is written as 44, 1 and six zeros, and -1 as eight bytes of 255.
        // The shifts make this independent of the machine's byte order.
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    return bytes;
}

LeaderboardQueue LeaderboardQueue::deserialize(const unsigned char* bytes, std::size_t length) {
    LeaderboardQueue queue;
    if (!bytes || length < sizeof(kMagic) + 1 || length > kMaxFileSize) return queue;
    if (std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) return queue;
    std::size_t at = sizeof(kMagic);
    const std::size_t count = bytes[at++];
    if (count > kCapacity) return queue;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        if (at >= length) return queue;
        const std::size_t identifierLength = bytes[at++];
        // Here at is at most length, so the subtraction cannot wrap. The 8 covers the value, so
        // the identifier and value reads below need no further test.
        if (identifierLength == 0 || length - at < identifierLength + 8) return queue;
        Entry entry;
        entry.identifier.assign(reinterpret_cast<const char*>(bytes + at), identifierLength);
        at += identifierLength;
        uint64_t value = 0;
        for (int b = 0; b < 8; ++b) value |= static_cast<uint64_t>(bytes[at + b]) << (8 * b);
        at += 8;
        entry.value = static_cast<int64_t>(value);
        entries.push_back(entry);
    }
    // Leftover bytes count as damage too. The entries stay in a local vector until this test has
    // passed, so a file broken near its end yields no partial queue.
    if (at != length) return queue;
    queue._entries = std::move(entries);
    return queue;
}

LeaderboardQueue LeaderboardQueue::load(const std::string& path) {
    // Never waits on a pipe, never follows a planted link, never reads past a full queue.
    std::string bytes;
    if (!engine::ccReadDataFile(path, kMaxFileSize, &bytes, nullptr, nullptr, false))
        return LeaderboardQueue();
    return deserialize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool LeaderboardQueue::save(const std::string& path, std::string* reason) const {
    const std::vector<unsigned char> bytes = serialize();
    return engine::ccWriteFileAtomically(path, bytes.data(), bytes.size(), reason);
}
