#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/CCFramePacer.h"
#include "engine/support/CCFrameClock.h"

using namespace engine;

namespace {

TEST(FramePacer, IntervalIsSixtyTimesTheSecondsCutAndNeverZero) {
    const struct {
        double seconds;
        int refreshes;
    } cases[] = {
        {1.0 / 60, 1},
        {0.25, 15},
        {1.0 / 30, 2},
        {1.0, 60},
        {0.05, 3},
        // Would cut to 0 refreshes and stop the frames altogether.
        {1.0 / 120, 1},
        {0.0, 1},
        {-1.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCFramePacer::intervalForSeconds(c.seconds), c.refreshes) << c.seconds;
    }
    EXPECT_GT(CCFramePacer::intervalForSeconds(1e300), 0);
}

TEST(FramePacer, WaitsOnePeriodBetweenFramesAndNeverBursts) {
    CCFramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.timeUntilNextFrame(5.0), 0.0);  // the first frame is due at once
    pacer.frameStarted(5.0);
    EXPECT_NEAR(pacer.timeUntilNextFrame(5.0), 1.0 / 60, 1e-12);
    EXPECT_NEAR(pacer.timeUntilNextFrame(5.01), 1.0 / 60 - 0.01, 1e-12);

    // A slightly late frame keeps the cadence.
    pacer.frameStarted(5.0 + 1.0 / 60 + 0.002);
    EXPECT_NEAR(pacer.timeUntilNextFrame(5.0 + 1.0 / 60 + 0.002), 1.0 / 60 - 0.002, 1e-9);

    // A stall of several periods gives one frame, then the cadence starts again from it.
    pacer.frameStarted(6.0);
    EXPECT_NEAR(pacer.timeUntilNextFrame(6.0), 1.0 / 60, 1e-12);

    // A new interval takes effect at once, counted from the last frame.
    pacer.setInterval(15);
    EXPECT_NEAR(pacer.getPeriod(), 0.25, 1e-12);
    EXPECT_NEAR(pacer.timeUntilNextFrame(6.0), 0.25, 1e-12);
    EXPECT_NEAR(pacer.getStep(), 0.25, 1e-12);
}

TEST(FramePacer, VsyncLetsTheSwapWaitTheLastHalfRefresh) {
    CCFramePacer pacer;
    pacer.setVsync(true);
    pacer.setRefreshRate(120);
    pacer.frameStarted(0.0);
    // A frame interval is time, not a count of this display's refreshes.
    EXPECT_NEAR(pacer.getPeriod(), 1.0 / 60, 1e-12);
    EXPECT_NEAR(pacer.timeUntilNextFrame(0.0), 1.0 / 60 - 0.5 / 120, 1e-12);
    EXPECT_NEAR(pacer.getStep(), 1.0 / 60, 1e-12);
    pacer.setInterval(15);
    EXPECT_NEAR(pacer.timeUntilNextFrame(0.0), 0.25 - 0.5 / 120, 1e-12);
}

TEST(FramePacer, WithoutRealTimeFramesRunBackToBack) {
    CCFramePacer pacer;
    pacer.setRealTime(false);
    pacer.frameStarted(0.0);
    EXPECT_DOUBLE_EQ(pacer.timeUntilNextFrame(0.0), 0.0);
}

// A clock whose waits pass instantly and are recorded.
class FakeClock : public CCPacerClock {
public:
    double now() override { return time; }
    void wait(double seconds) override {
        waits.push_back(seconds);
        time += seconds;
    }
    double time = 100.0;
    std::vector<double> waits;
};

class RunLoopTest : public testing::Test {
protected:
    void SetUp() override {
        CCDirectorCaller::destroy();
        CCDirectorCaller::setPacerClock(&clock);
        CCDirectorCaller::setFixedDelta(true);
        CCDirectorCaller::getVirtualClock()->setTime(0.0);
    }
    void TearDown() override {
        CCDirectorCaller::destroy();
        CCDirectorCaller::setPacerClock(nullptr);
        CCDirectorCaller::setFixedDelta(false);
        CCDirectorCaller::setFrameLimit(0);
        CCDirectorCaller::setRealTimePacing(true);
        CCDirectorCaller::setFrameHandler(nullptr);
        CCDirectorCaller::setBeforeFrameHook(nullptr);
    }

    // Each frame records the real and the virtual time and takes 1 ms of work.
    void recordFrames(std::function<void(size_t)> extra = nullptr) {
        CCDirectorCaller::setFrameHandler([this, extra]() {
            double virtualNow = 0;
            CCDirectorCaller::getVirtualClock()->now(&virtualNow);
            starts.push_back(clock.time);
            virtualTimes.push_back(virtualNow);
            clock.time += 0.001;
            if (extra) extra(starts.size() - 1);
        });
    }

    FakeClock clock;
    std::vector<double> starts;
    std::vector<double> virtualTimes;
};

TEST_F(RunLoopTest, FixedStepClockAdvancesOneFrameIntervalPerFrame) {
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(1.0 / 60);
    caller->startMainLoop();
    CCDirectorCaller::setFrameLimit(6);
    // The director pauses during frame 2: four frames a second from then on.
    recordFrames([](size_t frame) {
        if (frame == 2) CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(0.25);
    });
    EXPECT_EQ(CCDirectorCaller::runLoop(), 0);

    ASSERT_EQ(starts.size(), 6u);
    const double step = 1.0 / 60;
    const double expectedVirtual[] = {step,           2 * step,       3 * step, 3 * step + 0.25,
                                      3 * step + 0.5, 3 * step + 0.75};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(virtualTimes[i], expectedVirtual[i], 1e-9) << i;

    // Real time: frames one refresh apart, then a quarter of a second apart.
    EXPECT_NEAR(starts[1] - starts[0], step, 1e-9);
    EXPECT_NEAR(starts[2] - starts[1], step, 1e-9);
    EXPECT_NEAR(starts[3] - starts[2], 0.25, 1e-9);
    EXPECT_NEAR(starts[5] - starts[4], 0.25, 1e-9);
    // Never a busy loop: exactly one wait between two frames, each of real length.
    ASSERT_EQ(clock.waits.size(), 5u);
    for (double wait : clock.waits) EXPECT_GT(wait, 0.005);
}

TEST_F(RunLoopTest, WithoutRealTimePacingFramesDoNotWait) {
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    CCDirectorCaller::setRealTimePacing(false);
    CCDirectorCaller::setFrameLimit(10);
    recordFrames();
    CCDirectorCaller::runLoop();
    EXPECT_EQ(starts.size(), 10u);
    EXPECT_TRUE(clock.waits.empty());
    EXPECT_NEAR(virtualTimes.back(), 10.0 / 60, 1e-9);
}

TEST_F(RunLoopTest, FramesAreNumberedForTheBeforeFrameHook) {
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    CCDirectorCaller::setFrameLimit(3);
    std::vector<uint64_t> numbers;
    CCDirectorCaller::setBeforeFrameHook([&numbers](uint64_t frame) { numbers.push_back(frame); });
    recordFrames();
    const uint64_t before = CCDirectorCaller::getFrameCount();
    CCDirectorCaller::runLoop();
    EXPECT_EQ(numbers, (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(CCDirectorCaller::getFrameCount() - before, 3u);
}

TEST_F(RunLoopTest, QuitAndDestroyEndTheLoopAfterTheCurrentFrame) {
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    recordFrames([](size_t frame) {
        if (frame == 3) CCDirectorCaller::requestQuit();
    });
    CCDirectorCaller::runLoop();
    EXPECT_EQ(starts.size(), 4u);

    // The director ending destroys the caller from inside its own frame.
    starts.clear();
    recordFrames([](size_t frame) {
        if (frame == 1) CCDirectorCaller::destroy();
    });
    CCDirectorCaller::runLoop();
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(RunLoopTest, NoFramesWithoutAStartedDisplayLink) {
    CCDirectorCaller::sharedDirectorCaller();
    recordFrames();
    CCDirectorCaller::setFrameLimit(5);
    EXPECT_EQ(CCDirectorCaller::runLoop(), 0);
    EXPECT_TRUE(starts.empty());
}

}  // namespace
