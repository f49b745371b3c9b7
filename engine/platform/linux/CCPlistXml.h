#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <string>

namespace engine {

// Reads an XML property list with libxml2's streaming reader and builds the libplist tree
// from its events: no other parser sees the text. The network, DTDs and entity expansion
// stay off; dictionaries and arrays nest at most `maxDepth` deep (libxml2 itself stops past
// 256 elements). A document that is damaged, unfinished (no closing tag), holds anything but
// property-list elements, or a value that does not read as its kind is refused.
// Returns a tree the caller frees, or null with `reason` set.
plist_t ccPlistFromXml(const char* data, size_t length, int maxDepth, std::string* reason);

// True when `text` is UTF-8 (shortest forms, no surrogates) of characters an XML document may
// hold: no control characters but tab, line feed and carriage return, no U+FFFE or U+FFFF.
// Only such texts read back from an XML property list.
bool ccIsXmlText(const char* text, size_t length);

}  // namespace engine
