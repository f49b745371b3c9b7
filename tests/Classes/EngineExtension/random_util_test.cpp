/*
 * Checks that a seed fixes the sequence of random numbers and that the upper bound can itself be
 * drawn.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "EngineExtension/CCRandomUtil.h"

using engine::CCRandomUtil;

namespace {

std::vector<int> draws(int count, int n) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(CCRandomUtil::randomInt(n));
    return values;
}

TEST(CCRandomUtilTest, SameSeedGivesSameSequenceAndTheClockNeverReseedsAfterIt) {
    CCRandomUtil::seed(1234);
    const std::vector<int> first = draws(50, 10);
    CCRandomUtil::seed(1234);
    CCRandomUtil::lazyInitialize();  // already initialised by the seed: must not reseed
    EXPECT_EQ(draws(50, 10), first);
    CCRandomUtil::seed(1235);
    EXPECT_NE(draws(50, 10), first);
}

TEST(CCRandomUtilTest, RangeIsZeroToNInclusive) {
    CCRandomUtil::seed(7);
    for (int value : draws(200, 0)) EXPECT_EQ(value, 0);
    std::set<int> seen;
    // With the seed fixed the outcome is repeatable, and 5000 draws over 11 values leave
    // practically no chance of one being absent.
    for (int value : draws(5000, 10)) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 10);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 11u);
}

}  // namespace
