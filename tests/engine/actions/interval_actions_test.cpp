/*
 * Checks the actions that take time, and the sequences, spawns and repeats built from them. A
 * table runs each kind on a node and reads it at the start, the middle and the end, while the
 * tests after it deal with timing limits, missing actions, reverses and copies. Nearly all runs go
 * through the manager, whose first step of an action ignores its time, so run() leaves an action
 * at progress 0 and the following frames() calls do the counting. Constructed actions are held by
 * the autorelease pool, and a test retains or drains where ownership matters.
 */
#include <cfloat>

#include "ActionTestSupport.h"
#include "engine/actions/CCActionInstant.h"
#include "support/caller_errors.h"

using namespace engine;
using namespace engine_test;

namespace {

using Reading = std::vector<float>;

// One row of the table. The readings are compared exactly, so the numbers must be ones that float
// arithmetic reaches without rounding, such as halves.
struct KindCase {
    // Used as the test name suffix, so it must be unique and free of spaces and punctuation.
    const char* name;
    std::function<CCFiniteTimeAction*()> make;  // every action lasts 2 s
    // May be null when the node's initial state will do.
    std::function<void(CCNodeRGBA*)> prepare;
    std::function<Reading(CCNodeRGBA*)> read;
    Reading atStart, atHalf, atEnd;
};

Reading position(CCNodeRGBA* n) { return {n->getPosition().x, n->getPosition().y}; }
Reading rotation(CCNodeRGBA* n) { return {n->getRotationX(), n->getRotationY()}; }
Reading scale(CCNodeRGBA* n) { return {n->getScaleX(), n->getScaleY()}; }
// The cast is needed because a braced list does not accept the narrowing from a byte variable to
// float.
Reading opacity(CCNodeRGBA* n) { return {static_cast<float>(n->getOpacity())}; }
void at10(CCNodeRGBA* n) { n->setPosition(CCPoint(10, 10)); }

class NodeKinds : public ActionTest, public ::testing::WithParamInterface<KindCase> {};

}  // namespace

TEST_P(NodeKinds, StartMidpointAndEnd) {
    const KindCase& c = GetParam();
    CCNodeRGBA* n = node<CCNodeRGBA>();
    // Has to come before the action starts, since actions such as a move-to take their starting
    // value from the node at that moment.
    if (c.prepare) c.prepare(n);
    run(c.make(), n);
    EXPECT_EQ(c.read(n), c.atStart);
    frames(1, 1.0f);
    EXPECT_EQ(c.read(n), c.atHalf);
    frames(1, 1.0f);
    EXPECT_EQ(c.read(n), c.atEnd);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u) << "finished at the end";
    // One more frame after the end: a finished action must not move the node any further.
    frames(1, 1.0f);
    EXPECT_EQ(c.read(n), c.atEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, NodeKinds,
    ::testing::Values(
        KindCase{"MoveBy",
                 [] { return CCMoveBy::create(2, CCPoint(100, -50)); },
                 at10,
                 position,
                 {10, 10},
                 {60, -15},
                 {110, -40}},
        KindCase{"MoveTo",
                 [] { return CCMoveTo::create(2, CCPoint(50, 30)); },
                 at10,
                 position,
                 {10, 10},
                 {30, 20},
                 {50, 30}},
        KindCase{"RotateBy",
                 [] { return CCRotateBy::create(2, 90); },
                 [](CCNodeRGBA* n) { n->setRotation(30); },
                 rotation,
                 {30, 30},
                 {75, 75},
                 {120, 120}},
        KindCase{"RotateByXY",
                 [] { return CCRotateBy::create(2, 90, -90); },
                 nullptr,
                 rotation,
                 {0, 0},
                 {45, -45},
                 {90, -90}},
        KindCase{"ScaleTo", [] { return CCScaleTo::create(2, 3); }, nullptr, scale, {1, 1}, {2, 2}, {3, 3}},
        KindCase{"ScaleToXY",
                 [] { return CCScaleTo::create(2, 2, 0); },
                 nullptr,
                 scale,
                 {1, 1},
                 {1.5f, 0.5f},
                 {2, 0}},
        // 255 * 0.5 = 127.5 is truncated.
        KindCase{"FadeIn", [] { return CCFadeIn::create(2); }, nullptr, opacity, {0}, {127}, {255}},
        KindCase{"FadeOut", [] { return CCFadeOut::create(2); }, nullptr, opacity, {255}, {127}, {0}},
        KindCase{"FadeTo",
                 [] { return CCFadeTo::create(2, 100); },
                 [](CCNodeRGBA* n) { n->setOpacity(201); },
                 opacity,
                 {201},
                 {150},
                 {100}},
        KindCase{
            "DelayTime", [] { return CCDelayTime::create(2); }, at10, position, {10, 10}, {10, 10}, {10, 10}},
        KindCase{"SequenceOfMoves",
                 [] {
                     // At the midpoint the first move is complete and the second has just begun,
                     // hence {10, 0}.
                     return CCSequence::create(CCMoveBy::create(1, CCPoint(10, 0)),
                                               CCMoveBy::create(1, CCPoint(0, 10)), nullptr);
                 },
                 nullptr,
                 position,
                 {0, 0},
                 {10, 0},
                 {10, 10}},
        KindCase{"SpawnOfMoveAndFade",
                 [] {
                     // Both parts run side by side for the full 2 s. Half way the move is at 10
                     // and the opacity at 127, truncated from 127.5.
                     return CCSpawn::create(CCMoveBy::create(2, CCPoint(20, 0)), CCFadeOut::create(2),
                                            nullptr);
                 },
                 nullptr,
                 [](CCNodeRGBA* n) {
                     return Reading{n->getPosition().x, (float)n->getOpacity()};
                 },
                 {0, 255},
                 {10, 127},
                 {20, 0}},
        KindCase{"ReverseOfMoveBy",
                 [] { return CCMoveBy::create(2, CCPoint(4, 8))->reverse(); },
                 nullptr,
                 position,
                 {0, 0},
                 {-2, -4},
                 {-4, -8}},
        KindCase{"ReverseOfRotateBy",
                 [] { return CCRotateBy::create(2, 10, 20)->reverse(); },
                 nullptr,
                 rotation,
                 {0, 0},
                 {-5, -10},
                 {-10, -20}},
        KindCase{"ReverseOfFadeIn",
                 [] { return CCFadeIn::create(2)->reverse(); },
                 nullptr,
                 opacity,
                 {255},
                 {127},
                 {0}},
        KindCase{"ReverseOfSequence",
                 [] {
                     // Reversing turns the order around as well as each part: the rotation to -90
                     // fills the first second and the move to -10 the next.
                     return CCSequence::create(CCMoveBy::create(1, CCPoint(10, 0)), CCRotateBy::create(1, 90),
                                               nullptr)
                         ->reverse();
                 },
                 nullptr,
                 [](CCNodeRGBA* n) {
                     return Reading{n->getPosition().x, n->getRotation()};
                 },
                 {0, 0},
                 {0, -90},
                 {-10, -90}},
        KindCase{"CopyOfMoveTo",
                 [] {
                     auto* copy =
                         static_cast<CCFiniteTimeAction*>(CCMoveTo::create(2, CCPoint(50, 30))->copy());
                     // copy() returns an action the caller owns. Autoreleasing it makes this row
                     // hand over its action the way a create() call does.
                     copy->autorelease();
                     return copy;
                 },
                 at10,
                 position,
                 {10, 10},
                 {30, 20},
                 {50, 30}},
        KindCase{"CopyOfSpawn",
                 [] {
                     // The fade lasts 1 s inside a 2 s spawn, so it is complete at the midpoint
                     // and its 0 must hold until the scale is done.
                     auto* copy = static_cast<CCFiniteTimeAction*>(
                         CCSpawn::create(CCScaleTo::create(2, 3), CCFadeTo::create(1, 0), nullptr)->copy());
                     copy->autorelease();
                     return copy;
                 },
                 nullptr,
                 [](CCNodeRGBA* n) {
                     return Reading{n->getScale(), (float)n->getOpacity()};
                 },
                 {1, 255},
                 {2, 0},
                 {3, 0}}),
    [](const ::testing::TestParamInfo<KindCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(ActionTest, IntervalTimeRule) {
    CCDelayTime* zero = CCDelayTime::create(0);
    // A duration of 0 is raised to FLT_EPSILON, so progress, which is elapsed time over duration,
    // has no division by zero.
    EXPECT_EQ(zero->getDuration(), FLT_EPSILON);
    CCNode* n = node();
    ProbeAction* p = probe("p", 2);
    manager->addAction(p, n, false);
    manager->update(5);  // the first step ignores its dt
    EXPECT_EQ(p->lastT, 0);
    // 0.5 s of a 2 s action is a progress of 0.25. The 5 s passed to the first step left no trace.
    manager->update(0.5f);
    EXPECT_EQ(p->lastT, 0.25f);

    // A zero-length delay ends on its first positive step after the first tick.
    zero->retain();
    manager->addAction(zero, n, false);
    manager->update(0);
    EXPECT_FALSE(zero->isDone());
    manager->update(0);
    EXPECT_FALSE(zero->isDone());
    // The two frames before this one left the elapsed time at 0, below the duration. A step of
    // 0.001 s is far above FLT_EPSILON, about 0.00000012, and ends the delay.
    manager->update(0.001f);
    EXPECT_TRUE(zero->isDone());
    EXPECT_EQ(zero->getTarget(), nullptr);
    zero->release();
    manager->removeAllActions();
}

namespace {
// Receives the callbacks and counts them, so a call made twice or not at all shows up in hits.
class Counter : public CCObject {
public:
    void hit() { ++hits; }
    int hits = 0;
};
}  // namespace

TEST_F(ActionTest, DelayThenCallRunsTheCallOnceEvenPastTheEnd) {
    CCNode* n = node();
    Counter* counter = new Counter();
    run(CCSequence::create(CCDelayTime::create(0.5f),
                           CCCallFunc::create(counter, callfunc_selector(Counter::hit)), nullptr),
        n);
    frames(1, 0.25f);
    EXPECT_EQ(counter->hits, 0);
    // The elapsed time now equals the 0.5 s delay. The callback has no length of its own, so it
    // has to fire in this last frame of the sequence.
    frames(1, 0.25f);
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);

    run(CCSequence::create(CCDelayTime::create(0.5f),
                           CCCallFunc::create(counter, callfunc_selector(Counter::hit)), nullptr),
        n);
    // A single frame far longer than the sequence must neither skip the callback nor repeat it, so
    // hits goes from 1 to 2.
    frames(1, 10.0f);
    EXPECT_EQ(counter->hits, 2);

    // Inside a longer sequence the instant in the middle still runs exactly once.
    run(CCSequence::create(CCDelayTime::create(0.5f),
                           CCCallFunc::create(counter, callfunc_selector(Counter::hit)),
                           CCDelayTime::create(1), nullptr),
        n);
    // Eight frames of 0.25 s make 2 s, more than the 1.5 s of the sequence, so the callback sits
    // in the middle with frames after it that could repeat it.
    frames(8, 0.25f);
    EXPECT_EQ(counter->hits, 3);
    // The pool still holds the three sequences, and through them the counter. After draining, the
    // test's own retain is left.
    drain();
    EXPECT_EQ(counter->retainCount(), 1u);
    counter->release();
}

TEST_F(ActionTest, SequenceJumpingPastItsFirstActionCompletesIt) {
    CCNode* n = node();
    CCMoveTo* first = CCMoveTo::create(1, CCPoint(100, 0));
    CCMoveTo* second = CCMoveTo::create(1, CCPoint(100, 50));
    ProbeAction* spy = probe("spy", 1);
    run(CCSpawn::create(CCSequence::create(first, second, nullptr), spy, nullptr), n);
    // The spawn is 2 s long, so this frame passes both moves at once. The first move has to be
    // started, completed and stopped on the way, although no frame fell inside it.
    frames(1, 3.0f);
    EXPECT_EQ(n->getPosition().x, 100);
    EXPECT_EQ(n->getPosition().y, 50);
    EXPECT_EQ(first->getTarget(), nullptr) << "the first move was stopped";
    EXPECT_EQ(second->getTarget(), nullptr);

    // A zero-length first action is started, completed and stopped on the first update.
    CCPlace* place = CCPlace::create(CCPoint(7, 7));
    ProbeAction* after = probe("after", 1);
    // With a first part of no length the split lies at progress 0, so update(0) already belongs to
    // the second part and the place gets no frame of its own.
    CCSequence* seq = CCSequence::createWithTwoActions(place, after);
    seq->startWithTarget(n);
    seq->update(0);
    EXPECT_EQ(n->getPosition().x, 7);
    EXPECT_EQ(place->getTarget(), nullptr);
    // A cleared target alone would also fit an action that was not started. The kept original
    // target shows that it was started and then stopped.
    EXPECT_EQ(place->getOriginalTarget(), n);
    EXPECT_EQ(after->starts, 1);
    EXPECT_EQ(after->lastT, 0);
    // Stopping the sequence must stop the part that is running at that moment.
    seq->stop();
    EXPECT_EQ(after->stops, 1);
}

TEST_F(ActionTest, SequenceAndSpawnConstruction) {
    CCMoveBy* move = CCMoveBy::create(1.5f, CCPoint(1, 1));
    // Wrapping a single action in a sequence does not change its duration.
    CCSequence* single = CCSequence::create(move, nullptr);
    EXPECT_EQ(single->getDuration(), 1.5f);
    // A list that ends at once holds no action, so there is nothing to build and the result is
    // null.
    EXPECT_EQ(CCSequence::create(nullptr), nullptr);
    EXPECT_EQ(CCSpawn::create(nullptr), nullptr);
    EXPECT_EQ(
        CCSequence::create(CCDelayTime::create(1), CCDelayTime::create(2), CCDelayTime::create(3), nullptr)
            ->getDuration(),
        6.0f);
    // A spawn lasts as long as its longest part, here 3 s, wherever that part stands in the list.
    EXPECT_EQ(CCSpawn::create(CCDelayTime::create(1), CCDelayTime::create(3), CCDelayTime::create(2), nullptr)
                  ->getDuration(),
              3.0f);
    // The two durations add up to 0, which the interval rule raises to FLT_EPSILON.
    EXPECT_EQ(CCSequence::createWithTwoActions(ExtraAction::create(), ExtraAction::create())->getDuration(),
              FLT_EPSILON);

    // A 1 s move in a 3 s spawn completes at a third and holds its end.
    CCNodeRGBA* n = node<CCNodeRGBA>();
    CCSpawn* spawn = CCSpawn::create(CCMoveBy::create(1, CCPoint(30, 0)), CCFadeOut::create(3), nullptr);
    EXPECT_EQ(spawn->getDuration(), 3.0f);
    run(spawn, n);
    // One second completes the move but is a third of the fade: 255 * (1 - 1/3) = 170, with a
    // tolerance of 1 for truncation.
    frames(1, 1.0f);
    EXPECT_FLOAT_EQ(n->getPosition().x, 30);
    EXPECT_NEAR(n->getOpacity(), 170, 1);
    frames(1, 1.0f);
    EXPECT_FLOAT_EQ(n->getPosition().x, 30);

    // Scale-to and fade-to name an end value and not a change, and they offer no reverse: the
    // result is null, which callers must check for.
    EXPECT_EQ(CCScaleTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(CCFadeTo::create(1, 2)->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<CCDelayTime*>(CCDelayTime::create(2)->reverse()), nullptr);
    EXPECT_EQ(CCDelayTime::create(2)->reverse()->getDuration(), 2.0f);
    EXPECT_NE(dynamic_cast<ExtraAction*>(ExtraAction::create()->reverse()), nullptr);
    manager->removeAllActions();
}

// A pair or repeat whose init refuses a missing action comes back null, never half made:
// a sequence holding an action that cannot be reversed has no reverse.
TEST_F(ActionTest, ActionsWhoseInitFailsAreNull) {
    // The results start out non-null, so a null found at the end must come from the refused call
    // and not from the initial value.
    CCAction* sequence = CCDelayTime::create(1);
    CCAction* spawn = sequence;
    CCAction* reversed = sequence;
    CCAction* forever = sequence;
    EXPECT_CALLER_ERROR_REFUSED(sequence = CCSequence::createWithTwoActions(CCDelayTime::create(1), nullptr),
                                "second action must be non-null");
    EXPECT_CALLER_ERROR_REFUSED(spawn = CCSpawn::createWithTwoActions(nullptr, CCDelayTime::create(1)),
                                "first action must be non-null");
    CCSequence* scaleThenWait = CCSequence::create(CCScaleTo::create(1, 2), CCDelayTime::create(1), nullptr);
    // The reversed pair would hold the reversed delay first and the reversed scale second. A
    // scale-to has no reverse, so it is the second action that is missing.
    EXPECT_CALLER_ERROR_REFUSED(reversed = scaleThenWait->reverse(), "second action must be non-null");
    EXPECT_CALLER_ERROR_REFUSED(forever = CCRepeatForever::create(nullptr), "inner action must be non-null");
#ifdef NDEBUG
    // The null results are compared in builds that define NDEBUG. The casts to void below keep the
    // variables from being reported as unused in the others.
    EXPECT_EQ(sequence, nullptr);
    EXPECT_EQ(spawn, nullptr);
    EXPECT_EQ(reversed, nullptr);
    EXPECT_EQ(forever, nullptr);
#endif
    (void)sequence;
    (void)spawn;
    (void)reversed;
    (void)forever;
}

TEST_F(ActionTest, RepeatForeverCarriesTheOvershoot) {
    CCNode* n = node();
    CCRepeatForever* forever = CCRepeatForever::create(CCRotateBy::create(1, 360));
    // An endless action reports a duration of 0, so code that adds up durations must not take this
    // for its real length.
    EXPECT_EQ(forever->getDuration(), 0);
    run(forever, n);
    // One full turn takes 1 s, and the remaining 0.25 s goes into the next one: 360 + 90.
    frames(1, 1.25f);
    EXPECT_FLOAT_EQ(n->getRotation(), 360 + 90);
    // The second turn stands at 0.25 + 0.5 = 0.75 s, which is 270 degrees. Dropping the earlier
    // overshoot would give 180.
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(n->getRotation(), 360 + 270);
    frames(40, 0.5f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 1u) << "never finishes";
    EXPECT_FALSE(forever->isDone());
    // A repeat does not end by itself, so it has to be removed.
    manager->removeAction(forever);

    CCRepeatForever* reversed =
        static_cast<CCRepeatForever*>(CCRepeatForever::create(CCMoveBy::create(1, CCPoint(5, 0)))->reverse());
    n->setPosition(CCPoint(0, 0));
    run(reversed, n);
    // The reversed repeat moves by -5 each second. After 1.5 s that is one full pass and half of
    // the next, so -7.5.
    frames(3, 0.5f);
    EXPECT_FLOAT_EQ(n->getPosition().x, -7.5f);
    manager->removeAllActions();
}

TEST_F(ActionTest, MovesByOthersAddUp) {
    CCNode* n = node();
    manager->addAction(CCMoveBy::create(1, CCPoint(10, 0)), n, false);
    manager->addAction(CCMoveBy::create(1, CCPoint(0, 20)), n, false);
    // Uses up the first tick of both moves, which ignores its time.
    frames(1, 0);
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(n->getPosition().x, 5);
    EXPECT_FLOAT_EQ(n->getPosition().y, 10);
    // Each move adds its own change to wherever the node is and does not write an absolute
    // position. The shift of 100 therefore survives: 5 + 100 + 5 = 110.
    n->setPosition(CCPoint(n->getPosition().x + 100, n->getPosition().y));  // someone else moves it
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(n->getPosition().x, 110);
    EXPECT_FLOAT_EQ(n->getPosition().y, 20);

    // A move-to taken again starts from where the node now is; its reverse uses that delta.
    CCMoveTo* to = CCMoveTo::create(1, CCPoint(0, 0));
    // Before a run the distance is unknown, so the duration is what can be checked here.
    EXPECT_EQ(static_cast<CCMoveBy*>(to->reverse())->getDuration(), 1.0f);
    run(to, n);
    frames(1, 1);
    EXPECT_FLOAT_EQ(n->getPosition().x, 0);
    // The run went from (110, 20) to (0, 0), a change of (-110, -20). The reverse moves by (110,
    // 20) and brings the node back.
    CCFiniteTimeAction* back = to->reverse();
    run(back, n);
    frames(1, 1);
    EXPECT_FLOAT_EQ(n->getPosition().x, 110);
    EXPECT_FLOAT_EQ(n->getPosition().y, 20);
}

TEST_F(ActionTest, FadesOnNodesWithoutColourDoNothing) {
    CCNode* plain = node();
    run(CCSequence::create(CCFadeTo::create(1, 10), CCFadeIn::create(1), CCFadeOut::create(1), nullptr),
        plain);
    // A plain node has no opacity, so the fades change nothing, yet they must still take their
    // time. Four seconds cover the 3 s sequence and let it finish.
    frames(4, 1);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(plain), 0u);
}

TEST_F(ActionTest, CopiesAreFreshAndKeepTheTag) {
    CCNode* n = node();
    CCMoveBy* move = CCMoveBy::create(2, CCPoint(10, 0));
    move->setTag(42);
    run(move, n);
    // Stops half way, so the original has elapsed time and a target that must not carry over into
    // the copy.
    frames(1, 1);
    CCMoveBy* copy = static_cast<CCMoveBy*>(move->copy());
    EXPECT_EQ(copy->getTag(), 42);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_EQ(copy->getTarget(), nullptr);
    // The caller holds the only retain: the copy is neither autoreleased nor known to the manager.
    EXPECT_EQ(copy->retainCount(), 1u);
    copy->release();

    CCSequence* seq = CCSequence::create(CCDelayTime::create(1), CCMoveBy::create(1, CCPoint(1, 0)), nullptr);
    seq->setTag(3);
    CCSequence* seqCopy = static_cast<CCSequence*>(seq->copy());
    EXPECT_EQ(seqCopy->getTag(), 3);
    EXPECT_EQ(seqCopy->getDuration(), 2.0f);
    seqCopy->release();

    CCRepeatForever* forever = CCRepeatForever::create(CCRotateBy::create(1, 5));
    CCRepeatForever* foreverCopy = static_cast<CCRepeatForever*>(forever->copy());
    // The repeat copies its inner action too, so the two repeats can run on different nodes
    // without sharing elapsed time.
    EXPECT_NE(foreverCopy->getInnerAction(), forever->getInnerAction());
    EXPECT_EQ(foreverCopy->getInnerAction()->getDuration(), 1.0f);
    foreverCopy->release();
    manager->removeAllActions();
}
