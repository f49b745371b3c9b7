/*
 * Pins down how alerts and board layers behave: where they are placed, who hears a touch, how they
 * animate and in what order they go away. ProbeAlert and CountingDelegate write their events to
 * the log shared with the touch recorder, so one takeLog() shows both what happened and in which
 * order. Tests make an alert, show it in the white screen layer, run frames until the animation is
 * over and compare the log. Because takeLog() also empties the log, it is called before a step to
 * leave out earlier events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineExtension/CCAlertBase.h"
#include "EngineExtension/CCLayerBoard.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;

namespace {

// An alert with a 200 x 100 panel and one 40 x 20 button at (100, 20) of the panel; it
// notes its button presses, unloads and destruction.
class ProbeAlert : public CCAlertBase {
public:
    // The order counts: the panel is handed over first, then load() and createView() run, and the
    // button can be added only once the board menu exists. The autorelease at the end leaves the
    // caller without ownership, so the alert must be shown in a node to live on past the current
    // pool.
    static ProbeAlert* make(CCAlertAnimationType type) {
        auto* alert = new ProbeAlert();
        CCNodeRGBA* panel = CCNodeRGBA::create();
        panel->setContentSize(CCSize(200, 100));
        alert->initWithBackgroundNode(panel);
        alert->load();
        alert->createView();
        alert->setAnimationType(type);
        alert->autorelease();
        return alert;
    }
    ~ProbeAlert() override { lftest::note("alert:dealloc"); }

    bool createView() override {
        // The base makes boardMenu, which the button is added to, so it goes first and a failure
        // there ends the method with no button made. The button's position counts from the panel's
        // lower left corner.
        if (!CCAlertBase::createView()) return false;
        button = CCMenuItem::create(this, menu_selector(ProbeAlert::pressed));
        button->setContentSize(CCSize(40, 20));
        button->setAnchorPoint(ccp(0.5f, 0.5f));
        button->setPosition(ccp(100, 20));
        boardMenu->addChild(button);
        return true;
    }
    // Notes the call before handing on to the base, so the log has the unload ahead of anything
    // the base sets off.
    void unload() override {
        lftest::note("alert:unload");
        CCAlertBase::unload();
    }
    void pressed(CCObject*) { lftest::note("alert:pressed"); }

    CCMenuItem* button = nullptr;
};

class CountingDelegate : public CCAlertBaseDelegate {
public:
    void alertDidShow(CCAlertBase*) override { lftest::note("delegate:shown"); }
    void alertDidDismiss(CCAlertBase* alert) override {
        // The entry tells whether the alert was still in its parent at the time of the call, which
        // lets a test prove that the delegate hears of the dismissal before the alert is removed.
        lftest::note(alert->getParent() ? "delegate:dismissed-in-parent" : "delegate:dismissed");
    }
};

// A white screen layer with a swallowing handler at the menus' priority under the alerts.
class AlertTest : public lftest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene = CCScene::create();
        screen = CCLayerColor::create(ccc4(255, 255, 255, 255));
        scene->addChild(screen);
        show(scene);
        menuBelow = lftest::RecordingDelegate::make("below");
        // Lower numbers are served first, so this handler at -128 hears a touch only if the alert
        // at -147 and its buttons at -148 let it through. The frame and takeLog() after it make
        // each test start with an empty log.
        dispatcher->addTargetedDelegate(menuBelow, -128, true);
        frame();
        takeLog();
    }
    void TearDown() override {
        // Taken off the dispatcher before the base fixture tears the scene and its surroundings
        // down.
        dispatcher->removeDelegate(menuBelow);
        SceneFixture::TearDown();
    }

    void frames(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) frame();
    }

    // Taps at a point of the 480 x 320 design (origin bottom left).
    void tapAt(float x, float y) {
        static int64_t id = 1;
        tap(++id, x, 320 - y);
        frame();
    }

    CCScene* scene = nullptr;
    CCLayerColor* screen = nullptr;
    lftest::RecordingDelegate* menuBelow = nullptr;
    // A member of the fixture and so alive until after TearDown(), which means that an alert still
    // open at the end of a test never holds a dead delegate.
    CountingDelegate delegate;
};

TEST_F(AlertTest, ShownAlertIsTaggedCentredAboveTheScreenAndDimsTheWholeWindow) {
    ProbeAlert* alert = ProbeAlert::make(kCCAlertAnimationNone);
    EXPECT_EQ(alert->getTag(), kAlertTagAlertBase);
    EXPECT_EQ(alert->getTag(), 256);
    EXPECT_EQ(alert->getTouchPriority(), -147);
    EXPECT_EQ(alert->getTouchMode(), kCCTouchesOneByOne);
    // One step ahead of the alert's own -147. The alert swallows every touch it gets, so with the
    // order reversed its own buttons would never be pressed.
    EXPECT_EQ(alert->getBoardMenu()->getTouchPriority(), -148);
    EXPECT_EQ(alert->getBoardMenu()->getParent(), alert->getBackgroundNode())
        << "the buttons live in the panel";
    EXPECT_EQ(alert->getShadowLayer()->getParent(), alert);
    EXPECT_EQ(alert->getShadowLayer()->getZOrder(), -11);
    EXPECT_EQ(alert->getBackgroundNode()->getZOrder(), -10);
    EXPECT_TRUE(alert->getContentSize().equals(CCSize(200, 100)));

    // Without animation the end state holds at once: centred at half of 480 x 320, with the shadow
    // at its full 178. The two pixels read below are in opposite corners, which shows that the
    // shadow covers the window and not just the 200 x 100 of the alert.
    alert->showInNode(screen, false);
    EXPECT_EQ(alert->getParent(), screen);
    EXPECT_EQ(alert->getZOrder(), 2500);
    EXPECT_TRUE(alert->getPosition().equals(ccp(240, 160)));
    EXPECT_EQ(alert->getShadowLayer()->getOpacity(), 178);

    captureFrames();
    frame();
    // 255 dimmed by black at 178/255 opacity, in a corner far from the panel.
    EXPECT_TRUE(lftest::nearColor(shownAt(2, 2), lftest::RGBA{77, 77, 77, 255})) << shownAt(2, 2);
    EXPECT_TRUE(lftest::nearColor(shownAt(477, 317), lftest::RGBA{77, 77, 77, 255})) << shownAt(477, 317);
}

TEST_F(AlertTest, OpenAlertSwallowsEveryTouchButItsOwnButtons) {
    ProbeAlert* alert = ProbeAlert::make(kCCAlertAnimationNone);
    alert->showInNode(screen, false);
    frame();
    takeLog();

    // Centred at (240, 160), the panel reaches from (140, 110) to (340, 210). That puts (20, 20)
    // outside and (160, 190) inside it, and the button's centre at 140 + 100 and 110 + 20, which
    // is (240, 130).
    tapAt(20, 20);    // outside the panel
    tapAt(160, 190);  // on the panel, beside the button
    EXPECT_EQ(takeLog(), Log{}) << "nothing under the alert hears a touch";

    tapAt(240, 130);  // the button: panel (100, 20) in the window
    EXPECT_EQ(takeLog(), (Log{"alert:pressed"}));
}

TEST_F(AlertTest, ShowsOnceAndDismissesOnceThenUnloadsAndGoes) {
    ProbeAlert* alert = ProbeAlert::make(kCCAlertAnimationScale);
    alert->setAlertDelegate(&delegate);
    alert->showInNode(screen, true);
    // Repeated on purpose: the second call must neither add a second child nor start the animation
    // again, and the log must hold a single shown event. The second dismiss below is checked in
    // the same way.
    alert->showInNode(screen, true);
    EXPECT_EQ(screen->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(alert->getBackgroundNode()->getScale(), 0.01f);
    EXPECT_EQ(alert->getShadowLayer()->getOpacity(), 0);
    frames(0.5);
    EXPECT_FLOAT_EQ(alert->getBackgroundNode()->getScale(), 1.0f);
    EXPECT_EQ(alert->getShadowLayer()->getOpacity(), 178);
    EXPECT_EQ(takeLog(), (Log{"delegate:shown"}));

    alert->dismiss(true);
    alert->dismiss(true);
    frames(0.5);
    EXPECT_EQ(screen->getChildrenCount(), 0u);
    // The order is part of the contract: the delegate is told while the alert is still in the
    // screen, then the alert unloads, and last it is destroyed. A delegate may therefore still use
    // the alert inside its callback.
    EXPECT_EQ(takeLog(), (Log{"delegate:dismissed-in-parent", "alert:unload", "alert:dealloc"}));
}

TEST_F(AlertTest, DismissingAlertNoLongerTakesTouches) {
    ProbeAlert* alert = ProbeAlert::make(kCCAlertAnimationScale);
    alert->showInNode(screen, false);
    frame();
    // One frame is run after the dismissal and the log emptied, so only the two taps are counted.
    // Half a second at most is needed for the closing, so the panel is still there when its button
    // is tapped.
    alert->dismiss(true);
    frame();
    takeLog();

    tapAt(20, 20);
    tapAt(240, 130);  // its button, while the panel shrinks
    const Log events = takeLog();
    EXPECT_EQ(std::count(events.begin(), events.end(), "alert:pressed"), 0);
    // Counts the log entries that start with this prefix, since the recorder adds details after
    // it. Two means that both taps reached the handler below.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("below:began", 0) == 0; }),
              2)
        << "what lies under the going alert takes both taps";
    // Lets the closing animation finish, so that the alert is gone before the fixture is torn
    // down.
    frames(0.5);
}

TEST_F(AlertTest, NodesOfASubclassGoIntoThePanelButOtherAlertsStayBeside) {
    ProbeAlert* alert = ProbeAlert::make(kCCAlertAnimationNone);
    CCNode* label = CCNode::create();
    label->setTag(7);
    label->setZOrder(3);
    // A node added to the alert is passed on to the panel with its tag and z-order kept, so it
    // moves, scales and fades with the panel. Another alert is the exception and becomes a direct
    // child, as the inner one below shows.
    alert->addChild(label);
    EXPECT_EQ(label->getParent(), alert->getBackgroundNode());
    EXPECT_EQ(alert->getBackgroundNode()->getChildByTag(7), label);
    EXPECT_EQ(label->getZOrder(), 3);

    ProbeAlert* inner = ProbeAlert::make(kCCAlertAnimationNone);
    inner->showInNode(alert, false);
    EXPECT_EQ(inner->getParent(), alert);
    alert->showInNode(screen, false);
    frame();
}

// The panel (200 x 100, home (100, 50)) slides in from and out to the same place: a window
// (480 x 320) above, to the right or below, or just left of the alert.
TEST_F(AlertTest, SlidesComeFromAndLeaveForTheSamePlaceBesideTheAlert) {
    // Each place is home shifted along one axis: left by the panel's own width, 100 - 200, right
    // by the window's width, 100 + 480, and up or down by its height, 50 + 320 and 50 - 320.
    const struct {
        CCAlertAnimationType type;
        CCPoint away;
    } slides[] = {
        {kCCAlertAnimationLeft, ccp(-100, 50)},
        {kCCAlertAnimationTop, ccp(100, 370)},
        {kCCAlertAnimationRight, ccp(580, 50)},
        {kCCAlertAnimationBottom, ccp(100, -270)},
    };
    const CCPoint home = ccp(100, 50);
    for (const auto& slide : slides) {
        SCOPED_TRACE(slide.type);
        const CCPoint way = slide.away - home;
        const float squared = way.x * way.x + way.y * way.y;
        // How far along the way out the panel is; it keeps to the straight line.
        auto out = [&](CCNode* panel) {
            // The cross product is zero while the panel is on the line from home to the far place.
            // The dot product over the squared length then gives the share of the way: for the
            // right slide, (340, 50) lies 240 of 480 points out and gives 0.5.
            const CCPoint offset = panel->getPosition() - home;
            EXPECT_NEAR(offset.x * way.y - offset.y * way.x, 0.0f, 1e-2f);
            return (offset.x * way.x + offset.y * way.y) / squared;
        };
        ProbeAlert* alert = ProbeAlert::make(slide.type);
        alert->showInNode(screen, true);
        frame();
        CCNode* panel = alert->getBackgroundNode();
        EXPECT_TRUE(panel->getPosition().equals(slide.away)) << "starts beside the alert";
        frames(0.6);
        EXPECT_TRUE(panel->getPosition().equals(home));
        alert->dismiss(true);
        // Stops halfway through the closing, where the share must lie strictly between 0 and 1.
        // That shows the panel moving towards its starting place and not jumping there; the next
        // 0.3 seconds take it out and remove the alert.
        frames(0.3);
        const float leaving = out(panel);
        EXPECT_GT(leaving, 0.0f);
        EXPECT_LT(leaving, 1.0f);
        frames(0.3);
        EXPECT_EQ(screen->getChildrenCount(), 0u);
    }
}

// A screen with the base's construction order.
class ProbeBoard : public CCLayerBoard {
public:
    static ProbeBoard* make() {
        auto* board = new ProbeBoard();
        board->init();
        board->load();
        board->createView();
        board->autorelease();
        return board;
    }
};

TEST_F(AlertTest, BoardBuildsItsMenuOnceAndKeepsOneBackground) {
    ProbeBoard* board = ProbeBoard::make();
    CCMenu* menu = board->getBoardMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getZOrder(), 10);
    // Calling createView() again succeeds but changes nothing: the menu is the same object and
    // still the only child, so buttons already in it are kept.
    EXPECT_TRUE(board->createView());
    EXPECT_EQ(board->getBoardMenu(), menu);
    EXPECT_EQ(board->getChildrenCount(), 1u);

    CCNodeRGBA* first = CCNodeRGBA::create();
    first->setContentSize(CCSize(300, 200));
    board->setBackgroundNode(first);
    // Setting the node that is already in place must not add it twice, so the board has two
    // children, the menu and this background. It is placed at half its own size, (150, 100) for
    // 300 x 200, which puts its lower left corner at the board's origin.
    board->setBackgroundNode(first);
    EXPECT_EQ(board->getChildrenCount(), 2u);
    EXPECT_EQ(first->getZOrder(), -10);
    EXPECT_TRUE(first->getPosition().equals(ccp(150, 100)));
    EXPECT_TRUE(first->isCascadeOpacityEnabled());

    CCNodeRGBA* second = CCNodeRGBA::create();
    board->setBackgroundNode(second);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(board->getBackgroundNode(), second);
    // Null takes the background away without a replacement and leaves the menu as the only child.
    board->setBackgroundNode(nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(board->getChildrenCount(), 1u);
}

}  // namespace
