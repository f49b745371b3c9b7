#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <string>

namespace engine {

class CCObject;

// Deepest nesting of dictionaries and arrays read or written (below libxml2's own limit of
// 256 elements).
constexpr int kPlistMaxDepth = 200;

// Parses XML property-list bytes with libxml2's reader (ccPlistFromXml) or binary ones with
// libplist after checking that their nesting stays within kPlistMaxDepth, that shared
// objects do not expand without bound and that every text is UTF-8 an XML file can hold (no
// zero byte), so what is read can be written back. Returns a libplist tree the caller frees,
// or null. On failure `reason`, when given, says why.
plist_t ccParsePlist(const char* data, size_t length, std::string* reason = nullptr);

// The bytes as engine containers: dictionaries, arrays and texts (numbers as their text;
// dates and data dropped). A new object with one reference, or null.
CCObject* ccObjectFromPlistData(const char* data, size_t length);

}  // namespace engine
