/*
 * Feeds the shared Configuration from its two sources, stored settings and direct calls, and
 * checks which of them decides each answer. Both are state shared by the whole process, so the
 * fixture clears the two of them before and after each test; a value left behind would change the
 * defaults the next test expects.
 */
#include "platform/Configuration.h"

#include <gtest/gtest.h>

#include "RZKit/RZSupport/RZSettings.h"
#include "support/test_settings.h"

using razorbill::Configuration;
using razorbill::RZSettings;

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        lftest::resetSettings();
        Configuration::shared().reset();
    }
    void TearDown() override {
        lftest::resetSettings();
        Configuration::shared().reset();
    }
};

TEST_F(ConfigurationTest, InstalledSchemesComeFromSettingsAndScript) {
    RZSettings::setStringForKey("InstalledSchemes", "weixin, mqq  sinaweibo");
    Configuration& configuration = Configuration::shared();
    // Commas, blanks or both may separate the stored names, and case does not count: "mqq" is
    // stored, "MQQ" is found.
    for (const char* scheme : {"weixin", "MQQ", "sinaweibo"})
        EXPECT_TRUE(configuration.isSchemeInstalled(scheme));
    // Only whole names match, so neither a piece of "weixin" nor a name with its comma counts.
    for (const char* scheme : {"wei", "xin", "", "weixin,"})
        EXPECT_FALSE(configuration.isSchemeInstalled(scheme));
    configuration.markSchemeInstalled("Foo");
    EXPECT_TRUE(configuration.isSchemeInstalled("foo"));
}

TEST_F(ConfigurationTest, ScriptAnswersWinOverSettingsOverFallbacks) {
    Configuration& configuration = Configuration::shared();
    EXPECT_EQ(configuration.answer("ads", "BannerDelay", "2"), "2");
    RZSettings::setStringForKey("Services.ads.BannerDelay", "5");
    EXPECT_EQ(configuration.answer("ads", "BannerDelay", "2"), "5");
    configuration.setAnswer("ads", "BannerDelay", "9");
    EXPECT_EQ(configuration.answer("ads", "BannerDelay", "2"), "9");
    // Answers belong to one service: "ads" now holds 9 for BannerDelay, yet "leaderboard" falls
    // back to the empty default.
    EXPECT_EQ(configuration.answer("leaderboard", "BannerDelay"), "");
}

TEST_F(ConfigurationTest, ServicesAreAvailableUnlessTurnedOff) {
    Configuration& configuration = Configuration::shared();
    EXPECT_TRUE(configuration.isServiceAvailable("messaging"));
    RZSettings::setStringForKey("Services.messaging.Available", "0");
    EXPECT_FALSE(configuration.isServiceAvailable("messaging"));
    configuration.setServiceAvailable("messaging", true);
    EXPECT_TRUE(configuration.isServiceAvailable("messaging"));
    EXPECT_EQ(configuration.systemVersion(), "7.1");
    RZSettings::setStringForKey("SystemVersion", "5.1");
    EXPECT_EQ(configuration.systemVersion(), "5.1");
}
