#pragma once
// File-path and version rules of the bridge functions, as plain functions.

#include <string>

namespace razorbill {

// Joins path and one component with exactly one "/" between them. Refuses (false) a
// component holding "/" or a zero byte, and the components "." and "..", so a name handed
// in from outside never leaves the folder. An empty component leaves the path as it is.
bool appendPathComponent(const std::string& path, const std::string& component, std::string* joined);

// Creates the folder and every missing folder above it (owner-only); true when it exists as
// a folder afterwards.
bool createFolders(const std::string& path);

bool pathExists(const std::string& path);

// Whether the system version is at least the wanted one, given with one decimal ("%.1f"):
// components compared as whole numbers, missing components 0 ("8" equals "8.0"), and each
// version read up to its first character that is neither a digit nor a dot between digits.
bool isVersionAtLeast(const std::string& systemVersion, float wanted);
int compareVersions(const std::string& a, const std::string& b);

}  // namespace razorbill
