/*
 * Checks how property-list files become a flat map of text settings, how up to three such files
 * are laid over one another, and how a bundle's facts are read from its own list. The tests write
 * small lists into a temporary folder, read them back, and compare either the resulting values or
 * the start of the error text. Loaded settings live in process-wide state and the user's file is
 * found through an environment variable, so the fixture resets both around each test. Refusals are
 * checked as closely as successes: a message has to begin with the blamed file, then the key where
 * one is at fault, and a refused load must leave the settings empty.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BundleSettings.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "platform/PathRules.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using razorbill::RZSettings;

using namespace std::string_literals;

namespace {

// The assertion sits in a void helper because gtest's ASSERT macros return from the function they
// stand in. A failure therefore marks the test as failed but ends only this helper, and the
// calling test goes on.
void createFolderForTest(const std::string& path) { ASSERT_TRUE(razorbill::createFolders(path)); }

// Writes an XML property list with Python's plistlib from a Python literal.
void writePlist(const std::string& path, const std::string& pythonValue) {
    // The program text stands inside double quotes for the shell, so Python literals passed here
    // use single quotes and must hold no double quote, dollar sign or backquote. A backslash
    // before x passes through the shell unchanged, which lets b'\x01' reach Python as a bytes
    // value. The path travels as a separate single-quoted argument and so may not contain a single
    // quote.
    const std::string command = "python3 -c \"import plistlib,sys; plistlib.dump(" + pythonValue +
                                ", open(sys.argv[1],'wb'))\" '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The temporary folder is a member, so it exists before SetUp runs and outlives TearDown. Each
// test gets its own fixture object and with it its own folder.
class BundleSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are shared by the whole process, so values left by another test would otherwise
        // show through in checks that expect an empty text.
        lftest::resetSettings();
        // Sends the lookup of the user's settings to config/lanternfall/Settings.plist inside the
        // temporary folder. Without it, the settings of whoever runs the tests could join the
        // layers and change the results.
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    }
    void TearDown() override {
        lftest::resetSettings();
        unsetenv("XDG_CONFIG_HOME");
    }
    lftest::TempFolder temp{"lf_settings"};
};

TEST_F(BundleSettingsTest, ValuesBecomeTextsAndDictionariesFlatten) {
    writePlist(temp / "s.plist",
               "{'kAppID': '42', 'on': True, 'off': False, 'count': 7, 'negative': -3, 'ratio': 0.25, "
               "'Services': {'ads': {'Available': False, 'LoadDelay': 1.5}}, 'schemes': "
               "['weixin', 'mqq']}");
    // Nested dictionaries are joined to their keys with dots, so LoadDelay inside ads inside
    // Services arrives as Services.ads.LoadDelay. Booleans become 1 or 0, and an array becomes one
    // text with commas between its items.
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
        {"Services.ads.LoadDelay", "1.5"},
        {"schemes", "weixin,mqq"},
    };
    // Comparing whole maps also catches surplus entries, such as a leftover key for the Services
    // dictionary itself.
    EXPECT_EQ(values, expected);
}

// Every key the program reads has one kind of value: a value of another kind or out of its
// range, a key of the stand-ins that none of them reads, or a value no setting holds is
// refused naming the file, the key and what was expected (never the value: it may be a secret).
TEST_F(BundleSettingsTest, ValuesOfTheWrongKindAndUnknownServiceKeysAreRefused) {
    struct Case {
        const char* plist;
        // Holds just the beginning of the message, so a case may stop before the part that names
        // what was found.
        const char* error;  // after "FILE: "
    };
    const Case cases[] = {
        {"{'kFeaturedGamesHost': 5}",
         "kFeaturedGamesHost: expected a string naming a host (HOST or HOST:PORT), or empty, found an "
         "integer"},
        {"{'kFeaturedGamesHost': 'https://x.example.org/'}",
         "kFeaturedGamesHost: expected a string naming a host"},
        {"{'Services': {'ads': {'LoadDelay': 'fast'}}}",
         "Services.ads.LoadDelay: expected a number from 0 to 3600, found a string"},
        {"{'Services': {'ads': {'LoadDelay': -1}}}",
         "Services.ads.LoadDelay: expected a number from 0 to 3600"},
        {"{'Services': {'ads': {'BanerError': 'No fill'}}}",
         "Services.ads.BanerError: no stand-in service reads"},
        {"{'Services': {'waps': {'Connect': 'maybe'}}}",
         "Services.waps.Connect: expected a string starting with one of ok,fail,silent"},
        {"{'Services': {'waps': {'Offers': 2.5}}}",
         "Services.waps.Offers: expected an integer from 0 to 1000000"},
        {"{'Services': {'mail': {'Available': 'no'}}}",
         "Services.mail.Available: expected <true/> or <false/>, found a string"},
        {"{'kGameTextureEncrptionEnable': 1}",
         "kGameTextureEncrptionEnable: expected <true/> or <false/>, found an integer"},
        {"{'kAppID': b'\\x01\\x02'}", "kAppID: expected a string, found data"},
        {"{'kOnlineConfigUrl': 'file:///etc/passwd'}",
         "kOnlineConfigUrl: expected a string with an http or https address"},
        {"{'extra': b'\\x01'}",
         "extra: expected a string, a boolean, a number or an array of them, found data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        writePlist(temp / "s.plist", c.plist);
        std::map<std::string, std::string> values;
        std::string error;
        EXPECT_FALSE(razorbill::readSettingsFile(temp / "s.plist", &values, &error));
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for a prefix. The slash operator binds tighter than the plus, so the path and its colon
        // are built first and the expected text is appended.
        EXPECT_EQ(error.rfind(temp / "s.plist: " + c.error, 0), 0u) << error;
    }
    // The settings beside the program follow their own rules.
    std::map<std::string, std::string> values;
    std::string error;
    // The list shipped with the program has to pass the same checks, so adding a key there that
    // the reader does not accept fails here.
    EXPECT_TRUE(razorbill::readSettingsFile(
        std::string(LF_TEST_SOURCE_DIR) + "/../proj.linux/Resources/Settings.plist", &values, &error))
        << error;
}

// The services' identifiers are read in the form each service issues them, or empty (none
// given): a value of another form is refused naming the key and the form, never the value.
TEST_F(BundleSettingsTest, ServiceIdentifiersMustHaveTheirServicesForm) {
    struct Case {
        const char* key;
        const char* good;
        std::vector<const char*> bad;
        const char* form;
    };
    // Both letter cases appear, so the check must accept either. The cases below keep pointers
    // into this string, which therefore has to outlive them and stay unchanged.
    const std::string hex32 = "0123456789abcdef0123456789ABCDEF";
    // Most wrong values miss the form narrowly, to pin its edges: for the 24-digit form one has 23
    // digits and another has 24 followed by a z. For the 16-character form there are texts of 15
    // and 17 characters, and one of exactly 16 that contains a space.
    const std::vector<Case> cases = {
        {"kUmentAppKey",
         "0123456789abcdef01234567",
         {"0123456789abcdef0123456", "0123456789abcdef01234567z"},
         "24 hexadecimal digits"},
        {"kUmentAppKey_iPad",
         "ABCDEF0123456789abcdef01",
         {"ABCDEF0123456789abcdef0g"},
         "24 hexadecimal digits"},
        {"kAdmobDefaultBannerID",
         "ca-app-pub-3940256099942544/6300978111",
         {"ca-app-pub-3940256099942544/630097811", "ca-app-pub-3940256099942544", "/6300978111",
          "ca-app-pub 3940256099942544/6300978111", "banner-phone-0001"},
         "an ad-unit identifier (a publisher part, a slash, ten digits)"},
        {"kAdmobDefaultBannerID_iPad",
         "ca-app-pub-1/0000000002",
         {"ca-app-pub-1/00000000021"},
         "an ad-unit identifier"},
        {"kAdmobDefaultInterstitialID", "pub-7/1234567890", {"pub-7/123456789x"}, "an ad-unit identifier"},
        {"kAdmobDefaultInterstitialID_iPad",
         "pub-7/1234567890",
         {"pub/7/1234567890"},
         "an ad-unit identifier"},
        {"kWapsAppID",
         hex32.c_str(),
         {"waps-0001", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0"},
         "32 hexadecimal digits"},
        {"kLiMeiInterstitialUnitId", hex32.c_str(), {"limei-interstitial-0001"}, "32 hexadecimal digits"},
        {"kLiMeiPointWallUnitId",
         hex32.c_str(),
         {"0123456789abcdef0123456789abcdeX"},
         "32 hexadecimal digits"},
        {"kTapjoyAppID",
         "93e78102-cbd7-4ebf-85cc-315ba83ef2d5",
         {"tapjoy-0001", "93e78102cbd74ebf85cc315ba83ef2d5", "93e78102-cbd7-4ebf-85cc-315ba83ef2d",
          "93e78102-cbd7-4ebf-85cc-315ba83ef2dg"},
         "a UUID (8-4-4-4-12 hexadecimal digits)"},
        {"kTapjoyAppSecret",
         "K1g8EqD9xI2gE5cN8dY3",
         {"tapjoy-secret-0001xx", "K1g8EqD9xI2gE5cN8dY", "K1a8IqA5mT5gI8cW5sN37"},
         "20 letters and digits"},
        {"kYouMiAppID",
         "a5d9b1d2e3f4c5b6",
         {"youmi0000000001", "youmi000000000001", "youmi 0000000001"},
         "16 characters without spaces"},
        {"kYouMiAppSecret",
         "7f3e-2a9c_b1d8e4",
         {"youmisecret0001", "youmisecret\t00001"},
         "16 characters without spaces"},
    };
    auto read = [&](const std::string& key, const std::string& value, std::string* error) {
        // None of the values needs escaping in XML.
        lftest::writeText(temp / "s.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>" +
                                                key + "</key><string>" + value + "</string></dict></plist>");
        std::map<std::string, std::string> values;
        // The value is looked up only after a successful read, and it must come back unchanged, so
        // trimming or changing the case of an identifier would count as a failure.
        return razorbill::readSettingsFile(temp / "s.plist", &values, error) && values.at(key) == value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string error;
        EXPECT_TRUE(read(c.key, c.good, &error)) << error;
        EXPECT_TRUE(read(c.key, "", &error)) << "empty: none given; " << error;
        for (const char* bad : c.bad) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(read(c.key, bad, &error));
            // The same error string serves all reads of a case, so this also shows that each
            // refusal replaces the earlier text.
            EXPECT_EQ(error.rfind(temp / "s.plist: " + c.key + ": expected a string of " + c.form, 0), 0u)
                << error;
            EXPECT_EQ(error.find(bad), std::string::npos) << "an identifier may be a secret: " << error;
        }
    }
}

// Later layers win key by key: the built-in file comes first, then the user's, then the one given
// on the command line. kAppID is in all three and ends as 3, kSupportEmail is in two and takes the
// user's value, and kTexture keeps its built-in value.
TEST_F(BundleSettingsTest, LayersOverrideInOrder) {
    createFolderForTest(temp / "resources");
    // The entries added at the end supply the cipher keys, without which the load below would be
    // refused; neither later layer gives them.
    writePlist(temp / "resources/Settings.plist",
               "{'kAppID': '1', 'kSupportEmail': 'a@example.org', 'kTexture': 'x', " +
                   lftest::archiveKeysPython() + "}");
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
    writePlist(temp / "resources/Settings.plist", "{'kAppID': '1', " + lftest::archiveKeysPython() + "}");
    lftest::writeText(temp / "broken.plist",
                      "<?xml version=\"1.0\"?><plist><dict><key>kAppID</key><string>9");
    lftest::writeText(temp / "empty.plist", "");
    // A zero byte in a text once aborted the program when the value was read.
    lftest::writeText(temp / "zero.plist",
                      "<plist><dict><key>kAppID</key><string>1\0</string></dict></plist>"s);
    // The zero-byte text is a std::string literal because a plain character pointer would end at
    // that byte. The last entry is the folder itself, which exists but cannot be read as a file.
    for (const std::string& file : {temp / "broken.plist", temp / "empty.plist", temp / "zero.plist",
                                    temp / "missing.plist", temp.path()}) {
        std::string error;
        EXPECT_FALSE(razorbill::loadLayeredSettings(temp / "resources/", file, &error)) << file;
        EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
        // The built-in layer is valid and holds kAppID 1, so a loader that fed each layer as soon
        // as it was read would leave 1 here.
        EXPECT_EQ(RZSettings::stringForKey("kAppID"), "") << "nothing is fed before every layer reads";
    }
    std::string error;
    razorbill::loadLayeredSettings(temp / "resources/", temp / "zero.plist", &error);
    // Here the whole message is compared, including the parser's own wording and line number,
    // where the loop checked just the file name in front.
    EXPECT_EQ(error, temp / "zero.plist" +
                         ": not a valid property list: XML property list damaged: line 1: " +
                         "Char 0x0 out of allowed range")
        << error;
    // The settings beside the program must be there.
    EXPECT_FALSE(razorbill::loadLayeredSettings(temp / "nowhere/", "", &error));
    EXPECT_NE(error.find("nowhere/Settings.plist"), std::string::npos);
}

// No key has a value in the code: a cipher key that no layer gives, or that the last layer
// giving it leaves empty, stops the start naming that file and the key (never a value).
TEST_F(BundleSettingsTest, AMissingKeyIsRefusedNamingTheFileAndTheKey) {
    createFolderForTest(temp / "resources");
    struct Case {
        const char* resources;  // Python entries of the built-in settings
        const char* user;       // of the user's settings; none when null
        const char* blamed;     // the file named
        const char* error;      // after "FILE: "
    };
    // The third case blames the user's file because its empty text overrides a good built-in key.
    // In the fourth the user's file does not mention the key, so the blame stays with the built-in
    // file that left it empty.
    const Case cases[] = {
        {"'RZAdKitCipherKey': 'key-2'", nullptr, "resources/Settings.plist",
         "gameSaveCipherKey: expected a non-empty string (a key the program cannot start without), found "
         "none"},
        {"'gameSaveCipherKey': 'key-1'", nullptr, "resources/Settings.plist",
         "RZAdKitCipherKey: expected a non-empty string (a key the program cannot start without), found "
         "none"},
        {"'gameSaveCipherKey': 'key-1', 'RZAdKitCipherKey': 'key-2'", "'gameSaveCipherKey': ''",
         "config/lanternfall/Settings.plist",
         "gameSaveCipherKey: expected a non-empty string (a key the program cannot start without), found an "
         "empty string"},
        {"'gameSaveCipherKey': '', 'RZAdKitCipherKey': 'key-2'", "'kAppID': '7'", "resources/Settings.plist",
         "gameSaveCipherKey: expected a non-empty string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        writePlist(temp / "resources/Settings.plist", std::string("{") + c.resources + "}");
        // Clears the user's file of the previous case, which would otherwise add a layer to a case
        // that wants none. The result is ignored because there may be no file yet.
        std::remove((temp / "config/lanternfall/Settings.plist").c_str());
        if (c.user) {
            createFolderForTest(temp / "config/lanternfall");
            writePlist(temp / "config/lanternfall/Settings.plist", std::string("{") + c.user + "}");
        }
        std::string error;
        // An empty second path means that no command-line file is given, leaving two layers at
        // most.
        EXPECT_FALSE(razorbill::loadLayeredSettings(temp / "resources/", "", &error));
        EXPECT_EQ(error.rfind(temp / c.blamed + ": " + c.error, 0), 0u) << error;
        EXPECT_EQ(error.find("key-1"), std::string::npos) << "a key is never printed: " << error;
        EXPECT_EQ(RZSettings::stringForKey("kAppID"), "") << "nothing is fed";
    }
    // A later layer may give the key the built-in settings lack.
    writePlist(temp / "resources/Settings.plist", "{'RZAdKitCipherKey': 'key-2'}");
    // The user's file from the last case is still in place, but it gives only kAppID, so the
    // missing cipher key can come from nowhere but this file.
    writePlist(temp / "cli.plist", "{'gameSaveCipherKey': 'key-1'}");
    std::string error;
    EXPECT_TRUE(razorbill::loadLayeredSettings(temp / "resources/", temp / "cli.plist", &error)) << error;
    EXPECT_EQ(RZSettings::stringForKey(razorbill::kRZSettingGameSaveCipherKey), "key-1");
}

TEST_F(BundleSettingsTest, BundleFactsComeFromInfoPlist) {
    // The schemes sit two levels down, in an array of dictionaries that each hold an array. They
    // are expected as one flat list in file order.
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
