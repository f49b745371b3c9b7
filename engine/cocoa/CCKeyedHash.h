#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Hash for tables whose keys come from outside (files, servers): SipHash-2-4 under a key
// drawn at random once per process, so nobody can prepare keys that all land in one bucket
// and make every lookup walk them.
uint32_t ccKeyedHash(const void* data, size_t length);

// The same hash for standard unordered containers keyed by text.
struct CCKeyedStringHash {
    size_t operator()(std::string_view text) const { return ccKeyedHash(text.data(), text.size()); }
    size_t operator()(const std::string& text) const { return ccKeyedHash(text.data(), text.size()); }
};

}  // namespace engine
