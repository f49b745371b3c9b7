/*
 * Checks which launch image the splash layer picks for a device and screen, and how the phone
 * image is placed and drawn. The layer reads the tablet flag, the frame size and the resolution
 * helper, all of them process-wide, so useScreen() sets them before a layer is made and TearDown
 * resets them. The first test only asks for file names; the second makes a real picture, shows the
 * scene and reads colours from the frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CocoClasses/Splash/SplashLayer.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch_dispatcher/scene_fixture.h"
#include "platform/Configuration.h"
#include "support/temp_files.h"

using namespace engine;
using namespace razorbill;

namespace {

class SplashTest : public lftest::SceneFixture {
protected:
    void TearDown() override {
        SceneFixture::TearDown();
        CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        RZPlatformInfo::reset();
        Configuration::shared().setTablet(false);
        RZResolutionHelper::purgeResolutionHelper();
    }
    // The tablet flag is kept in two places, and both must agree. The resolution helper is purged
    // last, so that the next one is made from the new screen and not from that of the previous
    // case.
    static void useScreen(bool tablet, float width, float height) {
        RZPlatformInfo::setTablet(tablet);
        Configuration::shared().setTablet(tablet);
        RZPlatformInfo::setFrameSize(CCSize(width, height));
        RZResolutionHelper::purgeResolutionHelper();
    }
    // Filled when the fixture is constructed, before a test can change the search paths, so
    // TearDown always has the original list to put back.
    std::vector<std::string> savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
};

TEST_F(SplashTest, LaunchImageFollowsTheDeviceAndItsScreen) {
    struct Case {
        bool tablet;
        float width, height;
        const char* file;
        // Below zero the helper works the type out from the screen; otherwise the test forces this
        // type after useScreen(), since the purge there would discard it.
        int forcedType = -1;
    };
    // Against the 768 and 320 high base screens, 1024 x 768 gives scale 1 and the plain tablet
    // file, while 2048 x 1536 gives 2 and the @2x one. Both 640 high phones are @2x too, and the
    // width of 1136 selects the 568h image.
    const std::vector<Case> cases = {
        {true, 1024, 768, "Default-Landscape~ipad.png"},  // content scale exactly 1
        {true, 2048, 1536, "Default-Landscape@2x~ipad.png"},
        {false, 1136, 640, "Default-568h@2x.png"},
        {false, 960, 640, "Default@2x.png"},
        {false, 800, 480, "Default.png", kRZResolution480x800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        useScreen(c.tablet, c.width, c.height);
        if (c.forcedType >= 0) RZResolutionHelper::sharedResolutionHelper()->fitResolution(c.forcedType);
        auto* splash = new SplashLayer();
        EXPECT_EQ(std::string(splash->getSplashTextureFile()->getCString()), c.file);
        // Gives up the reference that new returned; the layer was never added to a parent, so
        // nothing else holds it.
        splash->release();
    }
}

TEST_F(SplashTest, PhoneLaunchImageIsTurnedAndNotKeptInTheTextureCache) {
    lftest::TempFolder resources("lf_splash");
    // A portrait launch image made by an independent tool: left half red, right half blue.
    const std::string file = resources / "Default@2x.png";
    // Needs ImageMagick's convert on the machine. A failure stops the test here, as the checks
    // below would have no picture to work on.
    ASSERT_EQ(std::system(("convert -size 320x480 xc:red -fill blue -draw 'rectangle 160,0 319,479' '" +
                           file + "' 2>/dev/null")
                              .c_str()),
              0);
    CCFileUtils::sharedFileUtils()->setSearchPaths({resources.path()});
    useScreen(false, 960, 640);

    CCScene* scene = SplashLayer::scene();
    auto* splash = static_cast<SplashLayer*>(scene->getChildren()->objectAtIndex(0));
    ASSERT_EQ(splash->getChildrenCount(), 1u);
    auto* image = static_cast<CCSprite*>(splash->getChildren()->objectAtIndex(0));
    // Turned by 90 degrees about the centre of the 480 x 320 design, the 320 x 480 picture fills
    // the window exactly. Its colour border at x 160 becomes the line y 160, so y 250 below must
    // be red and y 70 blue.
    EXPECT_EQ(image->getRotation(), 90.0f);
    EXPECT_TRUE(image->getPosition().equals(ccp(240, 160)));
    // The sprite still shows the picture, yet the cache has no entry for it, so a large image used
    // once is not kept for the rest of the run.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("Default@2x.png"), nullptr);

    captureFrames();
    show(scene);
    // Turned clockwise: the image's left (red) half is now the top of the landscape frame.
    EXPECT_TRUE(lftest::nearColor(shownAt(240, 250), lftest::RGBA{255, 0, 0, 255})) << shownAt(240, 250);
    EXPECT_TRUE(lftest::nearColor(shownAt(240, 70), lftest::RGBA{0, 0, 255, 255})) << shownAt(240, 70);
}

}  // namespace
