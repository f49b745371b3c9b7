/*
 * Checks easing actions by the motion they give to a node. The curve table and the fade cases call
 * startWithTarget() and update() by hand, which lets them pick an exact progress, while the other
 * runs go through the manager and its frame times. Together they cover the values at the start,
 * middle and end, the overshoot of the back curves, the clamping of fades, and what reverse() and
 * copy() return.
 */
#include <cmath>

#include "ActionTestSupport.h"
#include "engine/actions/CCActionEase.h"

using namespace engine;
using namespace engine_test;

namespace {

// Reads the easing curve through a move of 100 points along x.
struct CurveCase {
    // Also becomes the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    std::function<CCActionEase*(CCActionInterval*)> make;
    // Expected progress, that is x divided by 100, at times 0, 0.5 and 1.
    float at0, atHalf, at1;
};

// Joins the fixture with the table parameter, so a parameterized test can use node() and the
// manager.
class EaseCurves : public ActionTest, public ::testing::WithParamInterface<CurveCase> {};

// Puts the node back at the origin and restarts the ease before each reading, because a move-by
// works from the position it finds at its start. With the plain ease, t = 0.5 moves the node to x
// = 50 and gives 0.5.
float curveAt(CCActionEase* ease, CCNode* n, float t) {
    n->setPosition(CCPoint(0, 0));
    ease->startWithTarget(n);
    ease->update(t);
    return n->getPosition().x / 100;
}

}  // namespace

TEST_P(EaseCurves, AtZeroHalfAndOne) {
    const CurveCase& c = GetParam();
    CCNode* n = node();
    CCActionEase* ease = c.make(CCMoveBy::create(2, CCPoint(100, 0)));
    EXPECT_EQ(ease->getDuration(), 2.0f);
    EXPECT_NEAR(curveAt(ease, n, 0), c.at0, 1e-6);
    EXPECT_NEAR(curveAt(ease, n, 0.5f), c.atHalf, 1e-5);
    EXPECT_NEAR(curveAt(ease, n, 1), c.at1, 1e-6);
}

// The middle values are the curve formulas written out for t = 0.5. ExponentialIn gives 0.03125 -
// 0.001 = 0.03025 and SineIn about 0.293. BackIn gives 0.25 * (1.35079 - 1.70158), about -0.088,
// so it runs backwards first, and BackOut mirrors that at about 1.088.
INSTANTIATE_TEST_SUITE_P(
    Actions, EaseCurves,
    ::testing::Values(
        CurveCase{"Plain", [](CCActionInterval* a) { return CCActionEase::create(a); }, 0, 0.5f, 1},
        // Ends exactly at 1 (the raw curve would stop 0.001 short).
        CurveCase{"ExponentialIn", [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); }, 0,
                  std::pow(2.0f, -5.0f) - 0.001f, 1},
        CurveCase{"ExponentialOut", [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); }, 0,
                  1 - std::pow(2.0f, -5.0f), 1},
        CurveCase{"SineIn", [](CCActionInterval* a) { return CCEaseSineIn::create(a); }, 0,
                  1 - std::cos(0.78539816f), 1},
        CurveCase{"SineOut", [](CCActionInterval* a) { return CCEaseSineOut::create(a); }, 0,
                  std::sin(0.78539816f), 1},
        CurveCase{"SineInOut", [](CCActionInterval* a) { return CCEaseSineInOut::create(a); }, 0, 0.5f, 1},
        CurveCase{"BackIn", [](CCActionInterval* a) { return CCEaseBackIn::create(a); }, 0,
                  0.25f * (2.70158f * 0.5f - 1.70158f), 1},
        CurveCase{"BackOut", [](CCActionInterval* a) { return CCEaseBackOut::create(a); }, 0,
                  0.25f * (2.70158f * -0.5f + 1.70158f) + 1, 1}),
    [](const ::testing::TestParamInfo<CurveCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(ActionTest, ExponentialInEndsExactlyOnTheTarget) {
    CCNode* n = node();
    run(CCEaseExponentialIn::create(CCMoveBy::create(1, CCPoint(100, 0))), n);
    // At half time the curve has reached about 0.03, which puts the node near x = 3.
    frames(1, 0.5f);
    EXPECT_LT(n->getPosition().x, 5);
    frames(1, 0.5f);
    // Compared exactly, since a curve ending at 0.999 would leave the node at 99.9.
    EXPECT_EQ(n->getPosition().x, 100);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
}

TEST_F(ActionTest, BackEasingOvershootsMovesAndScales) {
    CCNode* n = node();
    // Scaling from 0 to 1 makes the scale equal to the eased progress, so the peak of the curve
    // can be read directly.
    n->setScale(0);
    run(CCEaseBackOut::create(CCScaleTo::create(1, 1)), n);
    float peak = 0;
    // Twenty steps of 0.05 s cover the whole second; run() has already used up the frame that
    // ignores time.
    for (int i = 0; i < 20; ++i) {
        frames(1, 0.05f);
        peak = std::max(peak, n->getScale());
    }
    // The highest sample falls at t = 0.6: 0.16 * (2.70158 * -0.4 + 1.70158) + 1, about 1.099.
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_EQ(n->getScale(), 1);

    CCNode* m = node();
    run(CCEaseBackIn::create(CCMoveBy::create(1, CCPoint(100, 0))), m);
    float lowest = 0;
    for (int i = 0; i < 20; ++i) {
        frames(1, 0.05f);
        lowest = std::min(lowest, m->getPosition().x);
    }
    // The mirror image of the peak: at t = 0.4 the progress is about -0.099, so the node is near x
    // = -9.9.
    EXPECT_NEAR(lowest, -10, 0.5f);
    EXPECT_FLOAT_EQ(m->getPosition().x, 100);
}

// Opacity is a byte, so a value outside 0 to 255 has to be clamped before it is stored. A fade-in
// at progress -0.08 works out to about -20, which would wrap to 236 and flash nearly opaque
// instead of staying at 0.
TEST_F(ActionTest, BackEasedFadesSaturateInsteadOfWrapping) {
    struct Case {
        const char* name;
        std::function<CCActionInterval*()> fade;
        GLubyte startOpacity;
        bool backIn;
        GLubyte extreme;  // opacity while the progress is outside 0..1
    };
    const std::vector<Case> cases = {
        {"FadeIn back-in dips below 0", [] { return CCFadeIn::create(1); }, 0, true, 0},
        {"FadeOut back-out passes 1", [] { return CCFadeOut::create(1); }, 255, false, 0},
        {"FadeOut back-in dips below 0", [] { return CCFadeOut::create(1); }, 255, true, 255},
        {"FadeIn back-out passes 1", [] { return CCFadeIn::create(1); }, 0, false, 255},
        {"FadeTo 0 back-out passes 1", [] { return CCFadeTo::create(1, 0); }, 200, false, 0},
        {"FadeTo 255 back-out passes 1", [] { return CCFadeTo::create(1, 255); }, 50, false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCNodeRGBA* n = node<CCNodeRGBA>();
        n->setOpacity(c.startOpacity);
        // The two create calls return unrelated pointer types, and the conditional operator needs
        // both branches cast to the common base.
        CCActionEase* ease = c.backIn ? static_cast<CCActionEase*>(CCEaseBackIn::create(c.fade()))
                                      : static_cast<CCActionEase*>(CCEaseBackOut::create(c.fade()));
        ease->startWithTarget(n);
        const float outside = c.backIn ? 0.3f : 0.7f;  // progress about -0.08 or 1.08
        ease->update(outside);
        EXPECT_EQ(n->getOpacity(), c.extreme);
        ease->update(1);
        ease->stop();
    }
}

TEST_F(ActionTest, EaseReversesAndCopies) {
    CCEaseBackIn* in = CCEaseBackIn::create(CCMoveBy::create(1, CCPoint(10, 0)));
    // Reversing swaps the curve and also reverses the inner action, so a back-in of +10 becomes a
    // back-out of -10.
    auto* reversed = dynamic_cast<CCEaseBackOut*>(in->reverse());
    ASSERT_NE(reversed, nullptr);
    auto* innerMove = dynamic_cast<CCMoveBy*>(reversed->getInnerAction());
    ASSERT_NE(innerMove, nullptr);
    CCNode* n = node();
    run(reversed, n);
    frames(1, 1);
    EXPECT_FLOAT_EQ(n->getPosition().x, -10);

    // One inner action can be shared by these eases because none of them is started.
    CCActionInterval* inner = CCMoveBy::create(1, CCPoint(1, 0));
    EXPECT_NE(dynamic_cast<CCEaseExponentialOut*>(CCEaseExponentialIn::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseExponentialIn*>(CCEaseExponentialOut::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseSineOut*>(CCEaseSineIn::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseSineIn*>(CCEaseSineOut::create(inner)->reverse()), nullptr);
    // This curve is symmetric about its middle, so it is its own reverse.
    EXPECT_NE(dynamic_cast<CCEaseSineInOut*>(CCEaseSineInOut::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseBackIn*>(CCEaseBackOut::create(inner)->reverse()), nullptr);

    // The plain ease copies its tag; the kinds leave the copy untagged.
    CCActionEase* plain = CCActionEase::create(CCMoveBy::create(1, CCPoint(1, 0)));
    plain->setTag(5);
    CCActionEase* plainCopy = static_cast<CCActionEase*>(plain->copy());
    EXPECT_EQ(plainCopy->getTag(), 5);
    // The inner action is copied as well; sharing it would let two running eases overwrite each
    // other's state.
    EXPECT_NE(plainCopy->getInnerAction(), plain->getInnerAction());
    // copy() hands over a retain, which the caller must release.
    plainCopy->release();
    CCEaseSineOut* kind = CCEaseSineOut::create(CCMoveBy::create(1, CCPoint(1, 0)));
    kind->setTag(6);
    CCEaseSineOut* kindCopy = dynamic_cast<CCEaseSineOut*>(kind->copy());
    ASSERT_NE(kindCopy, nullptr);
    EXPECT_EQ(kindCopy->getTag(), kCCActionTagInvalid);
    EXPECT_EQ(kindCopy->getDuration(), 1.0f);
    kindCopy->release();
}
