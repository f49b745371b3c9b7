/*
 * Runs the Python archive tool through a shell and turns its output into results. shellQuoted()
 * makes each path, key and text one word of the command, and commandOutput() folds a failed run
 * into a marker text that readArchive() and writeArchive() both turn into their own failure.
 */
#include "support/save_archive.h"

#include <cstdio>

namespace lftest {

namespace {

const std::string kArchiveTool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
const char* const kFailed = "<failed>";

std::string runArchiveTool(const std::string& arguments) {
    return commandOutput("/usr/bin/python3 " + shellQuoted(kArchiveTool) + " " + arguments);
}

}  // namespace

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, a quote added
    // and the word reopened: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return kFailed;
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Output read before a non-zero exit is dropped, so callers never get half a result.
    return pclose(pipe) == 0 ? out : kFailed;
}

bool writeArchive(const std::string& path, const std::string& text, const std::string& key) {
    // The tool says nothing when all went well.
    return runArchiveTool("encode " + shellQuoted(path) + " " + shellQuoted(key) + " " + shellQuoted(text))
        .empty();
}

std::string readArchive(const std::string& path, const std::string& key) {
    const std::string hex = runArchiveTool("decode " + shellQuoted(path) + " " + shellQuoted(key));
    // Checked before decoding because std::stoi throws on a pair that does not start as a number.
    // Even a trailing line break makes the result a failure.
    if (hex == kFailed || hex.size() % 2 != 0 ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return kFailed;
    std::string out;
    // Two digits make one byte: "7b7d" becomes "{}".
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The fields go in unescaped and without outer braces: "a":1 gives
// {"CodingClass":"RZCoder","CodingValue":{"a":1}}.
std::string codedRecord(const std::string& fields) {
    return R"({"CodingClass":"RZCoder","CodingValue":{)" + fields + "}}";
}

}  // namespace lftest
