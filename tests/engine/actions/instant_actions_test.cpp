/*
 * Runs actions that finish in a single step: show, hide, place and callbacks. Most go through the
 * manager, and one is stepped by hand. The callback test follows retain counts to find out how
 * long an action keeps its receiver alive.
 */
#include "ActionTestSupport.h"
#include "engine/actions/CCActionInstant.h"

using namespace engine;
using namespace engine_test;

namespace {

// Counts the calls it receives and reports its own destruction, which shows when the last holder
// let go.
class Target : public CCObject {
public:
    ~Target() override {
        if (destroyed) *destroyed = true;
    }
    void call() { ++calls; }
    int calls = 0;
    bool* destroyed = nullptr;
};

}  // namespace

TEST_F(ActionTest, ShowHidePlaceAndTheirReverses) {
    CCNode* n = node();
    run(CCHide::create(), n);
    EXPECT_FALSE(n->isVisible());
    run(CCHide::create()->reverse(), n);
    EXPECT_TRUE(n->isVisible());
    run(CCShow::create()->reverse(), n);
    EXPECT_FALSE(n->isVisible());
    run(CCShow::create(), n);
    EXPECT_TRUE(n->isVisible());

    CCPlace* place = CCPlace::create(CCPoint(3, 4));
    run(place, n);
    EXPECT_EQ(n->getPosition().x, 3);
    // Moving the node away first proves that the reverse does something: it is a separate action
    // that places the node at the same point.
    n->setPosition(CCPoint(0, 0));
    CCFiniteTimeAction* again = place->reverse();
    EXPECT_NE(again, place);
    run(again, n);
    EXPECT_EQ(n->getPosition().y, 4);

    // An instant's step does the whole work whatever the time step.
    CCActionInstant* hide = CCHide::create();
    hide->startWithTarget(n);
    hide->step(0);
    EXPECT_FALSE(n->isVisible());
    EXPECT_TRUE(hide->isDone());
    EXPECT_EQ(hide->getDuration(), 0);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
}

TEST_F(ActionTest, CallFuncHoldsItsTargetForItsWholeLife) {
    bool destroyed = false;
    Target* target = new Target();
    target->destroyed = &destroyed;

    CCCallFunc* call = CCCallFunc::create(target, callfunc_selector(Target::call));
    call->retain();
    EXPECT_EQ(target->retainCount(), 2u);
    target->release();  // only the action holds it now

    CCCallFunc* copy = static_cast<CCCallFunc*>(call->copy());
    // The test's hold is gone, so these two belong to the original and to its copy.
    EXPECT_EQ(target->retainCount(), 2u);
    copy->execute();
    EXPECT_EQ(target->calls, 1);
    copy->release();

    CCNode* n = node();
    run(call, n);
    EXPECT_EQ(target->calls, 2);
    // Empties the pool's hold on the action. The manager dropped its own when the action finished,
    // so the test's retain is the last one, and releasing it frees the receiver too.
    drain();
    EXPECT_FALSE(destroyed);
    call->release();
    EXPECT_TRUE(destroyed);

    // No target, no call, no crash.
    CCCallFunc* none = CCCallFunc::create(nullptr, callfunc_selector(Target::call));
    ASSERT_NE(none, nullptr);
    run(none, n);
    EXPECT_EQ(none->getTargetCallback(), nullptr);
}
