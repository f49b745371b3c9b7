#include "GameCenter/LeaderboardQueue.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/CCFileUtils.h"

namespace {

const char kMagic[8] = {'L', 'F', 'L', 'B', 'Q', '0', '0', '1'};

// The largest file a full queue can make.
constexpr std::size_t kMaxFileSize =
    sizeof(kMagic) + 1 + LeaderboardQueue::kCapacity * (1 + LeaderboardQueue::kMaxIdentifierLength + 8);

}  // namespace

void LeaderboardQueue::push(const Entry& entry) {
    if (entry.identifier.empty() || entry.identifier.size() > kMaxIdentifierLength) return;
    _entries.push_back(entry);
    while (_entries.size() > kCapacity) _entries.erase(_entries.begin());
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
    if (at != length) return queue;
    queue._entries = std::move(entries);
    return queue;
}

LeaderboardQueue LeaderboardQueue::load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return LeaderboardQueue();
    // One byte more than the largest valid file tells an oversized one without reading it all.
    std::vector<unsigned char> bytes(kMaxFileSize + 1);
    const std::size_t length = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return deserialize(bytes.data(), length);
}

bool LeaderboardQueue::save(const std::string& path) const {
    const std::vector<unsigned char> bytes = serialize();
    return engine::ccWriteFileAtomically(path, bytes.data(), bytes.size());
}
