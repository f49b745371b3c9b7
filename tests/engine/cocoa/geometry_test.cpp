/*
 * Checks how points, sizes and rects are read from text, how rect edges count in containment and
 * intersection, and how much float error equality forgives. Text cases sit in tables that pair an
 * input with its expected value, and malformed input has to give the zero value, not a partial
 * result. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "engine/cocoa/CCGeometry.h"

using namespace engine;

namespace {

void expectPoint(const CCPoint& p, float x, float y, const char* text) {
    EXPECT_FLOAT_EQ(p.x, x) << text;
    EXPECT_FLOAT_EQ(p.y, y) << text;
}

}  // namespace

TEST(GeometryTest, PointTextForms) {
    const struct {
        const char* text;
        float x, y;
    } cases[] = {
        {"{3,4}", 3, 4},
        {"{3, 4}", 3, 4},
        {"{ 3 , 4 }", 3, 4},
        {"xx{3,4}yy", 3, 4},
        {"{-1.5,2e1}", -1.5f, 20},
        {"{a,b}", 0, 0},
        {"{3,4,5}", 0, 0},
        {"{3,}", 0, 0},
        {"{,4}", 0, 0},
        {"{}", 0, 0},
        {"{{3,4}}", 0, 0},
        {"}{3,4}", 0, 0},
        {"3,4", 0, 0},
        {"", 0, 0},
        {"{3 4}", 0, 0},
    };
    // One bad part discards the whole point: "{3,}" must give (0, 0), not (3, 0). Text around the
    // braces is ignored, yet a closing brace ahead of the opening one voids the input.
    for (const auto& c : cases) expectPoint(CCPointFromString(c.text), c.x, c.y, c.text);
    expectPoint(CCPointFromString(nullptr), 0, 0, "null");
}

TEST(GeometryTest, SizeAndRectTextForms) {
    CCSize size = CCSizeFromString("{100.5,20}");
    EXPECT_FLOAT_EQ(size.width, 100.5f);
    EXPECT_FLOAT_EQ(size.height, 20.0f);
    EXPECT_TRUE(CCSizeFromString("{1}").equals(CCSizeZero));

    const struct {
        const char* text;
        CCRect expected;
    } cases[] = {
        {"{{1,2},{30,40}}", CCRect(1, 2, 30, 40)},
        {"{ {1, 2}, {30, 40} }", CCRect(1, 2, 30, 40)},
        {"{{1,2},{30,40}} trailing", CCRect(1, 2, 30, 40)},
        {"{{-1,2.5},{0,-4}}", CCRect(-1, 2.5f, 0, -4)},
        {"{{1,2},{30,40}", CCRectZero},
        {"{1,2}", CCRectZero},
        {"{{1,2,3},{30,40}}", CCRectZero},
        {"{{1,2}{30,40}}", CCRectZero},
        {"", CCRectZero},
    };
    for (const auto& c : cases) EXPECT_TRUE(CCRectFromString(c.text).equals(c.expected)) << c.text;
    EXPECT_TRUE(CCRectFromString(nullptr).equals(CCRectZero));
}

TEST(GeometryTest, ContainmentIncludesEveryEdge) {
    CCRect rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.containsPoint(CCPoint(10, 10)));
    EXPECT_TRUE(rect.containsPoint(CCPoint(0, 0)));
    EXPECT_TRUE(rect.containsPoint(CCPoint(0, 10)));
    EXPECT_FALSE(rect.containsPoint(CCPoint(10.001f, 5)));
    EXPECT_FALSE(rect.containsPoint(CCPoint(5, -0.001f)));
    // The rects share only the corner (10, 10), which already counts as an intersection.
    EXPECT_TRUE(rect.intersectsRect(CCRect(10, 10, 5, 5)));
    EXPECT_FALSE(rect.intersectsRect(CCRect(10.5f, 0, 5, 5)));
}

TEST(GeometryTest, EqualityToleratesFloatEpsilon) {
    // The tolerance has to lie between these two differences, as FLT_EPSILON, about 1.2e-7, does.
    EXPECT_TRUE(CCPoint(1e-8f, 0).equals(CCPointZero));
    EXPECT_FALSE(CCPoint(1e-6f, 0).equals(CCPointZero));
    EXPECT_TRUE(CCSize(2, 3).equals(CCSize(2, 3)));
    EXPECT_FALSE(CCRect(0, 0, 1, 1).equals(CCRect(0, 0, 1, 1.00001f)));
    CCRect negative(1, 1, -5, -6);
    // A negative width is kept as given; the rect is not flipped to make it positive.
    EXPECT_EQ(negative.size.width, -5.0f);
    // The product comes first: (3, 4) * 2 is (6, 8), and adding (1, 2) gives (7, 10).
    CCPoint p = ccpAdd(CCPoint(1, 2), ccpMult(CCPoint(3, 4), 2));
    EXPECT_TRUE(p.equals(CCPoint(7, 10)));
    EXPECT_TRUE((CCPoint(7, 10) - CCPoint(1, 2)).equals(CCPoint(6, 8)));
}
