#pragma once
// The game's save file read and written by the independent Python archive tool
// (tests/Classes/RZKit/data/archive_tool.py), so a test never checks the archiver against
// itself, and the shell plumbing that runs it.

#include <string>

#include "support/test_settings.h"

namespace lftest {

// The text in single quotes, safe as one shell word.
std::string shellQuoted(const std::string& text);

// Standard output of a shell command; "<failed>" when it cannot run or exits non-zero.
std::string commandOutput(const std::string& command);

// Writes an archive of the text (JSON or not) enciphered with the key; false when the tool
// fails or complains.
bool writeArchive(const std::string& path, const std::string& text, const std::string& key = kSaveKey);

// The plain text of an archive as the tool reads it with the key; "<failed>" when the tool
// refuses the file.
std::string readArchive(const std::string& path, const std::string& key = kSaveKey);

// A coded object as the archiver writes it, around the given JSON fields.
std::string codedRecord(const std::string& fields);

}  // namespace lftest
