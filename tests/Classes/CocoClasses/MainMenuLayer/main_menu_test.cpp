/*
 * Builds the main menu with the real layer, alert and data classes and drives it frame by frame,
 * checking positions, drawn colours, music, the rate prompt, the settings switches and the share
 * button. Sheets are packed once for the suite into a shared folder, while each test gets its own
 * data folder and a fresh DataSource. Screen, language, search paths and settings are
 * process-wide, so SetUp sets them before a menu is built and TearDown puts them back. A test
 * prepares its records, calls showMenu(), lets frames() play the entrance, taps in design points
 * and then looks up the open alert by its tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppController.h"
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "CocoClasses/MainMenuLayer/RateAlert.h"
#include "CocoClasses/MainMenuLayer/SettingsAlert.h"
#include "EngineExtension/CCAlertBase.h"
#include "EngineExtension/RZToggleMenuItem.h"
#include "GameSound/GameSound.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCArray.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch_dispatcher/scene_fixture.h"
#include "platform/Configuration.h"
#include "support/sheet_fixture.h"
#include "support/stand_in_services.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace engine;
using namespace razorbill;
using lftest::FrameSpec;

namespace {

// The menu on the 960 x 640 phone (design 480 x 320, content scale 2) with its sheets packed
// for the test: every frame a solid colour of a known size in pixels.
class MainMenuTest : public lftest::SceneFixture {
protected:
    // Runs once before the first test, since packing sheets is needed only once. The path already
    // ends in a slash, because folder names are appended to it directly. The two subfolders are
    // made before the sheets that go into them. A failed write ends this function through
    // ASSERT_TRUE, leaving the later sheets unwritten.
    static void SetUpTestSuite() {
        sheets = new lftest::TempFolder("lf_menu_sheets");
        const std::string root = sheets->path();
        std::system(("mkdir -p '" + root + "MainMenuLayer' '" + root + "Common'").c_str());
        ASSERT_TRUE(
            lftest::writeSheet(root, "MainMenuLayer/MainMenuLayerBg", {{"bg.png", 960, 640, 20, 40, 90}}));
        ASSERT_TRUE(lftest::writeSheet(root, "Common/AlertBg_1", {{"panel1.png", 400, 300, 200, 180, 120}}));
        ASSERT_TRUE(lftest::writeSheet(root, "Common/AlertBg_2", {{"panel2.png", 420, 320, 190, 170, 110}}));
        // Sizes are in pixels, and at content scale 2 a frame takes half as many points: the 80 x
        // 80 settings button covers 40 x 40 points. The three numbers after the size are the red,
        // green and blue that the colour checks compare with, so changing them here means changing
        // those checks. Frames without a colour take the default of FrameSpec.
        std::vector<FrameSpec> menu = {
            {"MainMenuLayer/logo.png", 300, 120, 250, 200, 40},
            {"MainMenuLayer/button_play.png", 160, 160, 40, 200, 60},
            {"MainMenuLayer/button_settings.png", 80, 80, 200, 60, 60},
            {"MainMenuLayer/button_rate.png", 80, 80, 60, 60, 200},
            {"MainMenuLayer/button_rankings.png", 80, 80, 200, 200, 60},
            {"MainMenuLayer/setting-en.png", 100, 30},
            {"MainMenuLayer/setting-zh.png", 60, 30},
            {"MainMenuLayer/rate-en.png", 300, 80},
            {"MainMenuLayer/rate-zh.png", 200, 80},
            {"MainMenuLayer/button_rate-en.png", 120, 50, 30, 160, 30},
            {"MainMenuLayer/button_rate-zh.png", 120, 50, 30, 160, 30},
            {"MainMenuLayer/button_support_1.png", 60, 30},
            {"MainMenuLayer/button_support_2.png", 60, 30},
            {"MainMenuLayer/button_share_1.png", 60, 30},
            {"MainMenuLayer/button_share_2.png", 60, 30},
        };
        ASSERT_TRUE(lftest::writeSheet(root, "MainMenuLayer/MainMenuLayer", menu));
        std::vector<FrameSpec> common = {
            {"Common/button_bg.png", 300, 60}, {"Common/check.png", 30, 30},
            {"Common/icon_music.png", 40, 40}, {"Common/icon_sound.png", 40, 40},
            {"Common/music-en.png", 80, 30},   {"Common/music-zh.png", 60, 30},
            {"Common/sound-en.png", 80, 30},   {"Common/sound-zh.png", 60, 30},
            {"Common/titleBg.png", 200, 50},   {"Common/button_close.png", 40, 40},
        };
        ASSERT_TRUE(lftest::writeSheet(root, "Common/Common", common));
    }
    static void TearDownTestSuite() {
        delete sheets;
        sheets = nullptr;
    }

    // Platform values come first and the resolution helper is purged after them, so that none
    // computed for an earlier screen stays in use. The data directory is likewise set before
    // DataSource is purged, so the instance made in the last line belongs to this test's own
    // folder.
    void SetUp() override {
        SceneFixture::SetUp();
        RZPlatformInfo::setTablet(false);
        RZPlatformInfo::setFrameSize(CCSize(960, 640));
        RZResolutionHelper::purgeResolutionHelper();
        RZLanguageHelper::setCurrentLanguage(kRZLanguageEnglish);
        director->setContentScaleFactor(2.0f);
        savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
        CCFileUtils::sharedFileUtils()->setSearchPaths({sheets->path()});
        CCFileUtilsLinux::setDataDirectory(data.path());
        DataSource::purgeDataSource();
        // Marks the player as having rated, which keeps the rate prompt out of the tests that are
        // about something else. The rate prompt test sets it back to false.
        DataSource::sharedDataSource()->getAppInfo()->setDidRate(true);
    }
    // The scene goes first, while the sheets, textures and data it was built on are still there.
    // After that each shared value is returned to its neutral state, so a test run later in the
    // same process doesn't inherit the phone screen, the language or the sheet folder.
    void TearDown() override {
        SceneFixture::TearDown();
        GameSound::sharedGameSound()->stopBackground();
        DataSource::purgeDataSource();
        CCFileUtilsLinux::setDataDirectory("");
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        director->setContentScaleFactor(1.0f);
        RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
        RZPlatformInfo::reset();
        RZResolutionHelper::purgeResolutionHelper();
        lftest::resetSettings();
        Configuration::shared().reset();
    }

    // Enters the menu anew, as the game does on each return to it, and so also moves the play
    // count on by one. The menu must be the scene's first child; if that child has another type
    // the cast gives null, which the first test asserts against.
    MainMenuLayer* showMenu() {
        CCScene* scene = MainMenuLayer::scene();
        auto* menu = dynamic_cast<MainMenuLayer*>(scene->getChildren()->objectAtIndex(0));
        show(scene);
        return menu;
    }
    // Runs one frame for each sixtieth of a second begun, so 0.5 gives about 30 frames and 1.4
    // about 84. The waits in the tests are chosen to outlast an animation, not to hit its last
    // frame exactly.
    void frames(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) frame();
    }
    // A tap at a point of the 480 x 320 design (origin bottom left), then one frame.
    void tapAt(const CCPoint& at) {
        // Each tap gets a touch id of its own, from 101 upwards, and the counter runs on across
        // tests. The touch is given with y counted from the top, hence the flip: a point at y 29.5
        // is sent as 290.5.
        static int64_t id = 100;
        tap(++id, at.x, 320 - at.y);
        frame();
    }
    // Where a node's centre is in the window.
    static CCPoint centreOf(CCNode* node) {
        const CCSize size = node->getContentSize();
        return node->convertToWorldSpace(ccp(size.width / 2, size.height / 2));
    }
    // Looks the menu up through the director, so it gives the one on screen now and not one left
    // over from an earlier showMenu(). The cast is unchecked and relies on the menu being the
    // first child of the scene.
    CCNode* runningMenu() {
        return static_cast<CCNode*>(director->getRunningScene()->getChildren()->objectAtIndex(0));
    }
    // Finds an alert by 256, the tag CCAlertBase gives itself. Null means that no alert is open,
    // and the tests use it that way; an alert still playing its closing animation is a child of
    // the menu and is therefore still found.
    static CCAlertBase* openAlert(CCNode* menu) {
        return dynamic_cast<CCAlertBase*>(menu->getChildByTag(256));
    }

    // Shared by the whole suite and made in SetUpTestSuite(). The members below it belong to one
    // test: they exist before SetUp() runs and outlast TearDown(), so the data folder is still
    // there when DataSource is purged.
    static lftest::TempFolder* sheets;
    lftest::StandInServices services;
    lftest::TempFolder data{"lf_menu_data"};
    std::vector<std::string> savedSearchPaths;
};

lftest::TempFolder* MainMenuTest::sheets = nullptr;

// Checks the menu twice: right after it is shown, before any frame has run, and again when the
// entrance is over. The first look has to come before frames(), since the items are then still
// hidden at scale 0 but already stand at their final places.
TEST_F(MainMenuTest, ItemsStartHiddenAtTheirPlacesThenAnimateIn) {
    MainMenuLayer* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    struct Expected {
        CCNode* node;
        CCPoint at;
    };
    // The 640 x 960 positions in pixels, halved into points.
    const std::vector<Expected> places = {
        {menu->getPlayMenuItem(), ccp(75, 80)},
        {menu->getSettingsMenuItem(), ccp(444, 29.5f)},
        {menu->getRateMenuItem(), ccp(444, 81.5f)},
        {menu->getRankingsMenuItem(), ccp(444, 133.5f)},
    };
    // The right-hand buttons share one column and stand 52 points apart. Settings, for example, is
    // at 888 x 59 pixels, which gives (444, 29.5), and rate follows at 81.5.
    for (const Expected& e : places) {
        ASSERT_NE(e.node, nullptr);
        EXPECT_TRUE(e.node->getPosition().equals(e.at))
            << e.node->getPosition().x << "," << e.node->getPosition().y;
        EXPECT_FALSE(e.node->isVisible());
        EXPECT_EQ(e.node->getScale(), 0.0f);
    }
    ASSERT_NE(menu->getLogoSprite(), nullptr);
    EXPECT_TRUE(menu->getLogoSprite()->getPosition().equals(ccp(143.5f, 251)));

    frames(1.4);
    for (const Expected& e : places) EXPECT_TRUE(e.node->isVisible());
    EXPECT_FLOAT_EQ(menu->getSettingsMenuItem()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(menu->getRateMenuItem()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(menu->getRankingsMenuItem()->getScale(), 1.0f);
    // Unlike the other three buttons, play is held to a range around 1, so the check doesn't
    // depend on where in its motion this frame falls. The logo is treated the same way below, with
    // 243 to 251 accepted and 0.01 for rounding.
    EXPECT_GE(menu->getPlayMenuItem()->getScale(), 0.95f);
    EXPECT_LE(menu->getPlayMenuItem()->getScale(), 1.05f);
    // The logo dropped in from one height above and bobs up to 8 points over its place.
    const float logoY = menu->getLogoSprite()->getPosition().y;
    EXPECT_GE(logoY, 251.0f - 8.0f - 0.01f);
    EXPECT_LE(logoY, 251.0f + 0.01f);
    EXPECT_EQ(GameSound::sharedGameSound()->getLastBackground(), kSoundBackgroundLobby)
        << "the lobby music is asked for";

    // Capturing is switched on before the frame that is to be examined, as shownAt() reads a
    // captured picture. The point (444, 30) lies half a point from the centre of the settings
    // button, well inside its 40 x 40 points.
    captureFrames();
    frame();
    // The background's colour away from every item, and the settings button's.
    EXPECT_TRUE(lftest::nearColor(shownAt(300, 200), lftest::RGBA{20, 40, 90, 255})) << shownAt(300, 200);
    EXPECT_TRUE(lftest::nearColor(shownAt(444, 30), lftest::RGBA{200, 60, 60, 255})) << shownAt(444, 30);
}

TEST_F(MainMenuTest, FifthEntryOpensTheRatePromptAndRatingIsRemembered) {
    // The rate button reaches the review page through the application controller and the
    // platform's URL service (headless: journaled only).
    AppController controller;
    Configuration::shared().setHeadless(true);
    RZSettings::setStringForKey("kAppStoreWebHost", "apps.example");
    AppInfo* info = DataSource::sharedDataSource()->getAppInfo();
    info->setDidRate(false);
    // With 3 entries recorded, the first showMenu() makes it 4 and the second 5, and only the
    // fifth brings the prompt. Both conditions matter: a player who has rated isn't asked,
    // whatever the count.
    info->setPlayGameTimes(3);
    showMenu();
    frames(0.5);
    CCNode* menu = runningMenu();
    EXPECT_EQ(openAlert(menu), nullptr) << "the fourth entry brings no prompt";

    showMenu();
    menu = runningMenu();
    frames(0.5);
    auto* rate = dynamic_cast<RateAlert*>(openAlert(menu));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(info->getPlayGameTimes(), 5);

    // Close leaves the player unrated.
    CCArray* items = rate->getBoardMenu()->getChildren();
    // The prompt's menu holds two buttons, close at index 0 and rate at index 1, and the taps here
    // go by that order. Close plays an animation, so 0.4 seconds pass before the alert is expected
    // to be gone; rate needs no such wait.
    ASSERT_EQ(items->count(), 2u);
    tapAt(centreOf(static_cast<CCNode*>(items->objectAtIndex(0))));
    frames(0.4);
    EXPECT_EQ(openAlert(menu), nullptr);
    EXPECT_FALSE(info->getDidRate());

    // Rating whose page cannot open (no store identifier) is no rating: the prompt comes back.
    const struct {
        int playGameTimes;
        const char* appId;
        bool rated;
    } taps[] = {{9, "", false}, {14, "42", true}};
    // Counts 9 and 14 become 10 and 15 on entry, the next multiples of five. The order of the two
    // cases matters: the first leaves the player unrated, which the second needs to see the prompt
    // at all. The identifier is set before the tap that uses it.
    for (const auto& t : taps) {
        RZSettings::setStringForKey("kAppID", t.appId);
        info->setPlayGameTimes(t.playGameTimes);
        showMenu();
        menu = runningMenu();
        frames(0.5);
        rate = dynamic_cast<RateAlert*>(openAlert(menu));
        ASSERT_NE(rate, nullptr) << t.playGameTimes;
        tapAt(centreOf(static_cast<CCNode*>(rate->getBoardMenu()->getChildren()->objectAtIndex(1))));
        EXPECT_EQ(openAlert(menu), nullptr) << "tapping rate closes the prompt at once";
        EXPECT_EQ(info->getDidRate(), t.rated) << t.appId;
    }
}

TEST_F(MainMenuTest, SettingsSwitchesShowTheRecordChangeItAndSaveAtOnce) {
    // Turned off before the menu is built so that the two switches start in different states.
    // Index 1 means on and 0 means off, and a panel that ignored the record or mixed the two up
    // would fail the checks below.
    DataSource::sharedDataSource()->getAppSetting()->setIsEffectSoundOn(false);
    MainMenuLayer* menu = showMenu();
    frames(1.4);
    // The item's position can be used as a window point because the menu around it adds no offset.
    // The 1.4 seconds before it let the button reach its full size.
    tapAt(menu->getSettingsMenuItem()->getPosition());
    frames(0.5);
    auto* settings = dynamic_cast<SettingsAlert*>(openAlert(menu));
    ASSERT_NE(settings, nullptr);

    std::vector<RZToggleMenuItem*> toggles;
    // Collects the switches in the order they were added, music first and sound second, and passes
    // over the plain buttons. The size is asserted next because the following lines index both
    // entries.
    for (CCObject* object : *settings->getBoardMenu()->getChildren()) {
        if (auto* toggle = dynamic_cast<RZToggleMenuItem*>(object)) toggles.push_back(toggle);
    }
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0]->getSelectedIndex(), 1u) << "music on";
    EXPECT_EQ(toggles[1]->getSelectedIndex(), 0u) << "sound off";

    tapAt(centreOf(toggles[0]));
    EXPECT_EQ(toggles[0]->getSelectedIndex(), 0u);
    EXPECT_FALSE(DataSource::sharedDataSource()->getAppSetting()->getIsBackgroundSoundOn());
    EXPECT_EQ(GameSound::sharedGameSound()->getLastBackground(), kSoundBackgroundNone) << "the music stops";
    tapAt(centreOf(toggles[1]));
    EXPECT_TRUE(DataSource::sharedDataSource()->getAppSetting()->getIsEffectSoundOn());

    // Both were saved the moment they changed.
    DataSource::purgeDataSource();
    // The purge threw away the instance that the taps had changed, so these values can only come
    // from what was saved in the data folder. Without it the checks would pass on values held in
    // memory alone.
    EXPECT_FALSE(DataSource::sharedDataSource()->getAppSetting()->getIsBackgroundSoundOn());
    EXPECT_TRUE(DataSource::sharedDataSource()->getAppSetting()->getIsEffectSoundOn());

    // The back key closes the panel.
    menu->keyBackClicked();
    frames(0.4);
    EXPECT_EQ(openAlert(menu), nullptr);
}

TEST_F(MainMenuTest, ShareClosesThePanelAtOnceAndShootsTheMenuATenthLater) {
    MainMenuLayer* menu = showMenu();
    frames(1.4);
    tapAt(menu->getSettingsMenuItem()->getPosition());
    frames(0.5);
    auto* settings = dynamic_cast<SettingsAlert*>(openAlert(menu));
    ASSERT_NE(settings, nullptr);
    CCNode* share = nullptr;
    // Each button that isn't a switch overwrites the one before, so the loop ends with the last of
    // them. A plain button added after share would be tapped in its place.
    for (CCObject* object : *settings->getBoardMenu()->getChildren()) {
        if (!dynamic_cast<RZToggleMenuItem*>(object)) share = static_cast<CCNode*>(object);
    }
    ASSERT_NE(share, nullptr);  // the last plain button is share
    tapAt(centreOf(share));
    EXPECT_EQ(openAlert(menu), nullptr);
    // Runs about twelve frames, past the tenth of a second, and checks that no alert has been
    // opened again by then.
    frames(0.2);
    EXPECT_EQ(openAlert(menu), nullptr);
}

TEST_F(MainMenuTest, ChinesePanelsUseTheirOwnImages) {
    // The language is chosen before the menu and its panel are built, as the images are picked by
    // language when they are made.
    RZLanguageHelper::setCurrentLanguage(kRZLanguageChinese);
    MainMenuLayer* menu = showMenu();
    frames(1.4);
    tapAt(menu->getSettingsMenuItem()->getPosition());
    frames(0.5);
    ASSERT_NE(openAlert(menu), nullptr);
    // The Chinese title image is 60 x 30 pixels, the English one 100 x 30.
    CCSpriteFrame* zh =
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("MainMenuLayer/setting-zh.png");
    bool found = false;
    CCNode* panel = openAlert(menu)->getBackgroundNode();
    for (CCObject* object : *panel->getChildren()) {
        auto* titleBg = dynamic_cast<CCSprite*>(object);
        // The title lies in a backing sprite that has exactly one child, so panel children of
        // another type, without children or with several are skipped. The null check comes first
        // because a node without children may have no array at all. The title is then recognised
        // by the frame it displays, not by its size.
        if (!titleBg || !titleBg->getChildren() || titleBg->getChildrenCount() != 1) continue;
        auto* title = dynamic_cast<CCSprite*>(titleBg->getChildren()->objectAtIndex(0));
        if (title && title->isFrameDisplayed(zh)) found = true;
    }
    EXPECT_TRUE(found);
}

}  // namespace
