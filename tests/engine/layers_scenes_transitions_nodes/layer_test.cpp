/*
 * Tests how layers receive touches and accelerometer samples, and how colour layers keep their
 * vertex data and draw. Probe layers write what they receive to a shared log, which a test reads
 * with takeLog; reading also empties it, so each check sees only what came since the last one.
 * Layers are configured first and then shown in a scene, because input reaches them only while
 * they run. The drawing test compares pixels of captured frames instead.
 */
#include <gtest/gtest.h>

#include "engine/cocoa/CCArray.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;

namespace {

// A layer that logs the touches and samples it receives.
class ProbeLayer : public CCLayer {
public:
    // Returns an autoreleased layer; a test keeps it alive by adding it to a scene or a parent.
    static ProbeLayer* make(const std::string& name) {
        ProbeLayer* layer = new ProbeLayer();
        layer->init();
        layer->m_name = name;
        layer->autorelease();
        return layer;
    }
    // The result comes from the base class, so the probe records the touch without changing
    // whether the layer claims it.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override {
        lftest::note(m_name + ":began");
        return CCLayer::ccTouchBegan(touch, event);
    }
    void ccTouchEnded(CCTouch*, CCEvent*) override { lftest::note(m_name + ":ended"); }
    // The capital B sets this entry apart from the one-by-one callback, so the log shows which way
    // a touch was delivered.
    void ccTouchesBegan(CCSet* touches, CCEvent*) override {
        lftest::note(m_name + ":Began:" + lftest::slotsOf(touches));
    }
    // std::to_string prints six decimals, so 0.5 is logged as 0.500000.
    void didAccelerate(CCAcceleration* a) override {
        lftest::note(m_name + ":accel:" + std::to_string(a->x) + "," + std::to_string(a->y));
    }
    // Starts each log entry, so a log shared by several layers shows who received what.
    std::string m_name;
};

class LayerTest : public lftest::SceneFixture {
protected:
    // The scene is autoreleased and holds the node as its child.
    CCScene* sceneWith(CCNode* node) {
        CCScene* scene = CCScene::create();
        scene->addChild(node);
        return scene;
    }
};

TEST_F(LayerTest, ALayerIsAWindowSizedNodePlacedByItsLowerLeftCorner) {
    CCLayer* layer = CCLayer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize().width, 480);
    EXPECT_EQ(layer->getContentSize().height, 320);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(layer->isTouchEnabled());
    // Touches are off and the mode is all at once by default, so the one-by-one tests have to set
    // both.
    EXPECT_EQ(layer->getTouchMode(), kCCTouchesAllAtOnce);
}

TEST_F(LayerTest, TouchLayersRegisterOnlyWhileRunning) {
    ProbeLayer* layer = ProbeLayer::make("layer");
    // The settings made before the layer runs are only stored; the handler appears once the scene
    // is shown and must carry them.
    layer->setTouchMode(kCCTouchesOneByOne);
    layer->setTouchPriority(-20);
    layer->setTouchEnabled(true);
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr) << "not running";

    show(sceneWith(layer));
    CCTouchHandler* handler = dispatcher->findHandler(layer);
    ASSERT_NE(handler, nullptr);
    // The cast below is valid only for a targeted handler, so this check has to stop the test on
    // failure.
    ASSERT_TRUE(handler->isTargeted());
    EXPECT_EQ(handler->getPriority(), -20);
    EXPECT_TRUE(static_cast<CCTargetedTouchHandler*>(handler)->isSwallowsTouches());

    tap(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"layer:began", "layer:ended"})) << "a layer claims every touch";

    // Changing the priority of a running layer registers it again at the new one.
    layer->setTouchPriority(-30);
    ASSERT_NE(dispatcher->findHandler(layer), nullptr);
    EXPECT_EQ(dispatcher->findHandler(layer)->getPriority(), -30);
    // One handler means the old registration was removed, not left beside the new one.
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 1u);

    layer->removeFromParent();
    EXPECT_EQ(dispatcher->findHandler(layer), nullptr);
    tap(1, 10, 10);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(LayerTest, AllAtOnceLayersAreStandardDelegatesAtPriorityZero) {
    ProbeLayer* layer = ProbeLayer::make("play");
    layer->setTouchPriority(-128);
    layer->setTouchEnabled(true);
    show(sceneWith(layer));
    CCTouchHandler* handler = dispatcher->findHandler(layer);
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->isTargeted());
    // The priority of -128 set above does not reach the handler in this mode.
    EXPECT_EQ(handler->getPriority(), 0);
    tap(1, 10, 10);
    // The probe does not override the all-at-once ended callback, so the release in the tap adds
    // no entry.
    EXPECT_EQ(takeLog(), (Log{"play:Began:0"}));
}

TEST_F(LayerTest, AParentLayerRegistersBeforeItsChildrenSoTheChildIsAskedFirst) {
    ProbeLayer* parent = ProbeLayer::make("parent");
    ProbeLayer* child = ProbeLayer::make("child");
    // Neither layer gets a priority of its own, so the order in which they registered decides who
    // is asked first.
    for (CCLayer* layer : {static_cast<CCLayer*>(parent), static_cast<CCLayer*>(child)}) {
        layer->setTouchMode(kCCTouchesOneByOne);
        layer->setTouchEnabled(true);
    }
    parent->addChild(child);
    show(sceneWith(parent));
    // A press alone is enough: had the parent been asked too, its entry would follow the child's.
    down(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"child:began"})) << "the child swallowed it";
}

TEST_F(LayerTest, AccelerometerSamplesReachTheRunningLayer) {
    ProbeLayer* layer = ProbeLayer::make("tilt");
    layer->setAccelerometerEnabled(true);
    AccelerometerDispatcher* sensor = AccelerometerDispatcher::sharedAccelerometerDispather();
    // The dispatcher is shared, so the orientation is set here rather than assumed. In portrait, x
    // and y arrive unchanged, as the log entry below shows.
    sensor->setInterfaceOrientation(UIInterfaceOrientationPortrait);
    sensor->accelerometerDidAccelerate(0.5, 0.25, -1, 1);
    EXPECT_TRUE(takeLog().empty()) << "not running yet";

    show(sceneWith(layer));
    layer->setAccelerometerInterval(0.5);
    EXPECT_DOUBLE_EQ(sensor->getAccelerometerInterval(), 0.5);
    sensor->accelerometerDidAccelerate(0.5, 0.25, -1, 2);
    EXPECT_EQ(takeLog(), (Log{"tilt:accel:0.500000,0.250000"}));

    layer->removeFromParent();
    sensor->accelerometerDidAccelerate(0.5, 0.25, -1, 3);
    EXPECT_TRUE(takeLog().empty());
    // The shared dispatcher must not keep pointing at a layer that has left the scene.
    EXPECT_EQ(sensor->getDelegate(), nullptr);
}

TEST_F(LayerTest, ColourLayerKeepsItsFourVertexColoursInStep) {
    CCLayerColor* layer = CCLayerColor::create(ccc4(0, 0, 0, 128), 100, 50);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(layer->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    // The corners run lower left, lower right, upper left, upper right, so the third has y = 50
    // and the fourth is (100, 50).
    const ccVertex2F* v = layer->getSquareVertices();
    EXPECT_EQ(v[0].x, 0);
    EXPECT_EQ(v[1].x, 100);
    EXPECT_EQ(v[2].y, 50);
    EXPECT_EQ(v[3].x, 100);
    EXPECT_EQ(v[3].y, 50);

    // Both setters must update all four vertices, and the later colour change must keep the
    // opacity: 51 / 255 = 0.2.
    layer->setOpacity(51);
    layer->setColor(ccc3(255, 0, 255));
    for (int i = 0; i < 4; ++i) {
        const ccColor4F c = layer->getSquareColors()[i];
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 0.0f);
        EXPECT_FLOAT_EQ(c.b, 1.0f);
        EXPECT_FLOAT_EQ(c.a, 0.2f);
    }

    // Without a size the layer covers the window, and its opacity comes from the fourth colour
    // component.
    CCLayerColor* window = CCLayerColor::create(ccc4(1, 2, 3, 4));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getContentSize().width, 480);
    EXPECT_EQ(window->getOpacity(), 4);
}

TEST_F(LayerTest, ColourLayerDrawsItsColourOverItsRectangleOnly) {
    // Has to come before the scene is shown, since the first checks read the frame drawn by show.
    captureFrames();
    CCScene* scene = CCScene::create();
    CCLayerColor* half = CCLayerColor::create(ccc4(255, 0, 0, 128), 100, 50);
    CCLayerColor* solid = CCLayerColor::create(ccc4(0, 0, 255, 255), 60, 40);
    // The position is the lower left corner, so the layer covers x from 300 to 360 and y from 200
    // to 240.
    solid->setPosition(CCPoint(300, 200));
    scene->addChild(half);
    scene->addChild(solid);
    show(scene);

    const lftest::RGBA black{0, 0, 0, 255};
    // Half-transparent red over black gives 255 * 128 / 255 = 128. The other points lie two pixels
    // inside or outside an edge, such as 98 and 102 around the right edge at 100.
    EXPECT_TRUE(lftest::nearColor(shownAt(50, 25), lftest::RGBA{128, 0, 0, 255})) << shownAt(50, 25);
    EXPECT_TRUE(lftest::nearColor(shownAt(98, 48), lftest::RGBA{128, 0, 0, 255})) << shownAt(98, 48);
    EXPECT_TRUE(lftest::nearColor(shownAt(102, 25), black)) << shownAt(102, 25);
    EXPECT_TRUE(lftest::nearColor(shownAt(50, 52), black)) << shownAt(50, 52);
    EXPECT_TRUE(lftest::nearColor(shownAt(330, 220), lftest::RGBA{0, 0, 255, 255})) << shownAt(330, 220);
    EXPECT_TRUE(lftest::nearColor(shownAt(298, 220), black)) << shownAt(298, 220);
    EXPECT_TRUE(lftest::nearColor(shownAt(362, 220), black)) << shownAt(362, 220);

    // Opacity through the layer's own setter shows at the next frame.
    solid->setOpacity(0);
    // The pixels come from the last captured frame, so the new opacity cannot be seen until
    // another one is drawn.
    frame();
    EXPECT_TRUE(lftest::nearColor(shownAt(330, 220), black)) << shownAt(330, 220);
}

}  // namespace
