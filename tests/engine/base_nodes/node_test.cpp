/*
 * Checks the node tree's behaviour without comparing pixels: tests build small trees, drive them
 * by hand and compare what the nodes report. Logging nodes and components append a line for each
 * call to a vector owned by the fixture, so the order of calls can be compared as a list of
 * strings. Time passes only when a test steps the director's scheduler, which moves both timers
 * and actions. The director, its scheduler and the action manager are shared between tests, so a
 * test that enters a node also exits it. Objects come from the autorelease pool, which is popped
 * after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/support/component/CCComponent.h"

using namespace engine;

namespace {

// A node that writes its draws and life-cycle calls into a shared log.
class LogNode : public CCNodeRGBA {
public:
    // The log is set only after init, and note does nothing without one, so nothing is logged
    // during set-up. The pool holds the new node's only reference, so it lives until TearDown
    // unless a parent or a retain keeps it longer.
    static LogNode* make(const std::string& name, std::vector<std::string>* log) {
        LogNode* node = new LogNode();
        node->init();
        node->m_name = name;
        node->m_log = log;
        node->autorelease();
        return node;
    }

    // Writes a line instead of drawing, which lets drawOrder read the order of a visit from the
    // log.
    void draw() override { note("draw"); }
    void onEnter() override {
        // Logged before the base call because the base enters the children: a parent's line thus
        // comes before theirs, as in t:enter, k:enter. The other life-cycle overrides keep the
        // same order.
        note("enter");
        CCNodeRGBA::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("finish");
        CCNodeRGBA::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitstart");
        CCNodeRGBA::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        CCNodeRGBA::onExit();
    }
    void cleanup() override {
        note("cleanup");
        CCNodeRGBA::cleanup();
    }
    // Does not pass on to the base update, which is what steps a node's components, so the
    // component test uses a plain CCNode.
    void update(float dt) override {
        note("update");
        m_updateTime += dt;
    }
    // Target for schedule and scheduleOnce. It sums its time apart from update, so a test can tell
    // the two kinds of timer from each other.
    void tick(float dt) {
        note("tick");
        m_tickTime += dt;
    }

    void note(const char* what) {
        if (m_log) m_log->push_back(m_name + ":" + what);
    }

    std::string m_name;
    // Borrowed from the fixture, whose log outlives the pool's references to the nodes.
    std::vector<std::string>* m_log = nullptr;
    float m_updateTime = 0;
    float m_tickTime = 0;
};

// An action that counts its steps and stops never.
class CountingAction : public CCAction {
public:
    static CountingAction* make() {
        CountingAction* action = new CountingAction();
        action->autorelease();
        return action;
    }
    // Keeps the action in the manager until it is stopped or its node is cleaned up, so m_steps
    // counts the frames in which the action really ran.
    bool isDone() override { return false; }
    void step(float dt) override {
        m_steps++;
        m_time += dt;
    }
    int m_steps = 0;
    float m_time = 0;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = CCDirector::sharedDirector();
        scheduler = director->getScheduler();
    }
    // Drops the pool's references while the fixture's log still exists, since nodes hold a bare
    // pointer to it.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    // Runs the director's scheduler as one frame would.
    void frame(float dt) { scheduler->update(dt); }

    // Clears the log first, so whatever was logged earlier is lost. The result is a copy, which
    // later calls leave alone.
    std::vector<std::string> drawOrder(CCNode* root) {
        log.clear();
        root->visit();
        return log;
    }

    CCDirector* director = nullptr;
    CCScheduler* scheduler = nullptr;
    std::vector<std::string> log;
};

// The tolerance is needed because a quarter turn in floating point gives tiny remainders instead
// of exact zeros.
void expectPoint(const CCPoint& p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

TEST_F(NodeTest, DefaultsAfterConstruction) {
    CCNode* node = CCNode::create();
    EXPECT_EQ(node->getTag(), -1);
    EXPECT_EQ(node->getZOrder(), 0);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getScale(), 1.f);
    // A node that never had a child has no array at all, so callers must check for null before
    // looping.
    EXPECT_EQ(node->getChildren(), nullptr);
    EXPECT_EQ(node->getChildByTag(3), nullptr);
    // A new node takes both from the director, which is why stepping the fixture's scheduler
    // reaches its timers and actions.
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(node->getActionManager(), director->getActionManager());
}

TEST_F(NodeTest, ChildrenDrawByZOrderWithTheParentBetweenNegativeAndTheRest) {
    LogNode* parent = LogNode::make("p", &log);
    // Added from the highest z-order to the lowest, so drawing in order of arrival would fail the
    // check.
    parent->addChild(LogNode::make("z1", &log), 1);
    parent->addChild(LogNode::make("z0", &log), 0);
    parent->addChild(LogNode::make("zm1", &log), -1);

    EXPECT_EQ(drawOrder(parent), (std::vector<std::string>{"zm1:draw", "p:draw", "z0:draw", "z1:draw"}));
}

TEST_F(NodeTest, EqualZOrderDrawsInArrivalOrderAndReorderMovesToTheBack) {
    LogNode* parent = LogNode::make("p", &log);
    LogNode* a = LogNode::make("a", &log);
    LogNode* b = LogNode::make("b", &log);
    LogNode* c = LogNode::make("c", &log);
    parent->addChild(a, 2);
    parent->addChild(b, 2);
    parent->addChild(c, 2);
    EXPECT_EQ(drawOrder(parent), (std::vector<std::string>{"p:draw", "a:draw", "b:draw", "c:draw"}));

    // The z-order stays 2, but reordering counts as a new arrival, so a now draws after b and c.
    parent->reorderChild(a, 2);
    EXPECT_EQ(drawOrder(parent), (std::vector<std::string>{"p:draw", "b:draw", "c:draw", "a:draw"}));

    // setZOrder goes through the parent's reorder.
    c->setZOrder(-5);
    // At -5, c moves in front of the parent's own draw. The others keep their order, b before a,
    // from the earlier reorder.
    EXPECT_EQ(drawOrder(parent), (std::vector<std::string>{"c:draw", "p:draw", "b:draw", "a:draw"}));
}

TEST_F(NodeTest, InvisibleNodeSkipsItsSubtree) {
    LogNode* parent = LogNode::make("p", &log);
    LogNode* hidden = LogNode::make("h", &log);
    // The grandchild is visible itself; it is skipped only because the visit stops at its hidden
    // parent.
    hidden->addChild(LogNode::make("hc", &log));
    parent->addChild(hidden);
    hidden->setVisible(false);
    EXPECT_EQ(drawOrder(parent), (std::vector<std::string>{"p:draw"}));
}

TEST_F(NodeTest, RemovingWhatIsNotThereChangesNothing) {
    CCNode* parent = CCNode::create();
    CCNode* child = CCNode::create();
    CCNode* stranger = CCNode::create();
    parent->addChild(child, 0, 7);

    parent->removeChild(stranger);
    parent->removeChildByTag(99);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildByTag(7), child);

    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The child can still be read after its removal because the pool holds a reference.
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(NodeTest, AddChildKeepsTagAndZOrderOfTheShortForms) {
    CCNode* parent = CCNode::create();
    CCNode* child = CCNode::create();
    child->setTag(5);
    child->_setZOrder(3);
    // The short form must read the z-order and tag from the child; falling back to defaults would
    // wipe the 3 and the 5.
    parent->addChild(child);
    EXPECT_EQ(child->getTag(), 5);
    EXPECT_EQ(child->getZOrder(), 3);
    EXPECT_EQ(child->getParent(), parent);
    // Adding stamps the arrival number that settles the order among equal z-orders.
    EXPECT_GT(child->getOrderOfArrival(), 0u);
}

TEST_F(NodeTest, LifeCycleOnRunningAndIdleParents) {
    LogNode* idle = LogNode::make("idle", &log);
    LogNode* child = LogNode::make("c", &log);
    idle->addChild(child);
    EXPECT_TRUE(log.empty()) << "a parent that is not running gives no life-cycle calls";

    LogNode* running = LogNode::make("r", &log);
    running->onEnter();
    log.clear();
    LogNode* late = LogNode::make("late", &log);
    // The parent is already running, so adding the child must enter it and finish its transition
    // at once.
    running->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"late:enter", "late:finish"}));
    EXPECT_TRUE(late->isRunning());

    log.clear();
    running->removeChild(late, true);
    EXPECT_EQ(log, (std::vector<std::string>{"late:exitstart", "late:exit", "late:cleanup"}));
    EXPECT_FALSE(late->isRunning());

    // Children enter before the parent is marked running; the parent exits first.
    LogNode* tree = LogNode::make("t", &log);
    tree->addChild(LogNode::make("k", &log));
    log.clear();
    // Calling these two by hand sends no transition calls, so neither finish nor exitstart shows
    // up in the expected log.
    tree->onEnter();
    tree->onExit();
    EXPECT_EQ(log, (std::vector<std::string>{"t:enter", "k:enter", "t:exit", "k:exit"}));
    running->onExit();
}

TEST_F(NodeTest, RemoveAllChildrenDetachesEachInOrder) {
    LogNode* parent = LogNode::make("p", &log);
    parent->onEnter();
    LogNode* a = LogNode::make("a", &log);
    LogNode* b = LogNode::make("b", &log);
    parent->addChild(a);
    parent->addChild(b);
    a->retain();
    log.clear();
    // Without cleanup no cleanup line may appear. Each child goes through both exit calls before
    // the next one starts, so the lines are not grouped by call.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a:exitstart", "a:exit", "b:exitstart", "b:exit"}));
    EXPECT_EQ(a->getParent(), nullptr);
    // The children array's reference is gone, which leaves the pool's and the one from the retain
    // above.
    EXPECT_EQ(a->retainCount(), 1u + 1u) << "still held by the pool and by us";
    a->release();
    parent->onExit();
}

TEST_F(NodeTest, TransformsFollowAnchorRotationAndScale) {
    CCNode* node = CCNode::create();
    node->setPosition(CCPoint(10, 10));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setContentSize(CCSize(100, 50));
    expectPoint(node->getAnchorPointInPoints(), 50, 25);
    // The anchor, not the origin, sits on the position: the origin lands at 10 - 50 = -40 and 10 -
    // 25 = -15.
    expectPoint(CCPointApplyAffineTransform(CCPoint(0, 0), node->nodeToParentTransform()), -40, -15);

    node->ignoreAnchorPointForPosition(true);
    expectPoint(CCPointApplyAffineTransform(CCPoint(0, 0), node->nodeToParentTransform()), 10, 10);

    CCNode* spun = CCNode::create();
    spun->setPosition(CCPoint(5, 7));
    spun->setRotation(90);
    // Positive angles turn clockwise with y pointing up, so (1, 0) becomes (0, -1) before the
    // position is added, giving (5, 6).
    expectPoint(CCPointApplyAffineTransform(CCPoint(1, 0), spun->nodeToParentTransform()), 5 + 0, 7 - 1);

    CCNode* scaled = CCNode::create();
    scaled->setScaleX(2);
    scaled->setScaleY(3);
    // With unequal scales getScale answers with the x scale.
    EXPECT_EQ(scaled->getScale(), 2.f);
    expectPoint(CCPointApplyAffineTransform(CCPoint(1, 1), scaled->nodeToParentTransform()), 2, 3);

    // The inverse undoes the transform, and the cache follows later changes.
    expectPoint(CCPointApplyAffineTransform(CCPoint(2, 3), scaled->parentToNodeTransform()), 1, 1);
    // Changing the scale must drop the cached inverse too: the old one would map (4, 4) to (2,
    // 1.33) instead of (1, 1).
    scaled->setScale(4);
    expectPoint(CCPointApplyAffineTransform(CCPoint(4, 4), scaled->parentToNodeTransform()), 1, 1);
}

// Scale and translation alone (no turn, no skew) against the full form, each case also after a
// turn set and set back: the cached transform follows every change.
TEST_F(NodeTest, UnturnedTransformsMatchTheFullForm) {
    struct Case {
        float scaleX, scaleY, anchorX, anchorY;
        bool ignoreAnchor;
        CCAffineTransform expected;
    };
    // Expected values are a, b, c, d, tx, ty. In the second row the anchor is 0.25 * 40 = 10 and
    // 0.5 * 20 = 10 points, scaled before it is subtracted: tx = 7 - 20 = -13, ty = 9 - 30 = -21.
    // Ignoring the anchor for the position adds the unscaled 10 back, giving -3 and -11. A
    // negative scale turns the shift round: 7 + 40 = 47.
    const Case cases[] = {
        {1, 1, 0, 0, false, {1, 0, 0, 1, 7, 9}},
        {2, 3, 0.25f, 0.5f, false, {2, 0, 0, 3, 7 - 10 * 2, 9 - 10 * 3}},
        {2, 3, 0.25f, 0.5f, true, {2, 0, 0, 3, 7 + 10 - 10 * 2, 9 + 10 - 10 * 3}},
        {-1, 0.5f, 1, 1, false, {-1, 0, 0, 0.5f, 7 + 40, 9 - 10}},
    };
    for (const Case& c : cases) {
        CCNode* node = CCNode::create();
        node->setContentSize(CCSize(40, 20));
        node->setAnchorPoint(CCPoint(c.anchorX, c.anchorY));
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setPosition(CCPoint(7, 9));
        // The first pass sees a node that was never turned, the second one that was turned and set
        // back, so a transform left over from the turn would show.
        for (int pass = 0; pass < 2; ++pass) {
            const CCAffineTransform t = node->nodeToParentTransform();
            EXPECT_FLOAT_EQ(t.a, c.expected.a) << pass;
            EXPECT_FLOAT_EQ(t.b, c.expected.b) << pass;
            EXPECT_FLOAT_EQ(t.c, c.expected.c) << pass;
            EXPECT_FLOAT_EQ(t.d, c.expected.d) << pass;
            EXPECT_FLOAT_EQ(t.tx, c.expected.tx) << pass;
            EXPECT_FLOAT_EQ(t.ty, c.expected.ty) << pass;
            node->setRotation(90);
            const CCAffineTransform turned = node->nodeToParentTransform();
            // At 90 degrees the x axis points down, so b is minus the x scale, for example -2 for
            // a scale of 2. Reading it here also fills the cache with the turned form before the
            // angle goes back to 0.
            EXPECT_NEAR(turned.b, -c.expected.a, 1e-6) << pass;
            node->setRotation(0);
        }
    }
}

TEST_F(NodeTest, SkewMatchesTheShearMatrix) {
    CCNode* node = CCNode::create();
    node->setSkewX(45);
    // x' = x + tan(45°) y
    expectPoint(CCPointApplyAffineTransform(CCPoint(0, 1), node->nodeToParentTransform()), 1, 1);

    CCNode* anchored = CCNode::create();
    anchored->setContentSize(CCSize(10, 10));
    anchored->setAnchorPoint(CCPoint(0.5f, 0.5f));
    anchored->setSkewY(45);
    // The anchor point stays on the position.
    expectPoint(CCPointApplyAffineTransform(CCPoint(5, 5), anchored->nodeToParentTransform()), 0, 0);
}

TEST_F(NodeTest, WorldSpaceComposesAncestors) {
    CCNode* root = CCNode::create();
    root->setPosition(CCPoint(100, 0));
    root->setScale(2);
    CCNode* child = CCNode::create();
    child->setPosition(CCPoint(10, 5));
    root->addChild(child);

    // The child's offset comes first, (1, 1) + (10, 5) = (11, 6), then the root's scale, (22, 12),
    // then its position, (122, 12). The next line walks the same way back.
    expectPoint(child->convertToWorldSpace(CCPoint(1, 1)), 100 + 2 * 11, 2 * 6);
    expectPoint(child->convertToNodeSpace(CCPoint(122, 12)), 1, 1);
}

TEST_F(NodeTest, VisitLeavesTheModelviewStackAsFound) {
    kmMat4 before, after;
    kmGLGetMatrix(KM_GL_MODELVIEW, &before);
    CCNode* root = CCNode::create();
    root->setPosition(CCPoint(3, 4));
    root->addChild(CCNode::create());
    root->visit();
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    // Compared exactly, because the matrix has to be restored rather than computed back. A missing
    // pop would leave the root's shift of (3, 4) behind.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before.mat[i], after.mat[i]);
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    CCNodeRGBA* top = CCNodeRGBA::create();  // does not cascade
    CCNodeRGBA* mid = CCNodeRGBA::create();
    CCNodeRGBA* full = CCNodeRGBA::create();
    CCNodeRGBA* half = CCNodeRGBA::create();
    top->addChild(mid);
    mid->addChild(full);
    mid->addChild(half);
    half->setOpacity(128);

    mid->setCascadeOpacityEnabled(true);
    mid->setOpacity(128);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    EXPECT_EQ(full->getDisplayedOpacity(), 128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 = 64.25, cut to 64.
    EXPECT_EQ(half->getDisplayedOpacity(), 64);
    EXPECT_EQ(half->getOpacity(), 128) << "the real value stays";

    mid->setCascadeColorEnabled(true);
    mid->setColor(ccc3(255, 128, 0));
    EXPECT_TRUE(ccc3BEqual(full->getDisplayedColor(), ccc3(255, 128, 0)));
    half->setColor(ccc3(128, 255, 255));
    // A child's own change takes the cascading parent's displayed colour into account.
    half->setCascadeColorEnabled(true);
    half->setColor(ccc3(128, 255, 255));
    // Each channel is multiplied by the parent's: 128 * 255 / 255 = 128, 255 * 128 / 255 = 128 and
    // 255 * 0 / 255 = 0.
    EXPECT_TRUE(ccc3BEqual(half->getDisplayedColor(), ccc3(128, 128, 0)));

    // Without cascading nothing is passed on.
    CCNodeRGBA* plain = CCNodeRGBA::create();
    CCNodeRGBA* kid = CCNodeRGBA::create();
    plain->addChild(kid);
    plain->setOpacity(10);
    EXPECT_EQ(kid->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, ActionsAndTimersWaitUntilTheNodeEnters) {
    LogNode* node = LogNode::make("n", &log);
    CountingAction* action = CountingAction::make();
    // All three are accepted on a node that has not entered, but held paused; the two frames below
    // must not reach them.
    node->runAction(action);
    node->scheduleUpdate();
    node->schedule(schedule_selector(LogNode::tick), 0);

    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(action->m_steps, 0);
    EXPECT_EQ(node->m_updateTime, 0);

    node->onEnter();
    frame(0.1f);  // a new timer skips its first frame
    frame(0.1f);
    // The skipped first frame concerns only the timer made with schedule. The action and the
    // per-frame update count both frames, so the update time is 0.2 while the tick time is 0.1.
    EXPECT_EQ(action->m_steps, 2);
    EXPECT_NEAR(node->m_updateTime, 0.2f, 1e-6f);
    EXPECT_NEAR(node->m_tickTime, 0.1f, 1e-6f);

    // An invisible node keeps running its actions and timers.
    node->setVisible(false);
    frame(0.1f);
    EXPECT_EQ(action->m_steps, 3);

    // Exiting only pauses: the action stays with the node and would go on after another onEnter.
    node->onExit();
    frame(0.1f);
    EXPECT_EQ(action->m_steps, 3);

    node->onEnter();
    // The node has just entered again, so its action would step in the next frame. Cleanup removes
    // it, which is why the count stays at 3.
    node->cleanup();
    frame(0.1f);
    EXPECT_EQ(action->m_steps, 3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->onExit();
}

TEST_F(NodeTest, ScheduleOnceFiresOnceAfterItsDelay) {
    LogNode* node = LogNode::make("n", &log);
    node->onEnter();
    node->scheduleOnce(schedule_selector(LogNode::tick), 0.25f);
    log.clear();
    // The first frame only starts the timer, and the next three bring it to 0.3, past the 0.25
    // delay, so it fires in the fourth. The last two frames would reveal a second firing.
    for (int i = 0; i < 6; ++i) frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"n:tick"}));
    node->onExit();
    node->cleanup();
}

TEST_F(NodeTest, ActionsFoundByTagAndStopped) {
    CCNode* node = CCNode::create();
    node->onEnter();
    CountingAction* a = CountingAction::make();
    a->setTag(4);
    node->runAction(a);
    EXPECT_EQ(node->getActionByTag(4), a);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    node->stopActionByTag(4);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->onExit();
}

TEST_F(NodeTest, DestroyedParentLeavesChildrenWithoutParent) {
    CCNode* child = CCNode::create();
    child->retain();
    {
        // Made with new and kept out of the pool, so the release below destroys it at once. The
        // child must not keep a pointer to the dead parent.
        CCNode* parent = new CCNode();
        parent->addChild(child);
        parent->release();
    }
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

}  // namespace

namespace {

// A child that, on entering, gives its parent a new child: the new sibling enters as well.
class SpawningNode : public CCNode {
public:
    void onEnter() override {
        CCNode::onEnter();
        // The flag makes a second entry add nothing, and without a parent there is nowhere to add.
        if (!m_spawned && getParent()) {
            m_spawned = true;
            for (int i = 0; i < 8; ++i) getParent()->addChild(CCNode::create());  // grows the array
        }
    }
    bool m_spawned = false;
};

// The parent is not yet marked running while its children enter, so addChild does not enter the
// new siblings itself. The parent's own loop has to reach them, although the array grows under it:
// 1 + 8 = 9 children.
TEST_F(NodeTest, ChildrenAddedWhileEnteringEnterToo) {
    CCNode* parent = CCNode::create();
    SpawningNode* spawner = new SpawningNode();
    spawner->autorelease();
    parent->addChild(spawner);
    parent->onEnter();
    ASSERT_EQ(parent->getChildrenCount(), 9u);
    for (CCObject* child : *parent->getChildren()) EXPECT_TRUE(static_cast<CCNode*>(child)->isRunning());
    parent->onExit();
    for (CCObject* child : *parent->getChildren()) EXPECT_FALSE(static_cast<CCNode*>(child)->isRunning());
}

}  // namespace

namespace {

// A component that logs what the node does with it.
class LogComponent : public CCComponent {
public:
    // The name is the key by which a node finds and removes the component. Unlike LogNode, the log
    // here is used without a null check, so it must be given.
    LogComponent(const char* name, std::vector<std::string>* log) : m_log(log) { setName(name); }
    void onEnter() override { m_log->push_back(std::string(getName()) + ":enter"); }
    void onExit() override { m_log->push_back(std::string(getName()) + ":exit"); }
    void update(float dt) override {
        m_log->push_back(std::string(getName()) + ":update");
        m_time += dt;
    }
    std::vector<std::string>* m_log;
    float m_time = 0;
};

TEST_F(NodeTest, ComponentsUpdateWithTheirNode) {
    CCNode* node = CCNode::create();
    EXPECT_EQ(node->getComponent("a"), nullptr);
    node->update(0.1f);  // nothing to step

    LogComponent* a = new LogComponent("a", &log);
    a->autorelease();
    EXPECT_TRUE(node->addComponent(a));
    LogComponent* twin = new LogComponent("a", &log);
    twin->autorelease();
    // A refused component gets no calls, so the log at the end holds lines from the first one
    // only.
    EXPECT_FALSE(node->addComponent(twin)) << "names are unique";
    EXPECT_EQ(node->getComponent("a"), a);
    EXPECT_EQ(a->getOwner(), node);

    // The first component schedules the node's update, paused until the node enters.
    frame(0.1f);
    EXPECT_EQ(a->m_time, 0.f);
    node->onEnter();
    frame(0.1f);
    EXPECT_FLOAT_EQ(a->m_time, 0.1f);

    // Removal itself sends the exit and clears the owner: the log is compared before the node
    // exits.
    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_FALSE(node->removeComponent("a"));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:update", "a:exit"}));
    node->onExit();
    // Exiting leaves the node's update paused in the shared scheduler; cleanup takes it out.
    node->cleanup();
}

}  // namespace
