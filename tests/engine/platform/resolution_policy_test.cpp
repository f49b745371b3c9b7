/*
 * Feeds frame and design sizes through a PlainView and checks the scale, viewport and visible area
 * it works out for each resolution policy. One table drives a parameterized test, and separate
 * tests cover ignored input, the link between frame and design size, and the view name. The last
 * test needs a GL context, because it reads the viewport back from GL. Call order matters
 * throughout: the frame size comes first, then the design size with its policy, and then the
 * getters.
 */
#include <gtest/gtest.h>

#include "engine/platform/CCEGLViewProtocol.h"
#include "plain_view.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

// One row of the table: frame, design and policy go in, and the remaining fields are the expected
// results. designAfter is separate from design because the fixed height and fixed width policies
// change one side of the design size.
struct PolicyCase {
    const char* name;
    CCSize frame;
    CCSize design;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    CCRect viewport;
    CCSize designAfter;
    CCSize visibleSize;
    CCPoint visibleOrigin;
};

// No border takes the larger scale, max(1024 / 960, 768 / 640) = 1.2, so the width becomes 1152
// and x starts at (1024 - 1152) / 2 = -64. Of the design, 1024 / 1.2 = 853.333 points stay
// visible. Show all takes the smaller scale and leaves bars. Fixed height keeps 640 and derives
// the width: 1000 / 1.2 = 833.33 rounds up to 834, which covers 1000.8 pixels and so starts at
// -0.4.
const PolicyCase kCases[] = {
    {"exact fit",
     {1024, 768},
     {960, 640},
     kResolutionExactFit,
     1024.f / 960,
     1.2f,
     {0, 0, 1024, 768},
     {960, 640},
     {960, 640},
     {0, 0}},
    {"no border",
     {1024, 768},
     {960, 640},
     kResolutionNoBorder,
     1.2f,
     1.2f,
     {-64, 0, 1152, 768},
     {960, 640},
     {853.333f, 640},
     {53.333f, 0}},
    {"show all",
     {1024, 768},
     {960, 640},
     kResolutionShowAll,
     1024.f / 960,
     1024.f / 960,
     {0, 42.6667f, 1024, 682.667f},
     {960, 640},
     {960, 640},
     {0, 0}},
    {"show all, wide frame",
     {1136, 640},
     {960, 640},
     kResolutionShowAll,
     1,
     1,
     {88, 0, 960, 640},
     {960, 640},
     {960, 640},
     {0, 0}},
    {"fixed height",
     {1136, 640},
     {960, 640},
     kResolutionFixedHeight,
     1,
     1,
     {0, 0, 1136, 640},
     {1136, 640},
     {1136, 640},
     {0, 0}},
    {"fixed height, rounds the width up",
     {1000, 768},
     {960, 640},
     kResolutionFixedHeight,
     1.2f,
     1.2f,
     {-0.4f, 0, 1000.8f, 768},
     {834, 640},
     {834, 640},
     {0, 0}},
    {"fixed width",
     {1024, 700},
     {960, 640},
     kResolutionFixedWidth,
     1024.f / 960,
     1024.f / 960,
     {0, -0.4f, 1024, 700.8f},
     {960, 657},
     {960, 657},
     {0, 0}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PolicyCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const PolicyCase& c, std::ostream* out) { *out << c.name; }

class ResolutionPolicyTest : public testing::TestWithParam<PolicyCase> {};

TEST_P(ResolutionPolicyTest, ScalesViewportAndVisibleArea) {
    const PolicyCase& c = GetParam();
    PlainView view;
    view.setFrameSize(c.frame.width, c.frame.height);
    // Must follow setFrameSize, which also overwrites the design size with the frame size.
    view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);

    // The table rounds its lengths to a few decimals, such as 42.6667, so lengths get a wider
    // tolerance than the scales.
    const float eps = 0.01f;
    EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-4);
    const CCRect& vp = view.getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, eps);
    EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, eps);
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, eps);
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, eps);
    EXPECT_NEAR(view.getDesignResolutionSize().width, c.designAfter.width, eps);
    EXPECT_NEAR(view.getDesignResolutionSize().height, c.designAfter.height, eps);
    EXPECT_NEAR(view.getVisibleSize().width, c.visibleSize.width, eps);
    EXPECT_NEAR(view.getVisibleSize().height, c.visibleSize.height, eps);
    EXPECT_NEAR(view.getVisibleOrigin().x, c.visibleOrigin.x, eps);
    EXPECT_NEAR(view.getVisibleOrigin().y, c.visibleOrigin.y, eps);
    EXPECT_EQ(view.getResolutionPolicy(), c.policy);
}

INSTANTIATE_TEST_SUITE_P(Policies, ResolutionPolicyTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PolicyCase>& testCase) {
                             std::string name = testCase.param.name;
                             for (char& ch : name) {
                                 // Test names may hold just letters, digits and underscores, so
                                 // "show all, wide frame" becomes "show_all__wide_frame". Rows
                                 // must still differ after this, since duplicate names are
                                 // rejected. The cast is needed because isalnum is undefined for
                                 // negative char values.
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(ResolutionPolicy, ZeroDesignSizeKeepsThePreviousDesign) {
    PlainView view;
    view.setFrameSize(1024, 768);
    view.setDesignResolutionSize(960, 640, kResolutionShowAll);
    // A zero in either side drops the whole call, policy included. Had the exact fit call taken
    // effect, the viewport would start at y = 0 instead of (768 - 682.667) / 2 = 42.667.
    view.setDesignResolutionSize(0, 640, kResolutionNoBorder);
    view.setDesignResolutionSize(960, 0, kResolutionExactFit);
    EXPECT_EQ(view.getResolutionPolicy(), kResolutionShowAll);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1024.f / 960);
    EXPECT_FLOAT_EQ(view.getViewPortRect().origin.y, (768 - 640 * (1024.f / 960)) / 2);
}

TEST(ResolutionPolicy, FrameSizeAlsoBecomesTheDesignSize) {
    PlainView view;
    view.setFrameSize(800, 600);
    EXPECT_FLOAT_EQ(view.getFrameSize().width, 800);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 600);
    EXPECT_FLOAT_EQ(view.getVisibleSize().width, 800);
}

TEST(ResolutionPolicy, ViewNameKeepsAtMost49Characters) {
    PlainView view;
    view.setViewName("Lanternfall");
    EXPECT_STREQ(view.getViewName(), "Lanternfall");
    // Empty and null names are ignored and leave the earlier name in place.
    view.setViewName("");
    view.setViewName(nullptr);
    EXPECT_STREQ(view.getViewName(), "Lanternfall");
    const std::string longName(80, 'x');
    view.setViewName(longName.c_str());
    EXPECT_EQ(std::string(view.getViewName()), std::string(49, 'x'));
}

// Viewport and scissor requests in design points land in GL in pixels.
class ResolutionPolicyGLTest : public lftest::GLTest {};

TEST_F(ResolutionPolicyGLTest, ViewportAndScissorInPointsBecomePixels) {
    PlainView view;
    view.setFrameSize(1024, 768);
    view.setDesignResolutionSize(960, 640, kResolutionNoBorder);  // scale 1.2, origin (-64, 0)

    view.setViewPortInPoints(10, 20, 100, 50);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], -52);  // 10 x 1.2 - 64
    EXPECT_EQ(viewport[1], 24);
    EXPECT_EQ(viewport[2], 120);
    EXPECT_EQ(viewport[3], 60);

    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view.isScissorEnabled());
    // In pixels this box starts at 100 x 1.2 - 64 = 56 and is 240 wide; reading it back gives (56
    // + 64) / 1.2 = 100. GL keeps whole pixels, hence the tolerance of one point.
    view.setScissorInPoints(100, 50, 200, 100);
    const CCRect scissor = view.getScissorRect();
    EXPECT_NEAR(scissor.origin.x, 100, 1);
    EXPECT_NEAR(scissor.origin.y, 50, 1);
    EXPECT_NEAR(scissor.size.width, 200, 1);
    EXPECT_NEAR(scissor.size.height, 100, 1);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view.isScissorEnabled());
}

}  // namespace
