/*
 * Drives the director frame by frame on a virtual clock and compares the order of events with an
 * expected log. Scenes, a per-frame ticker and autoreleased markers write short texts through
 * note() into the fixture's log, and takeLog() empties it between steps. frame() moves the clock
 * and then runs one mainLoop(), so time passes only as the tests say. The director is a shared
 * object, so TearDown purges it and the next test starts from a new one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/support/CCFrameClock.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "support/caller_errors.h"

using namespace engine;

namespace {

// Points at the running test's log. It is null between tests, and note() then drops the text, so
// an object that dies late cannot write into a destroyed vector.
std::vector<std::string>* g_log = nullptr;

void note(const std::string& text) {
    if (g_log) g_log->push_back(text);
}

// A scene that logs its life cycle and its visits.
class LogScene : public CCScene {
public:
    // The scene comes back autoreleased: unless the director or the test retains it, it dies at
    // the next drain of the pool. A test that needs it for longer must retain it.
    static LogScene* make(const std::string& name, bool transition = false) {
        LogScene* scene = new LogScene();
        scene->init();
        scene->m_name = name;
        scene->m_transition = transition;
        scene->autorelease();
        return scene;
    }
    ~LogScene() override { note(m_name + ":dealloc"); }

    bool isTransition() const override { return m_transition; }
    void onEnter() override {
        // The note comes before the base call, here and in the other overrides, so a scene's own
        // line precedes whatever the base class sets off.
        note(m_name + ":enter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note(m_name + ":finish");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note(m_name + ":exitstart");
        CCScene::onExitTransitionDidStart();
    }
    void onExit() override {
        note(m_name + ":exit");
        CCScene::onExit();
    }
    void cleanup() override {
        note(m_name + ":cleanup");
        CCScene::cleanup();
    }
    void visit() override {
        note(m_name + ":visit");
        CCScene::visit();
    }
    void update(float dt) override {
        note(m_name + ":update");
        m_updates.push_back(dt);
    }

    std::string m_name;
    bool m_transition = false;
    std::vector<float> m_updates;
};

// A per-frame update that logs itself, and an object that logs its destruction.
class Ticker : public CCObject {
public:
    void update(float dt) override {
        note("tick");
        m_dts.push_back(dt);
        // The marker has no owner but the pool, so its "drained" line shows where in the frame the
        // pool is emptied.
        if (m_autoreleaseEachFrame) {
            Marker* marker = new Marker();
            marker->autorelease();
        }
    }
    struct Marker : CCObject {
        ~Marker() override { note("drained"); }
    };
    std::vector<float> m_dts;
    bool m_autoreleaseEachFrame = false;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        director = static_cast<CCDisplayLinkDirector*>(CCDirector::sharedDirector());
        // The clock must be in place before a scene runs, since starting the animation already
        // reads it.
        director->setFrameClock(&clock);
    }
    void TearDown() override {
        // The ticker is a member of the fixture, not a heap object, so the scheduler has to let go
        // of it before the fixture is destroyed.
        director->getScheduler()->unscheduleUpdateForTarget(&ticker);
        // Purging destroys the director; the next test starts with a new one.
        director->end();
        // This pass belongs to end(): the two together carry out the purge. The log is detached
        // only afterwards, because scenes still write to it while they are torn down.
        director->mainLoop();
        g_log = nullptr;
    }

    void frame(double seconds = 1.0 / 60) {
        // The clock moves first, so the frame that follows sees these seconds as its delta time.
        clock.advance(seconds);
        director->mainLoop();
    }

    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        // Swapping hands over the entries and leaves the log empty, so each comparison covers just
        // what happened since the previous call.
        out.swap(log);
        return out;
    }

    CCDisplayLinkDirector* director = nullptr;
    CCVirtualClock clock{1000.0};
    std::vector<std::string> log;
    // Its initial reference is never released, so balanced retains and releases by the scheduler
    // cannot bring the count to zero and delete a member.
    Ticker ticker;
};

TEST_F(DirectorTest, FirstFrameUpdatesThenSwitchesThenVisits) {
    director->getScheduler()->scheduleUpdateForTarget(&ticker, 0, false);
    LogScene* scene = LogScene::make("A");
    director->runWithScene(scene);
    EXPECT_EQ(director->getRunningScene(), nullptr) << "the switch waits for the next frame";
    EXPECT_TRUE(log.empty());

    frame();
    // The tick comes before "A:enter", so updates run before the pending scene is switched in, and
    // the new scene is drawn in that same frame.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tick", "A:enter", "A:finish", "A:visit"}));
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(DirectorTest, DeltaTimeComesFromTheClockAndHasNoUpperBound) {
    director->getScheduler()->scheduleUpdateForTarget(&ticker, 0, false);
    director->runWithScene(LogScene::make("A"));  // starting the animation reads the clock
    frame(0.5);
    frame(3.0);
    clock.advance(-10.0);  // a clock going backwards never gives a negative frame
    director->mainLoop();
    clock.setFailing(true);
    frame(1.0);
    clock.setFailing(false);
    // The clock goes 1000, 1000.5, 1003.5, 993.5 and then fails. That makes four updates of 0.5,
    // 3, 0 and 0 seconds: a bad reading shortens the frame to nothing but does not skip the
    // update.
    ASSERT_EQ(ticker.m_dts.size(), 4u);
    EXPECT_FLOAT_EQ(ticker.m_dts[0], 0.5f);
    EXPECT_FLOAT_EQ(ticker.m_dts[1], 3.0f);
    EXPECT_EQ(ticker.m_dts[2], 0.f);
    EXPECT_EQ(ticker.m_dts[3], 0.f) << "a failing clock counts the frame as 0 s";
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.f);
}

TEST_F(DirectorTest, TwoReplacementsInOneFrameEnterOnlyTheLast) {
    director->runWithScene(LogScene::make("A"));
    frame();
    takeLog();

    director->replaceScene(LogScene::make("B"));
    director->replaceScene(LogScene::make("C"));
    // B is held by nothing but the pool once C took its place on the stack.
    CCPoolManager::sharedPoolManager()->pop();
    frame();
    // B dies in the pop above without ever entering. A is then exited, cleaned up and destroyed
    // before C enters, so the two scenes are never on stage together.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"B:dealloc", "A:exitstart", "A:exit", "A:cleanup",
                                                   "A:dealloc", "C:enter", "C:finish", "C:visit"}));
}

TEST_F(DirectorTest, TransitionsTakeOverTheEntryAndExitOfTheScenesTheyCarry) {
    director->runWithScene(LogScene::make("A"));
    frame();
    LogScene* in = LogScene::make("In");
    // The pool is drained at the end of a frame, and the scene is not handed to the director until
    // a later one. Without this reference it would be gone by then.
    in->retain();
    director->replaceScene(LogScene::make("T", true));
    takeLog();
    frame();
    // The outgoing scene gets no exit from the director: the transition gives it.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A:dealloc", "T:enter", "T:finish", "T:visit"}));

    in->onEnter();  // what a transition does with its incoming scene at its start
    // Discards the "In:enter" just logged by hand, so that a second entry made by the director
    // would show in the next comparison.
    takeLog();
    director->replaceScene(in);
    frame();
    // The incoming scene was entered by the transition: no second entry.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"T:exitstart", "T:exit", "T:cleanup", "T:dealloc", "In:visit"}));
    // Gives back the test's own reference; by now the director holds the scene as its running one.
    in->release();
}

TEST_F(DirectorTest, PauseDrawsAtFourFramesASecondWithoutUpdates) {
    director->getScheduler()->scheduleUpdateForTarget(&ticker, 0, false);
    director->runWithScene(LogScene::make("A"));
    frame();
    const double interval = director->getAnimationInterval();
    EXPECT_DOUBLE_EQ(interval, 1.0 / 60);

    director->pause();
    // The second pause must not store the slow 0.25 interval as the one to return to; the check
    // after resume() would then find 0.25 instead of 1/60.
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    takeLog();
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A:visit", "A:visit"}));

    clock.advance(100);  // time spent paused is not counted
    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), interval);
    EXPECT_EQ(director->getDeltaTime(), 0.f);
    ticker.m_dts.clear();
    // Only these 0.02 seconds may reach the ticker. If resume() did not restart the measurement,
    // the 100 seconds above would be added to them.
    frame(0.02);
    ASSERT_EQ(ticker.m_dts.size(), 1u);
    EXPECT_FLOAT_EQ(ticker.m_dts[0], 0.02f);
}

TEST_F(DirectorTest, StoppedAnimationDrawsNothingAndDrainsNoPool) {
    ticker.m_autoreleaseEachFrame = true;
    director->getScheduler()->scheduleUpdateForTarget(&ticker, 0, false);
    director->runWithScene(LogScene::make("A"));
    frame();
    // "drained" comes last, so objects autoreleased during a frame stay alive until its drawing is
    // done.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tick", "A:enter", "A:finish", "A:visit", "drained"}));

    director->stopAnimation();
    EXPECT_TRUE(director->isAnimationStopped());
    // Waits in the pool through two stopped frames. If either drained the pool, "drained" would
    // appear in the log that is expected to be empty.
    CCObject* pending = new Ticker::Marker();
    pending->autorelease();
    frame();
    frame();
    EXPECT_TRUE(takeLog().empty());

    clock.advance(50);
    director->startAnimation();
    ticker.m_dts.clear();
    frame(0.01);
    ASSERT_EQ(ticker.m_dts.size(), 1u);
    EXPECT_FLOAT_EQ(ticker.m_dts[0], 0.01f) << "counted from the start, not the last frame drawn";
    // Two drains in one frame: the marker left pending while stopped and the one this tick made.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tick", "A:visit", "drained", "drained"}));
}

TEST_F(DirectorTest, AnimationIntervalTakesEffectAtOnce) {
    director->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
    // Pausing and resuming must bring back the interval that was set, 1/30, and not the initial
    // 1/60.
    director->pause();
    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
}

TEST_F(DirectorTest, SizesAndProjections) {
    EXPECT_EQ(director->getWinSize().width, 0.f);
    director->setWinSizeFromView(CCSize(480, 320));
    director->setContentScaleFactor(2);
    // Sizes from the view are in points; pixels are points times the scale factor, so 480 x 320 at
    // 2 gives 960 x 640.
    EXPECT_TRUE(director->getWinSizeInPixels().equals(CCSize(960, 640)));

    // 3D: the eye stands height / 1.1566 above the centre; a point at z 0 maps one to one.
    director->setProjection(kCCDirectorProjection3D);
    EXPECT_FLOAT_EQ(director->getZEye(), 320 / 1.1566f);
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    // With a height of 320 the eye is at about 276.67 and the far plane at twice that, about
    // 553.35. The two depth entries checked below are then about -1.00036 and -0.20004.
    const float zeye = 320 / 1.1566f, nearZ = 0.1f, farZ = 2 * zeye;
    EXPECT_NEAR(projection.mat[10], -(nearZ + farZ) / (farZ - nearZ), 1e-5);
    EXPECT_NEAR(projection.mat[14], -2 * nearZ * farZ / (farZ - nearZ), 1e-4);
    // The eye distance's constant and the conversion's clip depth are both approximations:
    // points land within a fraction of a point.
    CCPoint gl = director->convertToGL(CCPoint(120, 80));
    EXPECT_NEAR(gl.x, 120, 0.25);
    // UI coordinates count y down from the top and GL coordinates count it up from the bottom, so
    // 80 becomes 240. convertToUI then has to take 240 back to 80.
    EXPECT_NEAR(gl.y, 320 - 80, 0.25);
    CCPoint ui = director->convertToUI(CCPoint(120, 240));
    EXPECT_NEAR(ui.x, 120, 0.25);
    EXPECT_NEAR(ui.y, 80, 0.25);

    director->setProjection(kCCDirectorProjection2D);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    // An orthographic matrix scales by 2 over the extent of an axis: 480 wide, 320 high and 2048
    // deep, which gives the -1/1024 below.
    EXPECT_FLOAT_EQ(projection.mat[0], 2.f / 480);
    EXPECT_FLOAT_EQ(projection.mat[5], 2.f / 320);
    EXPECT_FLOAT_EQ(projection.mat[10], -1.f / 1024);
    gl = director->convertToGL(CCPoint(0, 0));
    EXPECT_NEAR(gl.x, 0, 1e-3);
    EXPECT_NEAR(gl.y, 320, 1e-3);

    // Custom leaves the matrices alone.
    director->setProjection(kCCDirectorProjectionCustom);
    kmMat4 after;
    kmGLGetMatrix(KM_GL_PROJECTION, &after);
    EXPECT_EQ(after.mat[0], projection.mat[0]);
    EXPECT_EQ(director->getProjection(), kCCDirectorProjectionCustom);
    director->setProjection(kCCDirectorProjection3D);
}

TEST_F(DirectorTest, InputServicesAreMadeAtInitAndReplaceable) {
    CCTouchDispatcher* touches = director->getTouchDispatcher();
    ASSERT_NE(touches, nullptr);
    EXPECT_NE(director->getKeypadDispatcher(), nullptr);
    EXPECT_NE(director->getAccelerometer(), nullptr);

    CCTouchDispatcher* other = new CCTouchDispatcher();
    other->init();
    director->setTouchDispatcher(other);
    // One reference is the test's from new, the other the director's.
    EXPECT_EQ(other->retainCount(), 2u);
    director->setTouchDispatcher(other);  // the same one: nothing changes
    EXPECT_EQ(other->retainCount(), 2u);
    // From here the director's reference is the only one, so the getter below returns a live
    // object because the setter retained it.
    other->release();
    EXPECT_EQ(director->getTouchDispatcher(), other);
}

TEST_F(DirectorTest, PurgeExitsAndCleansTheRunningScene) {
    director->runWithScene(LogScene::make("A"));
    frame();
    takeLog();
    director->end();
    director->mainLoop();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"A:exitstart", "A:exit", "A:cleanup", "A:dealloc"}));
    // A new director comes up on the next use.
    director = static_cast<CCDisplayLinkDirector*>(CCDirector::sharedDirector());
    // The old director took its clock setting with it, so the new one needs it again. The
    // fixture's pointer had to be renewed too, because TearDown goes through it.
    director->setFrameClock(&clock);
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

// Each message names the check it guards: a missing scene, or a second start.
TEST_F(DirectorTest, SceneCallerErrorsSayWhatWasWrong) {
    EXPECT_CALLER_ERROR_REFUSED(director->runWithScene(nullptr), "the scene should not be null");
    director->runWithScene(LogScene::make("A"));
    frame();
    EXPECT_CALLER_ERROR_REFUSED(director->replaceScene(nullptr), "the scene should not be null");
    // Still two after the refused call: the failed replacement neither dropped the running scene
    // nor took an extra reference. The pool's share was given up at the end of the frame.
    EXPECT_EQ(director->getRunningScene()->retainCount(), 2u);  // the stack and the director
#ifndef NDEBUG
    // The death test runs its statement in a child process, so the director here keeps scene A. It
    // is compiled only when NDEBUG is not defined.
    EXPECT_DEATH(director->runWithScene(LogScene::make("B")), "There is already a scene present");
#endif
}

}  // namespace
