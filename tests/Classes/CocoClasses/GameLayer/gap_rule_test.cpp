#include <gtest/gtest.h>

#include <initializer_list>

#include "CocoClasses/GameLayer/GameLayer.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCInteger.h"

using namespace engine;

namespace {

const double kEps = GameLayer::kEpsilon;

class GapRuleTest : public ::testing::Test {
protected:
    void TearDown() override { CCPoolManager::purgePoolManager(); }

    static CCArray* gaps(std::initializer_list<int> columns) {
        CCArray* array = CCArray::create();
        for (int column : columns) array->addObject(CCInteger::create(column));
        return array;
    }
};

// Columns 64 wide, the gap of column 12 at [768, 832); a foot box 17 wide.
TEST_F(GapRuleTest, FallsOnlyWhenTheFootBoxLiesInsideByMoreThanEpsilonOnBothSides) {
    const struct {
        const char* name;
        double footLeft;
        bool falls;
    } cases[] = {
        {"well inside", 790, true},
        {"left edge exactly on the gap's edge", 768, false},
        {"left edge just inside", 768 + 4 * kEps * 768, true},
        {"right edge exactly on the gap's edge", 832 - 17, false},
        {"right edge just inside", 832 - 17 - 4 * kEps * 832, true},
        {"overlapping the left block", 760, false},
    };
    for (const auto& c : cases) {
        const GameLayer::GapWalk walk = GameLayer::walkGaps(gaps({12}), c.footLeft, c.footLeft + 17, 64, 0);
        EXPECT_EQ(walk.falls, c.falls) << c.name;
        EXPECT_TRUE(walk.gapAhead) << c.name;
        EXPECT_EQ(walk.passed, 0u) << c.name;
    }
}

TEST_F(GapRuleTest, GapsBehindThePetAreCountedAndTheWalkStopsAtTheFirstAhead) {
    // Gaps 3 and 5 lie behind a foot box at x 400 (ground scrolled by -100), gap 9 ahead, 11 unseen.
    const GameLayer::GapWalk walk = GameLayer::walkGaps(gaps({3, 5, 9, 11}), 400, 417, 64, -100);
    EXPECT_EQ(walk.passed, 2u);
    EXPECT_TRUE(walk.gapAhead);
    EXPECT_FALSE(walk.falls);

    const GameLayer::GapWalk none = GameLayer::walkGaps(gaps({3, 5}), 400, 417, 64, -100);
    EXPECT_EQ(none.passed, 2u);
    EXPECT_FALSE(none.gapAhead);
    // The right edge exactly on a gap's right edge: not yet passed.
    const GameLayer::GapWalk edge = GameLayer::walkGaps(gaps({5}), 367, 384, 64, 0);
    EXPECT_EQ(edge.passed, 0u);
    EXPECT_TRUE(edge.gapAhead);
    EXPECT_FALSE(edge.falls);
}

TEST_F(GapRuleTest, StaysExactAfterAnHourOfScrolling) {
    // An hour at 250 points a second: column 14063 and a ground offset of -900000. In float the
    // column's left edge (900032) would round to a multiple of 0.0625 after the product alone;
    // in double a foot box a thousandth inside the gap falls and one a thousandth outside runs.
    const int column = 14063;
    const double offset = -900000.0;
    const double gapLeft = column * 64.0 + offset;
    EXPECT_TRUE(GameLayer::walkGaps(gaps({column}), gapLeft + 0.001, gapLeft + 17.001, 64, offset).falls);
    EXPECT_FALSE(GameLayer::walkGaps(gaps({column}), gapLeft - 0.001, gapLeft + 16.999, 64, offset).falls);
    EXPECT_FALSE(GameLayer::walkGaps(gaps({column}), gapLeft + 47.001, gapLeft + 64.001, 64, offset).falls);
}

}  // namespace
