#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/EAGLView.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

// The game's side of start-up, reduced to what the frame loop needs.
class LoopApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override {
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        CCEGLView::sharedOpenGLView()->setDesignResolutionSize(240, 160, kResolutionShowAll);
        director->setAnimationInterval(1.0 / 60);
        if (director->getRunningScene()) {
            director->replaceScene(CCScene::create());
        } else {
            director->runWithScene(CCScene::create());
        }
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class ApplicationLoopTest : public lftest::GLTest {
protected:
    void TearDown() override {
        CCDirectorCaller::setFixedDelta(false);
        CCDirectorCaller::setFrameLimit(0);
        CCDirectorCaller::setRealTimePacing(true);
        CCDirectorCaller::setBeforeFrameHook(nullptr);
        EAGLView::sharedEGLView()->setPresentHook(nullptr);
        GLTest::TearDown();
    }
};

TEST_F(ApplicationLoopTest, RunLaunchesAndThePacerDrivesTheDirectorWithAFixedStep) {
    LoopApplication app;
    ASSERT_EQ(app.run(), 0);
    CCDirector* director = CCDirector::sharedDirector();
    // The design resolution reached the director through the view.
    EXPECT_FLOAT_EQ(director->getWinSize().width, 240);
    EXPECT_FLOAT_EQ(CCEGLView::sharedOpenGLView()->getScaleX(), 2);

    CCDirectorCaller::setFixedDelta(true);
    CCDirectorCaller::setRealTimePacing(false);
    CCDirectorCaller::setFrameLimit(5);
    std::vector<float> deltas;
    CCDirectorCaller::setBeforeFrameHook([&deltas, director](uint64_t frame) {
        if (frame > 0) deltas.push_back(director->getDeltaTime());
    });
    int presented = 0;
    lftest::RGBA shown;
    EAGLView::sharedEGLView()->setPresentHook([&]() {
        ++presented;
        shown = lftest::pixelAt(5, 5);
    });
    const unsigned int framesBefore = director->getTotalFrames();

    EXPECT_EQ(CCDirectorCaller::runLoop(), 0);
    EXPECT_EQ(presented, 5);
    EXPECT_EQ(director->getTotalFrames() - framesBefore, 5u);
    // Every frame measured exactly one frame interval on the virtual clock.
    deltas.push_back(director->getDeltaTime());
    ASSERT_EQ(deltas.size(), 5u);
    for (float dt : deltas) EXPECT_NEAR(dt, 1.0f / 60, 1e-6f);
    // The director cleared the frame to its clear colour: opaque black.
    EXPECT_EQ(shown, (lftest::RGBA{0, 0, 0, 255}));

    // Pausing asks for four frames a second; the pacer follows at once.
    director->pause();
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 15);
    director->resume();
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 1);
}

// The director's end purges it from inside its own frame: the pacer stops with it, the
// platform view closes and the loop is asked to quit.
TEST_F(ApplicationLoopTest, DirectorEndStopsTheLoopFromInsideAFrame) {
    LoopApplication app;
    ASSERT_EQ(app.run(), 0);
    CCDirectorCaller::setFixedDelta(true);
    CCDirectorCaller::setRealTimePacing(false);
    CCDirectorCaller::setFrameLimit(50);
    int frames = 0;
    CCDirectorCaller::setBeforeFrameHook([&frames](uint64_t frame) {
        ++frames;
        if (frame == 2) CCDirector::sharedDirector()->end();
    });
    EXPECT_EQ(CCDirectorCaller::runLoop(), 0);
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(SDL_GetWindowFlags(EAGLView::sharedEGLView()->window()) & SDL_WINDOW_SHOWN);
    // The end asks the loop to quit, so no event pumped after it (the hidden window's focus
    // loss, which wakes a new director and its caller) keeps the program running.
    EXPECT_TRUE(CCDirectorCaller::isQuitRequested());
}

}  // namespace
