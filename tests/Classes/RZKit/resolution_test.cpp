/*
 * Checks how a screen frame selects a resolution type, fit type, scale and art folder, how points,
 * sizes and numbers given per resolution follow that selection, and where the device family and
 * language come from. RZPlatformInfo, the shared resolution helper and the current language are
 * static state that outlives a test. Platform values must therefore be set before the helper or
 * language is first asked for, and cleared afterwards. The resolution tests do this through the
 * fixture's fit() and TearDown(); the others do it by hand.
 */
#include <string>

#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "rzkit_test_support.h"

using namespace engine;
using namespace razorbill;

namespace {

class ResolutionTest : public rzkit_test::PoolTest {
protected:
    // Without this the next test would start with the helper and the platform values of the one
    // before.
    void TearDown() override {
        RZResolutionHelper::purgeResolutionHelper();
        RZPlatformInfo::reset();
        rzkit_test::PoolTest::TearDown();
    }
    // The order matters: the old helper is dropped first, and the new one is requested only after
    // the tablet flag and frame are set, because it fits itself to them when created.
    RZResolutionHelper* fit(bool tablet, float width, float height) {
        RZResolutionHelper::purgeResolutionHelper();
        RZPlatformInfo::setTablet(tablet);
        RZPlatformInfo::setFrameSize(CCSize(width, height));
        return RZResolutionHelper::sharedResolutionHelper();
    }
};

// One frame in pixels with its expected fit. The design size is the art size divided by scale:
// type 4 is 1136x640 at 2.0, giving 568x320. Folder names put the shorter side first.
struct FitCase {
    bool tablet;
    float width, height;
    int type, fit;
    float scale;
    float designWidth, designHeight;
    const char* folder;
};

TEST_F(ResolutionTest, FitsTheRunningScreen) {
    // The aspect ratio decides: 1334/750 is about 1.779, closer to type 4 at 1.775 than to type 3
    // at 1.5. An exact size goes first, so 1024x768 gives type 6 although type 8 has the same
    // aspect and is wider.
    const FitCase cases[] = {
        {false, 960, 640, 3, 0, 2.0f, 480, 320, "640x960"},
        {false, 1136, 640, 4, 1, 2.0f, 568, 320, "640x1136"},
        {true, 1024, 768, 6, 6, 1.0f, 1024, 768, "768x1024"},
        {true, 2048, 1536, 8, 6, 2.0f, 1024, 768, "1536x2048"},
        {false, 480, 320, 3, 0, 2.0f, 480, 320, "640x960"},     // nearest aspect
        {false, 1334, 750, 4, 1, 2.0f, 568, 320, "640x1136"},   // nearest aspect
        {false, 640, 960, 3, 0, 2.0f, 320, 480, "640x960"},     // portrait keeps portrait sizes
        {true, 1280, 800, 8, 6, 2.0f, 1024, 768, "1536x2048"},  // equal aspect: the wider one
    };
    for (const FitCase& c : cases) {
        // Names the frame in a failure message, since all rows share the same checks.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RZResolutionHelper* helper = fit(c.tablet, c.width, c.height);
        EXPECT_EQ(helper->getResolutionType(), c.type);
        EXPECT_EQ(helper->getFitResolutionType(), c.fit);
        EXPECT_EQ(helper->getFitContentScale(), c.scale);
        EXPECT_TRUE(helper->getDesignResolution().equals(CCSize(c.designWidth, c.designHeight)));
        EXPECT_EQ(helper->getSearchPatch()->getString(), c.folder);
    }
}

TEST_F(ResolutionTest, SupportedListsAndDirectFits) {
    RZResolutionHelper* helper = fit(false, 1136, 640);
    EXPECT_TRUE(helper->isSupportResolutionType(3));
    EXPECT_TRUE(helper->isSupportResolutionType(4));
    EXPECT_FALSE(helper->isSupportResolutionType(6));

    helper->fitResolution(1);  // changes nothing
    EXPECT_EQ(helper->getResolutionType(), 4);
    helper->fitResolution(42);
    EXPECT_EQ(helper->getResolutionType(), 4);
    // Type 7 is not among the two supported phone types, yet a direct call takes it:
    // fitResolution() does not consult the list.
    helper->fitResolution(7);
    EXPECT_EQ(helper->getFitResolutionType(), 2);
    EXPECT_FLOAT_EQ(helper->getFitContentScale(), 1.6f);

    helper->setSupportResolutions(nullptr);  // ignored: list and fitted state stay
    EXPECT_EQ(helper->getResolutionType(), 7);
    EXPECT_EQ(helper->getSupportResolutions()->count(), 2u);

    // Two resolutions of the same aspect: the wider wins; of equal width, the first.
    helper->setSupportResolutions(CCArray::create(RZResolution::create(0), RZResolution::create(3), nullptr));
    // Setting a list fits again at once, so the directly chosen type 7 gives way to 3.
    EXPECT_EQ(helper->getResolutionType(), 3);
    helper->setSupportResolutions(CCArray::create(RZResolution::create(6), RZResolution::create(6), nullptr));
    EXPECT_EQ(helper->getResolutionType(), 6);
    helper->setSupportResolutions(CCArray::create());
    EXPECT_EQ(helper->getResolutionType(), 6);  // no candidate: nothing changes

    EXPECT_EQ(RZResolutionHelper::getFitResolutionType(5), 5);
    // Unknown types fall back instead of failing: to fit 0 here, and below to scale 1.0 and the
    // folder "320x480".
    EXPECT_EQ(RZResolutionHelper::getFitResolutionType(-1), 0);
    EXPECT_EQ(RZResolutionHelper::getFitContentScale(99), 1.0f);
    EXPECT_EQ(RZResolution::getDefaultSearchPath(99)->getString(), "320x480");
    EXPECT_TRUE(RZResolution::getSizeFromType(8).equals(CCSize(2048, 1536)));
    EXPECT_TRUE(RZResolutionHelper::isLandscapeOrientation());
}

TEST_F(ResolutionTest, PerResolutionValues) {
    fit(false, 960, 640);  // fit 0
    RZResPoint* point = RZResPoint::create();
    // A value under a kRZResolution type is in art pixels and is divided by that type's scale:
    // (100,200) at 2.0 gives (50,100). One under a kRZFitResolution type is taken as it stands.
    // Both fill the same slot, so the later matching call wins.
    point->setPoint(CCPoint(100, 200), kRZResolution640x960);
    EXPECT_TRUE(point->getPoint().equals(CCPoint(50, 100)));
    point->setPoint(CCPoint(7, 8), kRZFitResolution768x1024);  // another fit type: ignored
    EXPECT_TRUE(point->getPoint().equals(CCPoint(50, 100)));
    point->setPoint(CCPoint(7, 8), kRZFitResolution320x480);
    EXPECT_TRUE(point->getPoint().equals(CCPoint(7, 8)));

    RZResSize* size = RZResSize::create();
    size->setSize(CCSize(64, 32), kRZResolution640x960);
    EXPECT_TRUE(size->getSize().equals(CCSize(32, 16)));

    // The arguments are chosen by fit type: the first serves fit 0, the third fit 2 and the fifth
    // fit 6.
    EXPECT_EQ(RZResNumber::create(8, 8, 5, 0, 15)->intValue(), 8);
    RZResNumber* six = RZResNumber::create(8, 8, 5, 0, 15, 16);
    EXPECT_EQ(six->intValue(), 8);
    // The sixth argument plays no part on fit 0, so the first one keeps its int type unscaled.
    EXPECT_EQ(six->getNumber()->valueType(), kRZNumberTypeInt);

    fit(true, 1024, 768);  // fit 6
    // Capture has to start before the getters run, as each one that finds no value prints a
    // warning and returns zero. The expected text follows the order of the calls.
    testing::internal::CaptureStdout();
    RZResPoint* missing = RZResPoint::create();
    // This type belongs to fit 0 while the screen is on fit 6, so nothing is stored.
    missing->setPoint(CCPoint(100, 200), kRZResolution640x960);
    EXPECT_TRUE(missing->getPoint().equals(CCPoint(0, 0)));
    EXPECT_TRUE(RZResSize::create()->getSize().equals(CCSize(0, 0)));
    EXPECT_EQ(RZResNumber::create()->intValue(), 0);
    EXPECT_EQ(RZResNumber::create()->floatValue(), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: WARNING: RZResPoint can't find point for this resolution!\n"
              "Engine: WARNING: RZResSize can't find size for this resolution!\n"
              "Engine: WARNING: RZResNumber can't find int for this resolution!\n"
              "Engine: WARNING: RZResNumber can't find float for this resolution!\n");
    EXPECT_EQ(RZResNumber::create(8, 8, 5, 0, 15)->intValue(), 15);

    RZResNumber* number = RZResNumber::create();
    // A value given for a fit type keeps the type it was passed with: 3 stays an int and 2.5 a
    // double. Dividing by an art scale gives a float instead.
    number->setNumber(3, kRZFitResolution768x1024);
    EXPECT_EQ(number->getNumber()->valueType(), kRZNumberTypeInt);
    number->setNumber(2.5, kRZFitResolution768x1024);
    EXPECT_EQ(number->getNumber()->valueType(), kRZNumberTypeDouble);
    number->setNumber(100, kRZResolution768x1024);  // scale 1.0, still a float
    EXPECT_EQ(number->getNumber()->valueType(), kRZNumberTypeFloat);
    EXPECT_EQ(number->floatValue(), 100.0f);
    // Type 8 also belongs to fit 6 but at scale 2.0, so 100 becomes 50.
    number->setNumber(100, kRZResolution1536x2048);
    EXPECT_EQ(number->floatValue(), 50.0f);

    // The sixth value is in the pixels of type 7 and replaces the third on fit 2.
    fit(false, 1280, 768);
    // The phone list holds only types 3 and 4, so the frame alone could not select type 7.
    RZResolutionHelper::sharedResolutionHelper()->fitResolution(7);
    EXPECT_EQ(RZResNumber::create(8, 8, 5, 0, 15)->intValue(), 5);
    // Type 7 has scale 1.6, so 16 / 1.6 = 10 is used in place of the third value, 5. The float
    // overload below does the same with 8 / 1.6 = 5.
    EXPECT_FLOAT_EQ(RZResNumber::create(8, 8, 5, 0, 15, 16)->floatValue(), 10.0f);
    RZResNumber* floats = RZResNumber::create(1.f, 2.f, 3.5f, 4.f, 5.f, 8.f);
    EXPECT_FLOAT_EQ(floats->floatValue(), 5.0f);
    fit(false, 960, 640);
    RZResNumber* floatsFit0 = RZResNumber::create(1.5f, 2.f, 3.5f, 4.f, 5.f, 8.f);
    EXPECT_EQ(floatsFit0->getNumber()->valueType(), kRZNumberTypeFloat);
    EXPECT_EQ(floatsFit0->floatValue(), 1.5f);
}

TEST(LanguageTest, FollowsTheDeviceLanguageOnceAndCaches) {
    struct Case {
        int device;
        RZLanguageType expected;
    };
    // Only device language 1 leads to Chinese; the other numbers tried, 7 included, end up as
    // English.
    for (const Case& c : {Case{1, kRZLanguageChinese}, Case{0, kRZLanguageEnglish},
                          Case{2, kRZLanguageEnglish}, Case{7, kRZLanguageEnglish}}) {
        // Zero stands for "not chosen yet": it clears the cached language, so the next
        // getCurrentLanguage() asks the device again.
        RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
        RZPlatformInfo::setDeviceLanguage(c.device);
        EXPECT_EQ(RZLanguageHelper::getCurrentLanguage(), c.expected);
        // The new device value would give the opposite answer, so the check below fails if the
        // cache is skipped.
        RZPlatformInfo::setDeviceLanguage(c.device == 1 ? 0 : 1);  // later changes are not seen
        EXPECT_EQ(RZLanguageHelper::getCurrentLanguage(), c.expected);
    }
    RZPlatformInfo::setDeviceLanguage(0);
    // A language set explicitly wins over the device, which reports 0 here.
    RZLanguageHelper::setCurrentLanguage(kRZLanguageChinese);
    EXPECT_EQ(RZLanguageHelper::getCurrentLanguage(), kRZLanguageChinese);
    RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
    RZPlatformInfo::reset();
}

TEST(LanguageTest, LocaleEnvironmentNamesTheLanguage) {
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[4];
    bool had[4];
    // The developer's own locale would change the results, so it is saved and removed. The values
    // are copied because later environment changes may invalidate the pointer from getenv, and
    // had[] tells an unset variable from an empty one.
    for (int i = 0; i < 4; ++i) {
        const char* value = getenv(names[i]);
        had[i] = value != nullptr;
        if (value) saved[i] = value;
        unsetenv(names[i]);
    }
    EXPECT_EQ(RZPlatformInfo::languageFromEnvironment(), 0);
    // The region and encoding do not matter: zh_CN.UTF-8 here and zh_TW below both give 1.
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(RZPlatformInfo::languageFromEnvironment(), 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);  // earlier in the order wins
    EXPECT_EQ(RZPlatformInfo::languageFromEnvironment(), 0);
    // LANGUAGE may hold a list separated by colons, of which the first entry counts. It also
    // outranks LC_ALL, which still says English.
    setenv("LANGUAGE", "zh_TW:en", 1);
    EXPECT_EQ(RZPlatformInfo::languageFromEnvironment(), 1);
    setenv("LANGUAGE", "ja_JP", 1);
    EXPECT_EQ(RZPlatformInfo::languageFromEnvironment(), 8);
    setenv("LANGUAGE", "zh_TW:en", 1);
    // Drops any language set by an earlier test, so that getDeviceLanguage() falls through to the
    // environment.
    RZPlatformInfo::reset();
    EXPECT_EQ(RZPlatformInfo::getDeviceLanguage(), 1);
    // The checks above are EXPECTs, which carry on after a failure, so this restore is still
    // reached.
    for (int i = 0; i < 4; ++i) {
        if (had[i]) {
            setenv(names[i], saved[i].c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

TEST(PlatformInfoTest, DefaultsFollowTheDeviceFamily) {
    RZPlatformInfo::reset();
    EXPECT_FALSE(RZPlatformInfo::isTablet());
    EXPECT_TRUE(RZPlatformInfo::getFrameSize().equals(CCSize(1136, 640)));
    // No frame was set, so the default is worked out when asked for and changes with the tablet
    // flag.
    RZPlatformInfo::setTablet(true);
    EXPECT_TRUE(RZPlatformInfo::getFrameSize().equals(CCSize(1024, 768)));
    RZPlatformInfo::reset();
}

}  // namespace

namespace {

// The overrides do nothing; they only make the abstract application class usable, since the test
// needs an instance to exist.
class TestApplication : public engine::CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(PlatformInfoTest, AsksTheEngineApplicationWhenThereIsOne) {
    // Values set or cached earlier would hide the application's answers, so all three stores are
    // cleared first.
    RZPlatformInfo::reset();
    RZResolutionHelper::purgeResolutionHelper();
    RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
    {
        // The inner block ends the application's life before the cleanup below.
        TestApplication application;
        // Platform and preferred language are static on CCApplication and outlive this object,
        // which is why the block puts them back before it ends.
        CCApplication::setTargetPlatform(kTargetIpad);
        CCApplication::setPreferredLanguage("zh-Hans");
        EXPECT_TRUE(RZPlatformInfo::isTablet());
        EXPECT_EQ(RZPlatformInfo::getDeviceLanguage(), 1);
        EXPECT_EQ(RZLanguageHelper::getCurrentLanguage(), kRZLanguageChinese);
        // No GL view yet: the tablet default frame, which fits type 6.
        RZResolutionHelper* helper = RZResolutionHelper::sharedResolutionHelper();
        EXPECT_EQ(helper->getResolutionType(), 6);
        EXPECT_TRUE(helper->isSupportResolutionType(8));
        CCApplication::setTargetPlatform(kTargetIphone);
        CCApplication::setPreferredLanguage(nullptr);
    }
    // The helper and the language were cached from the iPad and Chinese answers and must not reach
    // later tests.
    RZResolutionHelper::purgeResolutionHelper();
    RZLanguageHelper::setCurrentLanguage(static_cast<RZLanguageType>(0));
    // A plain TEST has no fixture to clean up after it, so the autorelease pools are emptied here.
    CCPoolManager::purgePoolManager();
}

}  // namespace
