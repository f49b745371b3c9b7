/*
 * Checks how play times become text, from seconds in a double for the running label and from whole
 * hundredths for stored times. Both forms cut off instead of rounding and change from minutes,
 * seconds and hundredths to hours, minutes and seconds at one hour.
 */
#include <gtest/gtest.h>

#include <string>

#include "CocoClasses/GameLayer/TimeText.h"

namespace {

std::string elapsed(double seconds) {
    char text[32];
    TimeText::formatElapsed(seconds, text, sizeof text);
    return text;
}

std::string stored(int hundredths) {
    char text[32];
    TimeText::formatHundredths(hundredths, text, sizeof text);
    return text;
}

// 3599.995 stays at 59:59.99, since rounding up would show an hour too early. 754.5 is 12 x 60 +
// 34.5, hence 12:34.50.
TEST(TimeTextTest, RunningLabel) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00.00"},      {12.349, "00:12.34"},     {59.999, "00:59.99"}, {60, "01:00.00"},
        {754.5, "12:34.50"},  {3599.995, "59:59.99"},   {3600, "01:00:00"},   {3600.99, "01:00:00"},
        {3725.5, "01:02:05"}, {36000 + 61, "10:01:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(elapsed(c.seconds), c.text) << c.seconds;
}

TEST(TimeTextTest, StoredTimes) {
    const struct {
        int hundredths;
        const char* text;
    } cases[] = {
        {0, "00:00.00"},      {1234, "00:12.34"},   {5999, "00:59.99"},   {6000, "01:00.00"},
        {359999, "59:59.99"}, {360000, "01:00:00"}, {372550, "01:02:05"},
    };
    for (const auto& c : cases) EXPECT_EQ(stored(c.hundredths), c.text) << c.hundredths;
}

TEST(TimeTextTest, StoredFormIsTheFloorOfHundredths) {
    EXPECT_EQ(TimeText::toHundredths(12.349), 1234);
    EXPECT_EQ(TimeText::toHundredths(0.009), 0);
    EXPECT_EQ(TimeText::toHundredths(3600.0), 360000);
}

TEST(TimeTextTest, ElapsedTimeSummedInDoubleKeepsItsHundredthsForHours) {
    // One hour of 60 Hz frames of the director's float frame time: a float sum drifts by
    // seconds, a double sum stays within a hundredth of frames x frame time.
    const float frame = 1.0f / 60.0f;
    const int frames = 60 * 60 * 60;
    double sum = 0;
    float floatSum = 0;
    for (int i = 0; i < frames; ++i) {
        sum += frame;
        floatSum += frame;
    }
    const double exact = static_cast<double>(frame) * frames;
    // The float nearest to 1/60 is slightly too large, so the exact product is about 3600.0002. An
    // error below 0.000001 therefore cannot pull the sum back under the hour that the label check
    // expects.
    EXPECT_NEAR(sum, exact, 1e-6);
    EXPECT_GT(std::abs(floatSum - exact), 1.0);  // why the sum is a double
    EXPECT_EQ(elapsed(sum), "01:00:00");
}

}  // namespace
