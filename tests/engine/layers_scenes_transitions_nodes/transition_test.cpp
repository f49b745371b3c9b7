/*
 * Drives scene changes through CCTransitionFade frame by frame and checks who enters, leaves,
 * draws and takes touches along the way. StageScene writes its life-cycle calls to a shared log,
 * which tests empty with takeLog() where earlier entries would get in the way, and then compare
 * scene by scene. TransitionTest supplies the common openings and the loop that steps frames until
 * the director runs a given scene. Scenes come back autoreleased, so a test that reads one after
 * it may have left the stage takes its own reference first.
 */
#include <gtest/gtest.h>

#include "engine/base_nodes/CCCamera.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;

namespace {

// A scene that logs its life cycle, holds a touch layer that logs the touches it claims,
// and counts its own per-frame updates.
class StageScene : public CCScene {
public:
    // new gives one reference and addChild takes another on the layer, so the release that follows
    // leaves the scene as the layer's owner. The scene's own first reference goes to the
    // autorelease pool: a caller that neither shows nor retains the scene loses it when the pool
    // drains.
    static StageScene* make(const std::string& name) {
        StageScene* scene = new StageScene();
        scene->init();
        scene->m_name = name;
        scene->m_layer = new TouchLayer();
        scene->m_layer->init();
        scene->m_layer->m_name = name;
        scene->m_layer->setTouchMode(kCCTouchesOneByOne);
        scene->m_layer->setTouchEnabled(true);
        scene->addChild(scene->m_layer);
        scene->m_layer->release();
        scene->scheduleUpdate();
        scene->autorelease();
        return scene;
    }
    ~StageScene() override { lftest::note(m_name + ":dealloc"); }

    void onEnter() override {
        lftest::note(m_name + ":enter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        lftest::note(m_name + ":finish");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        lftest::note(m_name + ":exit");
        CCScene::onExit();
    }
    void cleanup() override {
        lftest::note(m_name + ":cleanup");
        CCScene::cleanup();
    }
    void update(float) override { ++m_updates; }

    class TouchLayer : public CCLayer {
    public:
        // Returning true claims the touch, so a note shows both that the dispatcher let the touch
        // through and which scene's layer took it.
        bool ccTouchBegan(CCTouch*, CCEvent*) override {
            lftest::note(m_name + ":touch");
            return true;
        }
        std::string m_name;
    };

    std::string m_name;
    TouchLayer* m_layer = nullptr;
    int m_updates = 0;
};

class TransitionTest : public lftest::SceneFixture {
protected:
    // Frames of 0.05 s until the director runs `scene` (at most `limit` frames).
    int framesUntilRunning(CCScene* scene, int limit = 40) {
        for (int i = 1; i <= limit; ++i) {
            // The frame runs before the check, so success returns at least 1, and a caller that
            // asks for a result above 0 also catches the -1 of a timeout.
            frame(0.05);
            if (director->getRunningScene() == scene) return i;
        }
        return -1;
    }

    // Shows a new scene "A", starts a half-second fade from it to `incoming` (retained for
    // the test) and runs the fade's first frame; returns "A".
    StageScene* showAThenFadeTo(StageScene* incoming) {
        StageScene* a = StageScene::make("A");
        show(a);
        incoming->retain();
        director->replaceScene(CCTransitionFade::create(0.5f, incoming));
        frame(0.05);
        return a;
    }

    // Shows a new scene "A", starts a half-second fade from it to a new "B" and runs two of
    // the fade's frames, so that what comes next lands while the fade runs.
    void showAThenFadeToBMidway() {
        // Neither scene is retained, so their dealloc notes appear as soon as the stage lets go of
        // them.
        show(StageScene::make("A"));
        director->replaceScene(CCTransitionFade::create(0.5f, StageScene::make("B")));
        frame(0.05);
        frame(0.05);
    }

    // Log entries that start with the given scene name.
    static Log only(const Log& log, const std::string& name) {
        Log out;
        for (const std::string& entry : log) {
            // rfind from position 0 can match only at the start of the entry. The colon is part of
            // the match, so "B" picks "B:enter" but not "B2:enter".
            if (entry.rfind(name + ":", 0) == 0) out.push_back(entry);
        }
        return out;
    }
};

TEST_F(TransitionTest, FadeEntersTheNewSceneAtTheStartAndRetiresTheOldOneAtTheHandover) {
    StageScene* a = StageScene::make("A");
    show(a);
    StageScene* b = StageScene::make("B");
    b->retain();
    takeLog();

    CCTransitionFade* fade = CCTransitionFade::create(0.5f, b);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    frame(0.05);
    EXPECT_EQ(takeLog(), (Log{"B:enter"})) << "the incoming scene enters at the start";
    EXPECT_FALSE(dispatcher->isDispatchEvents());

    // No touch reaches either scene while the fade runs.
    const int updatesBefore = a->m_updates;
    // Five frames add 0.25 s to the first 0.05 s, at most 0.3 s of the 0.5 s fade, so the tap
    // lands while dispatching is still off.
    for (int i = 0; i < 5; ++i) frame(0.05);
    tap(1, 10, 10);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_GT(a->m_updates, updatesBefore) << "the outgoing scene keeps running during the fade";
    EXPECT_TRUE(a->isRunning());

    const int frames = framesUntilRunning(b);
    ASSERT_GT(frames, 0);
    // The log is split by scene, so the test fixes the order within A and within B but not how the
    // two interleave.
    const Log handover = takeLog();
    EXPECT_EQ(only(handover, "A"), (Log{"A:exit", "A:cleanup", "A:dealloc"}));
    EXPECT_EQ(only(handover, "B"), (Log{"B:finish"})) << "no second entry for the incoming scene";
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    EXPECT_TRUE(b->isVisible());

    tap(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"B:touch"}));
    b->release();
}

TEST_F(TransitionTest, TheFadeTakesHalfItsTimeEachWayThroughTheColour) {
    captureFrames();
    CCScene* red = CCScene::create();
    red->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255)));
    CCScene* green = CCScene::create();
    green->addChild(CCLayerColor::create(ccc4(0, 255, 0, 255)));
    green->retain();  // past the frame that drains its first reference
    show(red);

    director->replaceScene(CCTransitionFade::create(1.0f, green, ccWHITE));
    frame(0.0);   // the transition takes over
    frame(0.0);   // the fade's first step only starts its clock
    frame(0.25);  // a quarter: half-way to white over red
    // The way to white takes 0.5 s of the 1.0 s, so 0.25 s puts white at half strength over red:
    // green and blue rise from 0 to about 128 while red stays 255.
    EXPECT_TRUE(lftest::nearColor(shownAt(100, 100), lftest::RGBA{255, 128, 128, 255}, 12))
        << shownAt(100, 100);
    frame(0.25);
    frame(0.25);  // three quarters: half-way back from white over green
    // At 0.75 s the white is back to half strength, now over green, so red and blue stand at about
    // 128.
    EXPECT_TRUE(lftest::nearColor(shownAt(100, 100), lftest::RGBA{128, 255, 128, 255}, 12))
        << shownAt(100, 100);
    EXPECT_EQ(framesUntilRunning(green) > 0, true);
    frame();
    EXPECT_TRUE(lftest::nearColor(shownAt(100, 100), lftest::RGBA{0, 255, 0, 255})) << shownAt(100, 100);
    green->release();
}

TEST_F(TransitionTest, AFadeWithoutARunningSceneFadesFromAnEmptyOne) {
    StageScene* first = StageScene::make("First");
    CCTransitionFade* fade = CCTransitionFade::create(0.2f, first);
    ASSERT_NE(fade, nullptr);
    // With nothing running there is no scene to fade from, so create has to supply an out scene of
    // its own.
    ASSERT_NE(fade->getOutScene(), nullptr);
    director->runWithScene(fade);
    ASSERT_GT(framesUntilRunning(first), 0);
    EXPECT_EQ(only(takeLog(), "First"), (Log{"First:enter", "First:finish"}));
}

TEST_F(TransitionTest, FadeRefusesANullSceneAndTheRunningScene) {
    EXPECT_EQ(CCTransitionFade::create(0.5f, nullptr), nullptr);
    StageScene* a = StageScene::make("A");
    show(a);
    // The running scene is already entered and a fade would enter it again, so both the default
    // and the coloured form return null.
    EXPECT_EQ(CCTransitionFade::create(0.5f, a), nullptr);
    EXPECT_EQ(CCTransitionFade::create(0.5f, a, ccWHITE), nullptr);
    EXPECT_EQ(director->getRunningScene(), a);
}

TEST_F(TransitionTest, AReplacementDuringTheFadeEntersTheNewSceneAndRetiresBothOthers) {
    showAThenFadeToBMidway();
    StageScene* c = StageScene::make("C");
    c->retain();
    takeLog();

    // The screen asks for another scene before the fade is over.
    director->replaceScene(c);
    frame(0.05);
    const Log events = takeLog();
    // The fade is cut short before its handover, so A's exit and cleanup have to come from the
    // replacement of the transition itself.
    EXPECT_EQ(only(events, "A"), (Log{"A:exit", "A:cleanup", "A:dealloc"}));
    EXPECT_EQ(only(events, "B"), (Log{"B:exit", "B:cleanup", "B:dealloc"}))
        << "entered at the start, so left again";
    EXPECT_EQ(only(events, "C"), (Log{"C:enter", "C:finish"}));
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_TRUE(dispatcher->isDispatchEvents());

    // The fade's own handover never comes back.
    for (int i = 0; i < 20; ++i) frame(0.05);
    // Twenty frames of 0.05 s make 1.0 s, twice the fade's length, so a handover still pending
    // would have happened by now.
    EXPECT_EQ(director->getRunningScene(), c);
    tap(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"C:touch"}));
    c->release();
}

TEST_F(TransitionTest, AFadeStartedDuringAFadeHandsOverOnlyOnce) {
    showAThenFadeToBMidway();
    StageScene* c = StageScene::make("C");
    c->retain();
    // The first fade is itself the running scene here, so the second one starts while a handover
    // to B is still pending.
    director->replaceScene(CCTransitionFade::create(0.5f, c));
    ASSERT_GT(framesUntilRunning(c), 0);
    for (int i = 0; i < 20; ++i) frame(0.05);
    EXPECT_EQ(director->getRunningScene(), c);
    const Log events = takeLog();
    EXPECT_EQ(only(events, "B").back(), "B:dealloc");
    EXPECT_EQ(only(events, "C"), (Log{"C:enter", "C:finish"}));
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    c->release();
}

TEST_F(TransitionTest, AFadeToASceneAlreadyOnTheStageIsRefused) {
    StageScene* b = StageScene::make("B");
    StageScene* a = showAThenFadeTo(b);
    frame(0.05);

    // Both scenes are entered while the fade runs: neither can be entered a second time.
    // A screen asks for the fade again, as a second press would.
    CCTransitionFade* again = CCTransitionFade::create(0.5f, b);
    EXPECT_EQ(again, nullptr);
    // A failed EXPECT does not end the test. If a second fade were created, it would run here and
    // the log check below would show what it did to B.
    if (again) director->replaceScene(again);
    EXPECT_EQ(CCTransitionFade::create(0.5f, a), nullptr);
    ASSERT_GT(framesUntilRunning(b), 0);
    EXPECT_EQ(only(takeLog(), "B"), (Log{"B:enter", "B:finish"}));

    director->replaceScene(StageScene::make("C"));
    frame();
    // The test's own reference keeps b and its layer readable after C has taken over. A scene
    // entered twice but left once would still have its touch handler registered.
    EXPECT_EQ(dispatcher->findHandler(b->m_layer), nullptr) << "left once, so nothing of it stays registered";
    b->release();
}

TEST_F(TransitionTest, BothScenesGetANeutralCameraAtTheHandover) {
    StageScene* a = StageScene::make("A");
    // A is retired at the handover, so its camera can be read afterwards only through this extra
    // reference.
    a->retain();
    show(a);
    StageScene* b = StageScene::make("B");
    director->replaceScene(CCTransitionFade::create(0.1f, b));
    ASSERT_GT(framesUntilRunning(b), 0);
    float x, y, z;
    b->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FLOAT_EQ(z, FLT_EPSILON);
    EXPECT_FALSE(b->getCamera()->isDirty());
    EXPECT_FALSE(a->getCamera()->isDirty());
    EXPECT_TRUE(b->isVisible());
    a->release();
}

}  // namespace

namespace {

// The replacement is B itself, which the running fade has already entered. B therefore has to
// finish without a second enter or an exit, while A goes through its full retirement.
TEST_F(TransitionTest, ReplacingByTheIncomingSceneBeforeTheFadeEndsStillRetiresTheOldScene) {
    StageScene* b = StageScene::make("B");
    showAThenFadeTo(b);
    takeLog();
    director->replaceScene(b);
    frame(0.05);
    const Log events = takeLog();
    EXPECT_EQ(only(events, "A"), (Log{"A:exit", "A:cleanup", "A:dealloc"}));
    EXPECT_EQ(only(events, "B"), (Log{"B:finish"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(b->isVisible()) << "the fade hid it at its start";
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    b->release();
}

}  // namespace

namespace {

TEST_F(TransitionTest, ASceneDrawsWhereItDidBeforeAfterGoingThroughAFade) {
    captureFrames();
    CCScene* target = CCScene::create();
    CCLayerColor* square = CCLayerColor::create(ccc4(255, 0, 0, 255), 40, 40);
    // The 40 by 40 square covers x 200 to 240 and y 100 to 140. Two probes lie just inside
    // opposite corners, the other two lie 2 points beyond the left edge (x 198) and the top edge
    // (y 142), so a shift of a few points left behind by the fade would show.
    square->setPosition(CCPoint(200, 100));
    target->addChild(square);
    target->retain();
    show(CCScene::create());

    director->replaceScene(CCTransitionFade::create(0.2f, target));
    ASSERT_GT(framesUntilRunning(target), 0);
    frame();
    ASSERT_NE(target->getCamera(), nullptr);
    const lftest::RGBA red{255, 0, 0, 255};
    const lftest::RGBA black{0, 0, 0, 255};
    EXPECT_TRUE(lftest::nearColor(shownAt(201, 101), red)) << shownAt(201, 101);
    EXPECT_TRUE(lftest::nearColor(shownAt(238, 138), red)) << shownAt(238, 138);
    EXPECT_TRUE(lftest::nearColor(shownAt(198, 120), black)) << shownAt(198, 120);
    EXPECT_TRUE(lftest::nearColor(shownAt(220, 142), black)) << shownAt(220, 142);
    target->release();
}

}  // namespace
