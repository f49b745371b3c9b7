#include <gtest/gtest.h>

#include <vector>

#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/support/CCFrameClock.h"
#include "engine/textures/CCTextureCache.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

class StatsTest : public lftest::GLTest {
protected:
    void SetUp() override {
        lftest::GLTest::SetUp();
        director = lftest::attachDirector(&clock);
        lftest::captureShownFrames(&frameShown);
    }

    void TearDown() override {
        director->setDisplayStats(false);
        EAGLView::sharedEGLView()->setPresentHook(nullptr);
        director->setFrameClock(nullptr);
        lftest::GLTest::TearDown();
    }

    // Bright pixels in the rectangle of the shown frame (origin bottom left).
    int brightIn(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const lftest::RGBA pixel = lftest::pixelOfFrame(frameShown, x, y);
                count += pixel.r > 128 && pixel.g > 128 && pixel.b > 128;
            }
        }
        return count;
    }

    CCDirector* director = nullptr;
    CCVirtualClock clock{10.0};
    std::vector<uint8_t> frameShown;
};

}  // namespace

// With statistics on, the three digit rows draw at the bottom left: frames per second at
// the bottom, seconds per frame above it, draws above that; off, nothing shows there.
TEST_F(StatsTest, StatisticsLabelsDrawAtTheBottomLeft) {
    ASSERT_NE(CCTextureCache::sharedTextureCache()->textureForKey("cc_fps_images"), nullptr);
    if (director->getRunningScene()) {
        director->replaceScene(CCScene::create());
    } else {
        director->runWithScene(CCScene::create());
    }
    director->setDisplayStats(false);
    clock.advance(1.0 / 60);
    director->mainLoop();
    ASSERT_FALSE(frameShown.empty());
    EXPECT_EQ(brightIn(0, 0, 80, 60), 0);

    director->setDisplayStats(true);
    for (int i = 0; i < 40; ++i) {
        clock.advance(1.0 / 60);
        director->mainLoop();
    }
    EXPECT_GT(brightIn(0, 0, 48, 17), 10);   // "60.0"
    EXPECT_GT(brightIn(0, 17, 60, 34), 10);  // seconds per frame
    EXPECT_GT(brightIn(0, 34, 48, 51), 5);   // draws
    EXPECT_EQ(brightIn(120, 0, 480, 320), 0);
    EXPECT_NEAR(director->getFrameRate(), 60.f, 1.f);
}
