#pragma once
// Shared pieces of the featured-games kit tests: a driven wall clock, a data folder per
// test, the independent archive tool, and a fixture that drains the pools.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RZKit/RZAdKit/RZAdDate.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/engine.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "support/temp_files.h"

namespace adkit_test {

// The wall clock the kit reads while a test runs.
inline long long& fakeNow() {
    static long long now = 1700000000;
    return now;
}
inline long long readFakeNow() { return fakeNow(); }

// Drives the clock, gives every test a fresh data folder and drains the pools afterwards.
class AdKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow() = 1700000000;
        razorbill::RZAdDate::setClock(&readFakeNow);
        razorbill::RZSettings::resetToDefaults();
        engine::CCFileUtilsLinux::setDataDirectory(data.path());
    }
    void TearDown() override {
        engine::CCPoolManager::purgePoolManager();
        razorbill::RZAdDate::setClock(nullptr);
        razorbill::RZSettings::resetToDefaults();
        engine::CCFileUtilsLinux::setDataDirectory("");
    }

    lftest::TempFolder data{"lf_adkit"};
};

inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The plain text of an archive file as the independent Python tool reads it, or a
// "<...>" marker when the tool refuses the file.
inline std::string decodeArchive(const std::string& path, const std::string& key) {
    const std::string tool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
    const std::string command =
        "/usr/bin/python3 " + shellQuoted(tool) + " decode " + shellQuoted(path) + " " + shellQuoted(key);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "<no tool>";
    std::string hex;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) hex.append(buffer, n);
    if (pclose(pipe) != 0) return "<tool failed>";
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Writes an archive of the text with the independent tool; false when it fails.
inline bool encodeArchive(const std::string& path, const std::string& key, const std::string& text) {
    const std::string tool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
    const std::string command = "/usr/bin/python3 " + shellQuoted(tool) + " encode " + shellQuoted(path) +
                                " " + shellQuoted(key) + " " + shellQuoted(text);
    return std::system(command.c_str()) == 0;
}

}  // namespace adkit_test
