/*
 * Exercises CCConfiguration from three sides: what it holds right after init(), how its typed
 * getters treat values of different classes, and which multisample query a list of GL extensions
 * leads to. The fixture gives its tests a fresh configuration each, so a key set in one test is
 * absent in the next. The getters take a default that comes back when there is no usable value.
 * The multisample cases call a static function and need no fixture.
 */
#include <gtest/gtest.h>

#include "engine/CCConfiguration.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"

using namespace engine;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        conf = new CCConfiguration();
        // ASSERT rather than EXPECT: a fatal failure in SetUp keeps the test body from running on
        // a configuration that did not initialise.
        ASSERT_TRUE(conf->init());
    }
    void TearDown() override { conf->release(); }
    CCConfiguration* conf = nullptr;
};

TEST_F(ConfigurationTest, BuildFactsAndUnsetSettings) {
    EXPECT_STREQ(conf->getCString("engine.version"), "1.0.0");
    // The default is the opposite of the expected answer here and on the next line, so a missing
    // key fails the check instead of passing by luck.
    EXPECT_FALSE(conf->getBool("engine.compiled_with_profiler", true));
    EXPECT_TRUE(conf->getBool("engine.compiled_with_gl_state_cache", false));

    EXPECT_EQ(conf->getNumber("engine.fps", 60), 60.0);
    EXPECT_FALSE(conf->getBool("engine.display_fps", false));
    EXPECT_STREQ(conf->getCString("engine.gl.projection", "3d"), "3d");
}

TEST_F(ConfigurationTest, TypedLookupsFollowTheValueType) {
    conf->setObject("text.true", CCString::create("true"));
    conf->setObject("text.number", CCString::create("2.5"));
    conf->setObject("bool", CCBool::create(true));
    conf->setObject("int", CCInteger::create(42));
    conf->setObject("double", CCDouble::create(0.25));
    conf->setObject("float", CCFloat::create(3.5f));

    EXPECT_TRUE(conf->getBool("text.true", false));
    EXPECT_TRUE(conf->getBool("bool", false));
    EXPECT_TRUE(conf->getBool("int", true));  // not a bool or text: the default

    // A value of the wrong class counts as no value: the stored CCBool gives "dflt", not the text
    // "true".
    EXPECT_STREQ(conf->getCString("bool", "dflt"), "dflt");
    EXPECT_STREQ(conf->getCString("text.number", "dflt"), "2.5");

    EXPECT_EQ(conf->getNumber("int", -1), 42.0);
    EXPECT_EQ(conf->getNumber("double", -1), 0.25);
    // Text is parsed when a number is asked for, so the string "2.5" gives 2.5.
    EXPECT_EQ(conf->getNumber("text.number", -1), 2.5);
    EXPECT_EQ(conf->getNumber("float", -1), -1.0);  // floats are not read
    EXPECT_EQ(conf->getNumber("bool", -1), -1.0);
}

TEST_F(ConfigurationTest, NothingIsKnownBeforeTheGpuIsAsked) {
    EXPECT_FALSE(conf->checkForGLExtension("GL_OES_rgb8_rgba8"));
    EXPECT_FALSE(conf->checkForGLExtension(""));
    EXPECT_EQ(conf->getMaxTextureSize(), 0);
    EXPECT_FALSE(conf->supportsNPOT());
    EXPECT_EQ(conf->getObject("gl.vendor"), nullptr);
}

}  // namespace

namespace {

TEST(ConfigurationMultisample, LimitIsAskedForOnlyUnderAnExtensionThatDefinesIt) {
    struct Case {
        const char* extensions;
        unsigned int query;
    } cases[] = {
        {"", 0},
        {"GL_OES_rgb8_rgba8 GL_EXT_discard_framebuffer", 0},
        {"GL_OES_depth24 GL_APPLE_framebuffer_multisample", 0x8D57},
        {"GL_EXT_multisampled_render_to_texture GL_OES_depth24", 0x8D57},
        {"GL_ANGLE_framebuffer_multisample", 0x8D57},
        {"GL_IMG_multisampled_render_to_texture", 0x9135},
        {"GL_IMG_multisampled_render_to_texture GL_APPLE_framebuffer_multisample", 0x8D57},
        // A longer name that merely contains a known one defines nothing.
        {"GL_EXT_multisampled_render_to_texture2", 0},
    };
    for (const Case& c : cases) {
        // Position in the list does not decide: in the mixed row the IMG name comes first, yet the
        // APPLE one gives 0x8D57. 0x9135 is the answer when the IMG name stands without the
        // others.
        EXPECT_EQ(CCConfiguration::maxSamplesQueryFor(c.extensions), c.query) << c.extensions;
    }
}

}  // namespace
