/*
 * Tests of the app's start-up on a headless GL view: fitting to a screen, taking the texture key
 * from the settings, and going through the splash to the menu. A test first describes the device
 * with useScreen, then, where time matters, attaches the fixture's virtual clock to the director
 * and drives it with frame(). Settings, platform info, resolution helper, data source, texture key
 * and director are shared by the whole process, so SetUp and TearDown put most of them back around
 * each test. The texture key is not put back; tests that check it set a known one first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AppDelegate/AppDelegate.h"
#include "AppDelegate/TestLayer.h"
#include "AppDelegate/TextureKeySetting.h"
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "CocoClasses/Splash/SplashLayer.h"
#include "Model/DataSource.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "audio/CDAudioManager.h"
#include "audio/CDNotifications.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionManager.h"
#include "engine/cocoa/CCArray.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/support/CCFrameClock.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "support/gl_fixture.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

using namespace engine;
using namespace razorbill;

namespace {

// The search path list without the resources folder the file utilities put in front of each
// entry (and append on their own).
std::vector<std::string> relativeSearchPaths() {
    // The last entry is the bare resources folder, so it serves as the prefix to strip from the
    // others: root + "640x1136/" comes back as "640x1136".
    std::vector<std::string> paths = CCFileUtils::sharedFileUtils()->getSearchPaths();
    const std::string root = paths.empty() ? std::string() : paths.back();
    paths.pop_back();
    for (std::string& path : paths) {
        if (path.rfind(root, 0) == 0) path = path.substr(root.size());
        if (!path.empty() && path.back() == '/') path.pop_back();
    }
    return paths;
}

// What the texture key in force makes of a fixed block of words.
std::vector<uint32_t> cipherOfFixedWords() {
    // The input is the same on each call and is decoded in place, so two results differ only if
    // the key changed in between. This lets the tests compare keys without a getter for them.
    std::vector<uint32_t> words(1024);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint32_t>(i * 2654435761u);
    ZipUtils::ccDecodeEncodedPvr(words.data(), static_cast<int>(words.size()));
    return words;
}

class AppDelegateTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        lftest::resetSettings();
        CCFileUtilsLinux::setResourceRoot(LF_RESOURCE_DIR);
        CCFileUtilsLinux::setDataDirectory(data.path());
        // Purged after the data directory is switched, so that no data source from before lives on
        // with another folder's contents.
        DataSource::purgeDataSource();
    }
    void TearDown() override {
        // Leave nothing running for the next test: ending the director retires the running
        // scene, and the next test starts with a new director.
        CCDirector* director = CCDirector::sharedDirector();
        director->getActionManager()->removeAllActions();
        director->end();
        // The director carries out end() in its next loop, so one more frame is needed before the
        // rest is taken down.
        frame();
        // The game's sound closes its devices: OpenAL Soft asserts at exit on open ones.
        audio::CDAudioManager::end();
        audio::CDPumpMainThread();
        DataSource::purgeDataSource();
        // The temp folder is a member and goes only after TearDown returns; the path is let go of
        // before that.
        CCFileUtilsLinux::setDataDirectory("");
        RZPlatformInfo::reset();
        RZResolutionHelper::purgeResolutionHelper();
        CCApplication::setTargetPlatform(kTargetIphone);
        lftest::resetSettings();
        GLTest::TearDown();
    }

    // Call this before fitting or launching. The helper is purged last, so that the next one is
    // built from the new device values and not from those of an earlier case.
    void useScreen(bool tablet, float width, float height) {
        RZPlatformInfo::setTablet(tablet);
        RZPlatformInfo::setFrameSize(CCSize(width, height));
        CCApplication::setTargetPlatform(tablet ? kTargetIpad : kTargetIphone);
        RZResolutionHelper::purgeResolutionHelper();
    }

    // The clock moves before the loop runs, so the loop sees the step as its elapsed time. It only
    // counts for the director once attachDirector has been given this clock.
    void frame(double seconds = 1.0 / 60) {
        clock.advance(seconds);
        CCDirector::sharedDirector()->mainLoop();
    }

    AppDelegate app;
    CCVirtualClock clock{50.0};
    lftest::TempFolder data{"lf_appdelegate"};
};

TEST_F(AppDelegateTest, FitSetsDesignSizeScaleAndReplacesTheSearchPaths) {
    // Width and height are frame pixels and the design size is in points: 1136 x 640 at scale 2
    // gives 568 x 320.
    struct Case {
        bool tablet;
        float width, height;
        CCSize design;
        float scale;
        std::vector<std::string> paths;
    };
    // Order matters, as the first folder holding a file wins. Only the tall phone has a second art
    // folder, 640x960, which comes last and serves files that 640x1136 lacks.
    const std::vector<Case> cases = {
        {false, 1136, 640, CCSize(568, 320), 2.0f, {"640x1136", "Sound", "Font", "640x960"}},
        {false, 960, 640, CCSize(480, 320), 2.0f, {"640x960", "Sound", "Font"}},
        {true, 2048, 1536, CCSize(1024, 768), 2.0f, {"1536x2048", "Sound", "Font"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.width)));
        useScreen(c.tablet, c.width, c.height);
        app.fitResolution();
        app.fitResolution();
        EXPECT_TRUE(CCEGLView::sharedOpenGLView()->getDesignResolutionSize().equals(c.design));
        EXPECT_EQ(CCDirector::sharedDirector()->getContentScaleFactor(), c.scale);
        EXPECT_EQ(relativeSearchPaths(), c.paths) << "fitting twice replaces the list";
    }
}

TEST_F(AppDelegateTest, LaunchTakesTheTextureKeyFromTheSettingsAndRunsTheSplash) {
    // A known key to start from: without it, the later check that launching changed the key would
    // prove nothing.
    ZipUtils::ccSetPvrEncryptionKey(1, 2, 3, 4);
    const std::vector<uint32_t> before = cipherOfFixedWords();
    // The setting's name is spelled exactly as the launch code looks it up; a corrected spelling
    // here would leave the key switched off.
    RZSettings::setStringForKey("kGameTextureEncrptionEnable", "true");
    RZSettings::setStringForKey("kGameTexturePvrSecretKey1", "0x5a3c91e7");
    RZSettings::setStringForKey("kGameTexturePvrSecretKey2", "0x1b07d4f2");
    RZSettings::setStringForKey("kGameTexturePvrSecretKey3", "0xc86e2a19");
    RZSettings::setStringForKey("kGameTexturePvrSecretKey4", "0x7f4b0d63");
    useScreen(false, 1136, 640);
    lftest::attachDirector(&clock);

    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const std::vector<uint32_t> launched = cipherOfFixedWords();
    // The launched result is taken before this call overwrites the key with the expected one.
    ZipUtils::ccSetPvrEncryptionKey(0x5a3c91e7, 0x1b07d4f2, 0xc86e2a19, 0x7f4b0d63);
    EXPECT_EQ(launched, cipherOfFixedWords());
    EXPECT_NE(launched, before);

    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(app.isTestLanguage);
    EXPECT_FALSE(app.isTestResolution);
    // Launching only hands the splash scene to the director; it becomes the running scene in the
    // next loop.
    frame();
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_NE(dynamic_cast<SplashLayer*>(director->getRunningScene()->getChildren()->objectAtIndex(0)),
              nullptr);
}

TEST_F(AppDelegateTest, TextureKeyIsLeftAloneWhenSwitchedOffOrMalformed) {
    // Two switched-off values, then a missing 0x prefix, digits that are not hex, an empty part,
    // and nine hex digits, which overflow 32 bits. Parts two to four are valid throughout, so one
    // bad part is enough to refuse the whole key.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"false", "0x5a3c91e7"}, {"0", "0x5a3c91e7"}, {"true", "5a3c91e7"},
        {"true", "0xZZ"},        {"true", ""},        {"true", "0x123456789"}};
    for (const auto& [enabled, part1] : cases) {
        SCOPED_TRACE(enabled + " " + part1);
        ZipUtils::ccSetPvrEncryptionKey(1, 2, 3, 4);
        const std::vector<uint32_t> before = cipherOfFixedWords();
        RZSettings::setStringForKey("kGameTextureEncrptionEnable", enabled);
        RZSettings::setStringForKey("kGameTexturePvrSecretKey1", part1);
        RZSettings::setStringForKey("kGameTexturePvrSecretKey2", "0x1");
        RZSettings::setStringForKey("kGameTexturePvrSecretKey3", "0x2");
        RZSettings::setStringForKey("kGameTexturePvrSecretKey4", "0x3");
        EXPECT_FALSE(applyTextureKeySetting());
        EXPECT_EQ(cipherOfFixedWords(), before);
    }
    // An upper-case prefix and mixed-case digits are accepted. The switch and the other three
    // parts are still those of the loop's last case, so that case has to stay a "true" one.
    RZSettings::setStringForKey("kGameTexturePvrSecretKey1", "0XaBc");
    EXPECT_TRUE(applyTextureKeySetting());
    const std::vector<uint32_t> applied = cipherOfFixedWords();
    ZipUtils::ccSetPvrEncryptionKey(0xabc, 1, 2, 3);
    EXPECT_EQ(applied, cipherOfFixedWords());
}

TEST_F(AppDelegateTest, SplashLoadsTheSaveAfterATenthAndFadesToTheMenuOnce) {
    useScreen(false, 1136, 640);
    lftest::attachDirector(&clock);
    app.applicationDidFinishLaunching();
    CCDirector* director = CCDirector::sharedDirector();
    frame();
    CCScene* splash = director->getRunningScene();
    ASSERT_NE(splash, nullptr);

    // Four frames are about 0.067 s, short of the 0.1 s delay; the delay ends around the sixth,
    // hence at most four more below.
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(director->getRunningScene(), splash) << "nothing happens in the first tenth of a second";
    // Saving doubles as a probe: it returns false as long as no data source is loaded.
    EXPECT_FALSE(DataSource::saveDataSource()) << "the save file is not loaded yet";
    int framesToFade = 0;
    // The cap of 20 frames ends the loop if the fade never comes, and the check below then fails.
    while (framesToFade < 20 && !dynamic_cast<CCTransitionScene*>(director->getRunningScene())) {
        frame();
        ++framesToFade;
    }
    EXPECT_LE(framesToFade, 4) << "the start-up runs 0.1 s after the splash shows";
    EXPECT_TRUE(DataSource::saveDataSource()) << "the save file is loaded by then";
    int framesToMenu = 0;
    MainMenuLayer* menu = nullptr;
    while (framesToMenu < 120 && !menu) {
        frame();
        ++framesToMenu;
        CCScene* running = director->getRunningScene();
        // During the fade the running scene is the transition, which may have no children, so the
        // count is checked before the first child is read. The splash pointer is only compared, as
        // the scene may be gone by then.
        if (running != splash && running && running->getChildrenCount() > 0) {
            menu = dynamic_cast<MainMenuLayer*>(running->getChildren()->objectAtIndex(0));
        }
    }
    ASSERT_NE(menu, nullptr);
    // 0.5 s at 60 frames a second is 30 frames, with a little room for the frames at either end.
    EXPECT_GE(framesToMenu, 29) << "a 0.5 s fade";
    EXPECT_LE(framesToMenu, 32);
    for (int i = 0; i < 30; ++i) frame();
    // A second entry would build another menu layer, so comparing the pointer is enough to notice
    // it.
    EXPECT_EQ(director->getRunningScene()->getChildren()->objectAtIndex(0), menu)
        << "the menu is entered once";
}

TEST_F(AppDelegateTest, TestScreenNarrowsTheResolutionsOnlyWhenOneIsChosen) {
    useScreen(false, 1136, 640);
    lftest::attachDirector(&clock);
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(CCScene::create());
    frame();

    // No scene holds this layer, and an autoreleased object may go at the end of a loop, so it is
    // used before the next frame.
    TestLayer* automatic = TestLayer::create(true, true);
    ASSERT_NE(automatic, nullptr);
    automatic->enterSplash(nullptr);
    EXPECT_EQ(RZResolutionHelper::sharedResolutionHelper()->getSupportResolutions()->count(), 2u);

    // The first item of the resolution toggle: the first supported resolution, 640x960.
    TestLayer* chosen = TestLayer::create(false, true);
    CCMenuItemToggle* toggle = nullptr;
    // Each menu that has items overwrites the toggle, so the last such menu must be the one that
    // begins with the resolution toggle.
    for (CCObject* child : *chosen->getChildren()) {
        auto* menu = dynamic_cast<CCMenu*>(child);
        if (menu && menu->getChildrenCount() > 0)
            toggle = dynamic_cast<CCMenuItemToggle*>(menu->getChildren()->objectAtIndex(0));
    }
    ASSERT_NE(toggle, nullptr);
    // Items 0 and 1 are the two supported resolutions and item 2 is the automatic one.
    EXPECT_EQ(toggle->getSelectedIndex(), 2u) << "starts on the automatic item";
    toggle->setSelectedIndex(0);
    chosen->enterSplash(nullptr);
    EXPECT_EQ(RZResolutionHelper::sharedResolutionHelper()->getSupportResolutions()->count(), 1u);
    // The screen is still 1136 x 640, so this type can only come from the chosen item.
    EXPECT_EQ(RZResolutionHelper::sharedResolutionHelper()->getResolutionType(), kRZResolution640x960);
    EXPECT_EQ(relativeSearchPaths(), (std::vector<std::string>{"640x960", "Sound", "Font"}))
        << "fitted again";
    frame();
    EXPECT_NE(dynamic_cast<CCTransitionFade*>(director->getRunningScene()), nullptr)
        << "on its way to the splash";
}

}  // namespace
