/*
 * Feeds raw samples into the shared accelerometer dispatcher and checks what the delegate set
 * through the front object receives. The dispatcher outlives a single test unless purged, so it is
 * purged after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/CCAccelerometer.h"

using namespace engine;

namespace {

class SampleRecorder : public CCAccelerometerDelegate {
public:
    // Stores a copy, so the samples can be compared after the call has returned.
    void didAccelerate(CCAcceleration* a) override { samples.push_back(*a); }
    std::vector<CCAcceleration> samples;
};

class AccelerometerTest : public ::testing::Test {
protected:
    // Drops the orientation, delegate and interval a test has set, before the recorder is
    // destroyed.
    void TearDown() override { AccelerometerDispatcher::purgeSharedAccelerometerDispatcher(); }
    AccelerometerDispatcher* sensor() { return AccelerometerDispatcher::sharedAccelerometerDispather(); }
    SampleRecorder recorder;
    CCAccelerometer front;
};

// Landscape right turns (x, y) into (-y, x), so (0.5, 0.25) becomes (-0.25, 0.5); landscape left
// gives (y, -x). z and the timestamp pass unchanged.
TEST_F(AccelerometerTest, SamplesTurnWithTheInterfaceOrientation) {
    struct Case {
        int orientation;
        double x, y;
    } cases[] = {
        {UIInterfaceOrientationPortrait, 0.5, 0.25},
        {UIInterfaceOrientationPortraitUpsideDown, -0.5, -0.25},
        {UIInterfaceOrientationLandscapeRight, -0.25, 0.5},
        {UIInterfaceOrientationLandscapeLeft, 0.25, -0.5},
        {0, 0.5, 0.25},  // unknown: unturned
        {7, 0.5, 0.25},
    };
    front.setDelegate(&recorder);
    for (const Case& c : cases) {
        sensor()->setInterfaceOrientation(c.orientation);
        sensor()->accelerometerDidAccelerate(0.5, 0.25, -1, 42.5);
        ASSERT_FALSE(recorder.samples.empty());
        const CCAcceleration& a = recorder.samples.back();
        EXPECT_DOUBLE_EQ(a.x, c.x) << "orientation " << c.orientation;
        EXPECT_DOUBLE_EQ(a.y, c.y) << "orientation " << c.orientation;
        EXPECT_DOUBLE_EQ(a.z, -1);
        EXPECT_DOUBLE_EQ(a.timestamp, 42.5);
    }
    // One sample per case: none was lost or delivered twice.
    EXPECT_EQ(recorder.samples.size(), 6u);
}

TEST_F(AccelerometerTest, WithoutAReceiverSamplesAreDropped) {
    sensor()->accelerometerDidAccelerate(1, 2, 3, 4);
    front.setDelegate(&recorder);
    sensor()->accelerometerDidAccelerate(1, 2, 3, 5);
    front.setDelegate(nullptr);
    sensor()->accelerometerDidAccelerate(1, 2, 3, 6);
    // The timestamps tell the three samples apart; only the one sent while a delegate was set
    // arrives.
    ASSERT_EQ(recorder.samples.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder.samples[0].timestamp, 5);
}

TEST_F(AccelerometerTest, TheIntervalReachesThePlatformSide) {
    // 0.25 is exact in float, so it survives the widening to double.
    front.setAccelerometerInterval(0.25f);
    EXPECT_DOUBLE_EQ(sensor()->getAccelerometerInterval(), 0.25);
}

}  // namespace
