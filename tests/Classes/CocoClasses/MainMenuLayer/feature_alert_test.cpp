/*
 * Builds the pop-up that invites the player to install another game and checks its layout, wording
 * and loading spinner on phone and tablet screens. Sheets are packed once per suite into a
 * temporary folder, while each test sets device, language, scale factor and search path before
 * creating the alert and puts them back afterwards. The layout test runs on four screens, the text
 * tests on one phone, both with the same fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CocoClasses/MainMenuLayer/FeatureAlert.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch_dispatcher/scene_fixture.h"
#include "support/sheet_fixture.h"
#include "support/temp_files.h"

using namespace engine;
using namespace razorbill;

namespace {

struct Device {
    const char* name;
    bool tablet;
    float width, height, scale;
    // Positions and sizes are in points, so screens of one kind expect equal figures although
    // their frame sizes, and on the tablets the scale factors, differ.
    float iconSide;   // points
    CCPoint closeAt;  // points on the panel
    CCPoint iconAt;
    CCPoint textAt;
};

// The pop-up over sheets packed for the test, on each kind of screen.
class FeatureAlertTest : public lftest::SceneFixture, public ::testing::WithParamInterface<Device> {
protected:
    static void SetUpTestSuite() {
        sheets = new lftest::TempFolder("lf_feature_sheets");
        const std::string root = sheets->path();
        std::system(("mkdir -p '" + root + "MainMenuLayer' '" + root + "Common'").c_str());
        ASSERT_TRUE(lftest::writeSheet(root, "Common/AlertBg_2", {{"panel2.png", 420, 320, 190, 170, 110}}));
        ASSERT_TRUE(lftest::writeSheet(root, "MainMenuLayer/MainMenuLayer",
                                       {{"MainMenuLayer/featureGame-en.png", 100, 30},
                                        {"MainMenuLayer/featureGame-zh.png", 80, 30},
                                        {"MainMenuLayer/button_install-en.png", 120, 50},
                                        {"MainMenuLayer/button_install-zh.png", 110, 50},
                                        {"MainMenuLayer/loading.png", 40, 40}}));
        ASSERT_TRUE(lftest::writeSheet(
            root, "Common/Common", {{"Common/titleBg.png", 200, 50}, {"Common/button_close.png", 40, 40}}));
    }
    static void TearDownTestSuite() {
        delete sheets;
        sheets = nullptr;
    }

    void SetUp() override {
        SceneFixture::SetUp();
        const Device& device = GetParam();
        RZPlatformInfo::setTablet(device.tablet);
        RZPlatformInfo::setFrameSize(CCSize(device.width, device.height));
        // The helper is dropped after the platform values are set, so nothing it worked out for
        // the previous device carries over.
        RZResolutionHelper::purgeResolutionHelper();
        RZLanguageHelper::setCurrentLanguage(kRZLanguageEnglish);
        // The scale factor has to be in place before the sheet is loaded below, because sprite
        // frames use it to turn pixels into points.
        director->setContentScaleFactor(device.scale);
        savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
        // Replacing the whole list makes file lookups use the packed sheets; the saved list goes
        // back in TearDown.
        CCFileUtils::sharedFileUtils()->setSearchPaths({sheets->path()});
        CCFileUtilsLinux::setDataDirectory(data.path());
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
            "MainMenuLayer/MainMenuLayer.plist");
    }
    void TearDown() override {
        SceneFixture::TearDown();
        CCFileUtilsLinux::setDataDirectory("");
        // Cached frames and textures would otherwise reach the next test, which may run with
        // another scale factor and, in another suite, from a new folder.
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        director->setContentScaleFactor(1.0f);
        RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
        RZPlatformInfo::reset();
        RZResolutionHelper::purgeResolutionHelper();
    }

    // The record carries an English and a Chinese name, so one unit serves the checks in both
    // languages.
    static RZAdUnit* jumper() {
        auto* record = dynamic_cast<CCDictionary*>(
            RZJSON::create()->objectWithString(R"({"AppID":"5","Name":"Jumper","NameZh":"跳跃"})"));
        return RZAdUnit::create(record);
    }

    static lftest::TempFolder* sheets;
    lftest::TempFolder data{"lf_feature_data"};
    std::vector<std::string> savedSearchPaths;
};

// Shared by both suites that use this fixture: each creates the folder before its first test and
// deletes it after its last.
lftest::TempFolder* FeatureAlertTest::sheets = nullptr;

// The tolerance absorbs float rounding in figures such as 195.36.
void expectPoint(const CCPoint& actual, const CCPoint& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

TEST_P(FeatureAlertTest, LayoutPerScreen) {
    const Device& device = GetParam();
    FeatureAlert* alert = FeatureAlert::create();
    ASSERT_NE(alert, nullptr);
    alert->reload(jumper());
    CCSprite* panel = alert->getBackground();
    const float w = panel->getContentSize().width;
    EXPECT_GT(w, 0);
    EXPECT_EQ(alert->getIconSize().width, device.iconSide);
    EXPECT_EQ(alert->getIconSize().height, device.iconSide);
    expectPoint(alert->getIconPosition(), device.iconAt, "icon");

    // Close and install items in the menu; the title behind the panel.
    CCArray* items = alert->getMenu()->getChildren();
    ASSERT_EQ(items->count(), 2u);
    expectPoint(static_cast<CCNode*>(items->objectAtIndex(0))->getPosition(), device.closeAt, "close");
    CCNode* install = alert->getInstallItem();
    ASSERT_NE(install, nullptr);
    // The phone's close, icon, text and install figures are the tablet's times 0.48, for instance
    // 58 x 0.48 = 27.84 and 407 x 0.48 = 195.36. The title height and the icon side do not follow
    // that ratio.
    const float installY = device.tablet ? 58 : 27.84f;
    expectPoint(install->getPosition(), ccp(w / 2, installY), "install");
    CCNode* title = nullptr;
    for (CCObject* child : *panel->getChildren()) {
        // The title has no getter, so it is found by its z-order: a child with a negative one is
        // drawn before its parent, which puts it behind the panel.
        if (static_cast<CCNode*>(child)->getZOrder() == -1) title = static_cast<CCNode*>(child);
    }
    ASSERT_NE(title, nullptr);
    expectPoint(title->getPosition(), ccp(w / 2, device.tablet ? 270 : 125), "title");
    EXPECT_EQ(title->getChildrenCount(), 1u);

    auto* text = dynamic_cast<CCLabelTTF*>(alert->getDescription());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->getString()), "Install and play\n Jumper !");
    expectPoint(text->getPosition(), device.textAt, "invitation");
    // With this anchor the expected point is the middle of the text's left edge, so a longer name
    // grows to the right. Its height equals the icon's, 93.6 on the phone and 195 on the tablet.
    EXPECT_EQ(text->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(text->getAnchorPoint().y, 0.5f);
    ccFontDefinition* font = text->getTextDefinition();
    EXPECT_EQ(font->m_fontSize, device.tablet ? 34 : 16);
    EXPECT_EQ(font->m_fontFillColor.r, 125);
    EXPECT_EQ(font->m_fontFillColor.g, 82);
    EXPECT_EQ(font->m_fontFillColor.b, 28);
    EXPECT_EQ(font->m_alignment, kCCTextAlignmentLeft);
    // The definition belongs to the caller, who has to delete it.
    delete font;
}

INSTANTIATE_TEST_SUITE_P(Screens, FeatureAlertTest,
                         ::testing::Values(Device{"Phone960x640", false, 960, 640, 2, 60,
                                                  ccp(195.36f, 127.2f), ccp(40.8f, 93.6f), ccp(79.2f, 93.6f)},
                                           Device{"Phone1136x640", false, 1136, 640, 2, 60,
                                                  ccp(195.36f, 127.2f), ccp(40.8f, 93.6f), ccp(79.2f, 93.6f)},
                                           Device{"Tablet2048x1536", true, 2048, 1536, 2, 100, ccp(407, 265),
                                                  ccp(85, 195), ccp(165, 195)},
                                           Device{"Tablet1024x768", true, 1024, 768, 1, 100, ccp(407, 265),
                                                  ccp(85, 195), ccp(165, 195)}),
                         [](const ::testing::TestParamInfo<Device>& testCase) {
                             // The name becomes part of the test's name, where only letters,
                             // digits and underscores are accepted, so device names contain no
                             // spaces.
                             return std::string(testCase.param.name);
                         });

using FeatureAlertTextTest = FeatureAlertTest;

// A unit without a record has an empty name, which leaves two spaces before the exclamation mark,
// while a null unit gives no text at all. The language is read on each call, so switching it
// changes the wording for the same unit.
TEST_P(FeatureAlertTextTest, InvitationInBothLanguages) {
    EXPECT_EQ(FeatureAlert::invitationText(jumper()), "Install and play\n Jumper !");
    EXPECT_EQ(FeatureAlert::invitationText(RZAdUnit::create()), "Install and play\n  !");
    EXPECT_EQ(FeatureAlert::invitationText(nullptr), "");
    RZLanguageHelper::setCurrentLanguage(kRZLanguageChinese);
    EXPECT_EQ(FeatureAlert::invitationText(jumper()), "安装并打开\n跳跃 !");
    FeatureAlert* alert = FeatureAlert::create();
    ASSERT_NE(alert, nullptr);
    alert->reload(jumper());
    EXPECT_EQ(std::string(static_cast<CCLabelTTF*>(alert->getDescription())->getString()),
              "安装并打开\n跳跃 !");
    // Without a unit the invitation is empty.
    EXPECT_EQ(std::string(static_cast<CCLabelTTF*>(FeatureAlert::create()->getDescription())->getString()),
              "");
}

TEST_P(FeatureAlertTextTest, SpinnerTurnsWhileTheIconLoads) {
    FeatureAlert* alert = FeatureAlert::create();
    ASSERT_NE(alert, nullptr);
    CCSprite* spinner = alert->getLoadingIconSprite();
    ASSERT_NE(spinner, nullptr);
    // The spinner already turns after create(), before reload() has handed over a unit.
    EXPECT_EQ(spinner->numberOfRunningActions(), 1u);
}

// A second suite name for the same fixture lets these tests run on one device instead of four.
// They do not look at positions, so the points are left at zero.
INSTANTIATE_TEST_SUITE_P(
    Phone, FeatureAlertTextTest,
    ::testing::Values(Device{"Phone", false, 960, 640, 2, 60, ccp(0, 0), ccp(0, 0), ccp(0, 0)}),
    [](const ::testing::TestParamInfo<Device>& testCase) { return std::string(testCase.param.name); });

}  // namespace
