#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "BundleSettings.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "platform/PathRules.h"
#include "support/temp_files.h"

using razorbill::RZSettings;

namespace {

void createFolderForTest(const std::string& path) { ASSERT_TRUE(razorbill::createFolders(path)); }

// Writes an XML property list with Python's plistlib from a Python literal.
void writePlist(const std::string& path, const std::string& pythonValue) {
    const std::string command = "python3 -c \"import plistlib,sys; plistlib.dump(" + pythonValue +
                                ", open(sys.argv[1],'wb'))\" '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class BundleSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RZSettings::resetToDefaults();
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    }
    void TearDown() override {
        RZSettings::resetToDefaults();
        unsetenv("XDG_CONFIG_HOME");
    }
    lftest::TempFolder temp{"lf_settings"};
};

TEST_F(BundleSettingsTest, ValuesBecomeTextsAndDictionariesFlatten) {
    writePlist(temp / "s.plist",
               "{'kAppID': '42', 'on': True, 'off': False, 'count': 7, 'negative': -3, 'ratio': 0.25, "
               "'Services': {'ads': {'Available': False, 'BannerDelay': 1.5}}, 'InstalledSchemes': "
               "['weixin', 'mqq']}");
    std::map<std::string, std::string> values;
    std::string error;
    ASSERT_TRUE(razorbill::readSettingsFile(temp / "s.plist", &values, &error)) << error;
    const std::map<std::string, std::string> expected{
        {"kAppID", "42"},
        {"on", "1"},
        {"off", "0"},
        {"count", "7"},
        {"negative", "-3"},
        {"ratio", "0.25"},
        {"Services.ads.Available", "0"},
        {"Services.ads.BannerDelay", "1.5"},
        {"InstalledSchemes", "weixin,mqq"},
    };
    EXPECT_EQ(values, expected);
}

TEST_F(BundleSettingsTest, LayersOverrideInOrder) {
    createFolderForTest(temp / "resources");
    writePlist(temp / "resources/Settings.plist",
               "{'kAppID': '1', 'kSupportEmail': 'a@example.org', 'kTexture': 'x'}");
    createFolderForTest(temp / "config/lanternfall");
    writePlist(temp / "config/lanternfall/Settings.plist",
               "{'kAppID': '2', 'kSupportEmail': 'b@example.org'}");
    writePlist(temp / "cli.plist", "{'kAppID': '3'}");
    std::string error;
    ASSERT_TRUE(razorbill::loadLayeredSettings(temp / "resources/", temp / "cli.plist", &error)) << error;
    EXPECT_EQ(RZSettings::stringForKey("kAppID"), "3");
    EXPECT_EQ(RZSettings::stringForKey("kSupportEmail"), "b@example.org");
    EXPECT_EQ(RZSettings::stringForKey("kTexture"), "x");
}

TEST_F(BundleSettingsTest, ARefusedLayerNamesItsFileAndFeedsNothing) {
    createFolderForTest(temp / "resources");
    writePlist(temp / "resources/Settings.plist", "{'kAppID': '1'}");
    lftest::writeText(temp / "broken.plist",
                      "<?xml version=\"1.0\"?><plist><dict><key>kAppID</key><string>9");
    lftest::writeText(temp / "empty.plist", "");
    for (const std::string& file :
         {temp / "broken.plist", temp / "empty.plist", temp / "missing.plist", temp.path()}) {
        std::string error;
        EXPECT_FALSE(razorbill::loadLayeredSettings(temp / "resources/", file, &error)) << file;
        EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
        EXPECT_EQ(RZSettings::stringForKey("kAppID"), "") << "nothing is fed before every layer reads";
    }
    // The settings beside the program must be there.
    std::string error;
    EXPECT_FALSE(razorbill::loadLayeredSettings(temp / "nowhere/", "", &error));
    EXPECT_NE(error.find("nowhere/Settings.plist"), std::string::npos);
}

TEST_F(BundleSettingsTest, BundleFactsComeFromInfoPlist) {
    writePlist(temp / "Info.plist",
               "{'CFBundleName': 'Lanternfall', 'CFBundleVersion': '1.2.3', 'CFBundleIdentifier': 'org.x', "
               "'CFBundleURLTypes': [{'CFBundleURLSchemes': ['lanternfall', 'lf']}]}");
    razorbill::BundleInfo info;
    std::string error;
    ASSERT_TRUE(razorbill::BundleInfo::read(temp / "Info.plist", &info, &error)) << error;
    EXPECT_EQ(info.name, "Lanternfall");
    EXPECT_EQ(info.version, "1.2.3");
    EXPECT_EQ(info.identifier, "org.x");
    EXPECT_EQ(info.urlSchemes, (std::vector<std::string>{"lanternfall", "lf"}));
    EXPECT_FALSE(razorbill::BundleInfo::read(temp / "none.plist", &info, &error));
}

}  // namespace
