/*
 * Steps a CCActionManager frame by frame and checks which actions run, in what order, and who
 * still holds an action or node afterwards. Many cases change the manager from inside a running
 * step, through a probe's onStep hook or a callback in a sequence, so the change lands in the
 * middle of the update pass. The shared log gives the order of steps, while retain counts and
 * destroyed flags show ownership. Teardown releases the manager and expects the fixture's nodes to
 * be back at one retain, so a leaked hold fails the test that caused it.
 */
#include <algorithm>

#include "ActionTestSupport.h"
#include "engine/actions/CCActionInstant.h"

using namespace engine;
using namespace engine_test;

namespace {

// Receives the callback of a CCCallFunc. The hook can be set after the action is built, so it may
// refer to the manager and to other actions of the test.
class Caller : public CCObject {
public:
    void call() {
        ++calls;
        if (hook) hook();
    }
    int calls = 0;
    std::function<void()> hook;
};

}  // namespace

TEST_F(ActionTest, ActionRemovingItselfDoesNotSkipTheOthers) {
    CCNode* n = node();
    ProbeAction* a = probe("a");
    ProbeAction* b = probe("b");
    ProbeAction* c = probe("c");
    bool aDestroyed = false;
    a->destroyed = &aDestroyed;
    // Runs while the manager is still inside a's step, so the manager has to keep a alive until
    // that step returns.
    a->onStep = [&] {
        manager->removeAction(a);
        EXPECT_FALSE(aDestroyed) << "destroyed inside its own step";
    };
    for (ProbeAction* p : {a, b, c}) manager->addAction(p, n, false);
    // Drops the pool's hold and leaves the manager as the owner. Otherwise the pool would keep a
    // alive past the update and aDestroyed could not become true.
    drain();
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(aDestroyed);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 2u);
    manager->removeAllActionsFromTarget(n);
}

TEST_F(ActionTest, ActionRemovingAnEarlierOneDoesNotSkipTheNext) {
    CCNode* n = node();
    ProbeAction* a = probe("a");
    ProbeAction* b = probe("b");
    ProbeAction* c = probe("c");
    // While b is being stepped, the removal shifts b from index 0+1 to 0 and c from 2 to 1. If the
    // loop index simply advanced to 2, c would miss its turn.
    b->onStep = [&] { manager->removeAction(a); };
    for (ProbeAction* p : {a, b, c}) manager->addAction(p, n, false);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    log.clear();
    // With the hook gone b changes nothing, so the second frame shows who is left in the list.
    b->onStep = nullptr;
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(a->stops, 0) << "a removed action is not stopped";
    manager->removeAllActionsFromTarget(n);
}

TEST_F(ActionTest, CallFuncRemovingEveryActionOfItsOwnTarget) {
    CCNode* n = node();
    Caller* caller = new Caller();
    bool sequenceDestroyed = false;
    ProbeAction* marker = probe("marker", 0.5f);
    marker->destroyed = &sequenceDestroyed;  // lives as long as the sequence holds it
    CCSequence* sequence =
        CCSequence::create(marker, CCCallFunc::create(caller, callfunc_selector(Caller::call)), nullptr);
    ProbeAction* other = probe("other");
    // Called two levels down: the manager steps the sequence, the sequence fires the callback, and
    // the callback empties the list the manager is walking.
    caller->hook = [&] {
        manager->removeAllActionsFromTarget(n);
        EXPECT_FALSE(sequenceDestroyed) << "the running sequence must survive its own step";
        // One retain comes from creating the node and one from the manager's record of it.
        EXPECT_EQ(n->retainCount(), 2u) << "the record is deleted only after the turn";
    };
    manager->addAction(sequence, n, false);
    manager->addAction(other, n, false);
    drain();
    // The first frame ignores its time, the second reaches 0.5 and fires the callback, and the
    // third shows that nothing is left to run.
    frames(3, 0.5f);
    EXPECT_EQ(caller->calls, 1);
    EXPECT_TRUE(sequenceDestroyed);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
    EXPECT_EQ(n->retainCount(), 1u);
    // The other action was removed before its turn in that frame.
    EXPECT_EQ(std::count(log.begin(), log.end(), "other"), 1);
    // The caller came from new and was not autoreleased, so the test gives up its own hold here.
    caller->release();
}

TEST_F(ActionTest, FinishedActionsAreStoppedOnceAndReleased) {
    CCNode* n = node();
    ProbeAction* shortOne = probe("short", 0.25f);
    ProbeAction* removed = probe("removed");
    // The test's own retains keep both actions readable after the manager has let them go.
    shortOne->retain();
    removed->retain();
    manager->addAction(shortOne, n, false);
    manager->addAction(removed, n, false);
    EXPECT_EQ(shortOne->starts, 1);
    drain();
    // After the first tick, the second frame reaches the 0.25 s duration and stops the action. The
    // third would raise the count again if stop were repeated.
    frames(3, 0.25f);
    EXPECT_EQ(shortOne->stops, 1);
    EXPECT_EQ(shortOne->retainCount(), 1u);
    // Stopping clears the target but keeps the original one, so a finished action still tells
    // which node it ran on.
    EXPECT_EQ(shortOne->getTarget(), nullptr);
    EXPECT_EQ(shortOne->getOriginalTarget(), n);
    manager->removeAction(removed);
    EXPECT_EQ(removed->stops, 0);
    EXPECT_EQ(removed->retainCount(), 1u);
    // The target is let go with its last action.
    EXPECT_EQ(n->retainCount(), 1u);
    shortOne->release();
    removed->release();
    // Both removals must accept null and do nothing.
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
}

TEST_F(ActionTest, TagsFindAndRemoveTheFirstMatch) {
    CCNode* n = node();
    ProbeAction* first = probe("first");
    ProbeAction* second = probe("second");
    first->setTag(7);
    second->setTag(7);
    manager->addAction(first, n, false);
    manager->addAction(second, n, false);
    EXPECT_EQ(manager->getActionByTag(7, n), first);
    EXPECT_EQ(manager->getActionByTag(8, n), nullptr);
    // A node without a record has no actions to search, so the lookup gives null.
    EXPECT_EQ(manager->getActionByTag(7, node()), nullptr);
    // One call removes one match, the action added first; the second holder of tag 7 stays.
    manager->removeActionByTag(7, n);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 1u);
    EXPECT_EQ(manager->getActionByTag(7, n), second);
    manager->removeActionByTag(8, n);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 1u);
    manager->removeActionByTag(7, n);
    // Removing the last action by tag also drops the manager's hold on the node.
    EXPECT_EQ(n->retainCount(), 1u);
}

TEST_F(ActionTest, PausedTargetsKeepTheirTime) {
    CCNode* n = node();
    ProbeAction* p = probe("p", 1);
    manager->addAction(p, n, false);
    // A target that already runs actions keeps its state whatever a new action asks.
    manager->addAction(probe("q"), n, true);
    EXPECT_FALSE(manager->isTargetPaused(n));
    frames(3, 0.25f);  // first tick, 0.25, 0.5
    EXPECT_FLOAT_EQ(p->lastT, 0.5f);
    manager->pauseTarget(n);
    log.clear();
    // Were the pause ignored, these frames would add 1.25 s and carry the 1 s probe past its end.
    frames(5, 0.25f);
    EXPECT_TRUE(log.empty());
    manager->resumeTarget(n);
    // The probe resumes at 0.5 and adds this frame's 0.25. Time spent paused is not made up.
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(p->lastT, 0.75f);

    // A new target added paused stays paused.
    CCNode* m = node();
    ProbeAction* r = probe("r");
    manager->addAction(r, m, true);
    EXPECT_EQ(r->starts, 1) << "started even when paused";
    log.clear();
    frames(2, 0.25f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r"), 0);
    manager->pauseTarget(node());  // no record: nothing happens
    manager->removeAllActions();
}

TEST_F(ActionTest, ActionsAddedDuringThePass) {
    CCNode* early = node();
    CCNode* current = node();
    CCNode* later = node();
    ProbeAction* onEarly = probe("early");
    ProbeAction* driver = probe("driver");
    ProbeAction* onLater = probe("later");
    manager->addAction(onEarly, early, false);
    manager->addAction(driver, current, false);
    manager->addAction(onLater, later, false);
    bool added = false;
    driver->onStep = [&] {
        // The driver is stepped again in the second update, so the flag keeps the additions to a
        // single round.
        if (added) return;
        added = true;
        ProbeAction* same = probe("same");
        // Joins the list being walked, behind the driver, and is reached in the same turn.
        manager->addAction(same, current, false);
        EXPECT_EQ(same->starts, 1);
        // The turn of this target is already over, so early2 is first stepped in the next frame.
        manager->addAction(probe("early2"), early, false);
        manager->addAction(probe("later2"), later, false);
        // A new target goes behind the existing ones and still gets its turn in the running pass.
        manager->addAction(probe("fresh"), node(), false);
    };
    manager->update(0);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "driver", "same", "later", "later2", "fresh"}));
    log.clear();
    manager->update(0);
    EXPECT_EQ(log,
              (std::vector<std::string>{"early", "early2", "driver", "same", "later", "later2", "fresh"}));
    manager->removeAllActions();
}

TEST_F(ActionTest, RemovingAllThenAddingDuringTheTurnKeepsTheRecord) {
    CCNode* n = node();
    ProbeAction* p = probe("p");
    ProbeAction* replacement = probe("replacement");
    bool replaced = false;
    p->onStep = [&] {
        // Guards against a second replacement should p be stepped again.
        if (replaced) return;
        replaced = true;
        manager->removeAllActionsFromTarget(n);
        manager->addAction(replacement, n, false);
    };
    manager->addAction(p, n, false);
    manager->update(0);
    // The loop index is not moved back by a remove-all, so the newcomer waits a frame.
    EXPECT_EQ(log, (std::vector<std::string>{"p"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 1u);
    // The node's own retain plus one from the record: emptying and refilling the list neither lost
    // the hold nor doubled it.
    EXPECT_EQ(n->retainCount(), 2u);
    manager->update(0);
    EXPECT_EQ(log.back(), "replacement");
    // Destroying the manager lets every target go.
}

TEST_F(ActionTest, InstantActionRunsOnceAndLeavesInItsFirstFrame) {
    CCNode* n = node();
    n->setVisible(false);
    manager->addAction(CCShow::create(), n, false);
    EXPECT_FALSE(n->isVisible());
    // Adding the action did not show the node yet; the first update does, even with a time step of
    // 0.
    manager->update(0);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
    EXPECT_EQ(n->retainCount(), 1u);
}

// A target whose last action ended comes back, and others take its place, over and over: each
// starts clean (its own paused state, none of an earlier target's actions) and is let go again.
TEST_F(ActionTest, TargetsComingAndGoingStartWithACleanRecord) {
    std::vector<CCNode*> targets;
    for (int i = 0; i < 40; ++i) targets.push_back(node());
    for (int round = 0; round < 3; ++round) {
        // All at once, more than are ever kept for reuse, every other one paused.
        for (size_t i = 0; i < targets.size(); ++i)
            manager->addAction(probe("a", 0.25f), targets[i], i % 2 == 1);
        for (size_t i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(manager->isTargetPaused(targets[i]), i % 2 == 1);
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(targets[i]), 1u);
        }
        // The running ones finish and leave; the paused ones are removed by hand.
        frames(3, 0.25f);
        for (size_t i = 0; i < targets.size(); i += 2)
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(targets[i]), 0u) << i;
        // Paused actions are not stepped and so cannot finish, which is why they must be taken out
        // explicitly.
        for (size_t i = 1; i < targets.size(); i += 2) manager->removeAllActionsFromTarget(targets[i]);
        for (CCNode* target : targets) {
            EXPECT_EQ(target->retainCount(), 1u);
            // Holds for the odd targets too: the paused state goes away with the record.
            EXPECT_FALSE(manager->isTargetPaused(target));
        }
    }
    // A returning target that was paused before runs now when added unpaused.
    ProbeAction* again = probe("again", 1);
    manager->addAction(again, targets[1], false);
    // This target was added paused in each round. A leftover flag would leave lastT at -1; instead
    // the first frame gives 0 and the second 0.25.
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(again->lastT, 0.25f);
    manager->removeAllActions();
}
