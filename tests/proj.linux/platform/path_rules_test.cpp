/*
 * Checks how a component is joined to a folder path, how dotted version strings are ordered, and
 * how folders are made and probed. Two of the tests walk tables with one rule per row and print
 * the row's inputs when it fails. Only the folder test writes to disk, inside a temporary folder
 * of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "RZKit/RZSupport/RZBridge.h"
#include "platform/PathRules.h"
#include "support/temp_files.h"

using razorbill::appendPathComponent;
using razorbill::compareVersions;
using razorbill::isVersionAtLeast;

TEST(PathRules, JoinPutsExactlyOneSeparator) {
    struct Case {
        const char* path;
        const char* component;
        const char* joined;
    };
    // Both slashes of "/a/b//" shrink to one, the root keeps its single slash, and an empty path
    // adds none. "..c" and "c.." are accepted because dots are refused only when they are the
    // whole component.
    const Case cases[] = {
        {"/a/b", "c.png", "/a/b/c.png"},
        {"/a/b/", "c.png", "/a/b/c.png"},
        {"/a/b//", "c", "/a/b/c"},
        {"/", "c", "/c"},
        {"", "c", "c"},
        {"/a", "", "/a"},
        {"/a", "..c", "/a/..c"},
        {"/a", "c..", "/a/c.."},
    };
    for (const Case& c : cases) {
        std::string joined;
        ASSERT_TRUE(appendPathComponent(c.path, c.component, &joined)) << c.path << " + " << c.component;
        EXPECT_EQ(joined, c.joined);
    }
}

TEST(PathRules, JoinRefusesComponentsThatLeaveTheFolder) {
    // The explicit length 3 keeps the zero byte in the string; without it the text would end at
    // "x", an ordinary component.
    for (const std::string& component : {std::string(".."), std::string("."), std::string("a/b"),
                                         std::string("/etc"), std::string("x\0y", 3)}) {
        // The preset text proves that a refused join leaves the output as it was.
        std::string joined = "unchanged";
        EXPECT_FALSE(appendPathComponent("/a/b", component, &joined)) << component;
        EXPECT_EQ(joined, "unchanged");
    }
    // The bridge gives null for a refused component and a copy of the path for none.
    EXPECT_EQ(RZStringByAppendingPathComponent("/a", ".."), nullptr);
    EXPECT_EQ(RZStringByAppendingPathComponent(nullptr, "c"), nullptr);
    // With nothing to join the path is not tidied: "/a/" keeps its trailing slash.
    engine::CCString* copy = RZStringByAppendingPathComponent("/a/", nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "/a/");
}

TEST(PathRules, VersionTestComparesWholeNumberComponents) {
    struct Case {
        const char* system;
        float wanted;
        bool atLeast;
    };
    // "10.0" is at least 9 although "1" sorts before "9" as text, and "7.0.6" is below 7.1 because
    // 0 against 1 settles it before the 6 counts. Letters after digits are dropped, so "8beta"
    // counts as 8. The float 7.1f is slightly less than 7.1, yet it must still be read as
    // components 7 and 1.
    const Case cases[] = {
        {"7.0", 7.0f, true},  {"6.1.4", 7.0f, false}, {"7.0.6", 7.1f, false}, {"10.0", 6.0f, true},
        {"10.0", 9.0f, true}, {"7.0.4", 7.1f, false}, {"8", 8.0f, true},      {"8.0", 8.0f, true},
        {"7.1", 7.1f, true},  {"6", 6.0f, true},      {"5.1", 6.0f, false},   {"8beta", 8.0f, true},
        {"7.1b", 7.1f, true}, {"", 0.0f, true},       {"abc", 6.0f, false},   {"9.a.5", 9.1f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isVersionAtLeast(c.system, c.wanted), c.atLeast) << c.system << " >= " << c.wanted;
    }
    // Absent components count as zero, so a shorter version can equal a longer one.
    EXPECT_EQ(compareVersions("8", "8.0.0"), 0);
    EXPECT_LT(compareVersions("9.9", "10"), 0);
}

TEST(PathRules, FoldersAreMadeWithTheirParents) {
    lftest::TempFolder temp("lf_paths");
    const std::string deep = temp / "a/b/c";
    EXPECT_FALSE(RZIsFileExistAtPath(deep.c_str()));
    EXPECT_TRUE(RZCreateFolderAtPath(deep.c_str()));
    EXPECT_TRUE(RZIsFileExistAtPath(deep.c_str()));
    EXPECT_TRUE(RZCreateFolderAtPath(deep.c_str()));  // already there
    lftest::writeText(temp / "file", "x");
    // An existing folder counts as success, but a regular file holding the name does not.
    EXPECT_FALSE(RZCreateFolderAtPath((temp / "file").c_str()));
    EXPECT_FALSE(RZCreateFolderAtPath(nullptr));
    EXPECT_FALSE(RZIsFileExistAtPath(nullptr));
    EXPECT_EQ(RZGetSystemFilePath(5), nullptr);
}
