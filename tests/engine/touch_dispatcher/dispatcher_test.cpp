/*
 * Drives simulated fingers through the touch dispatcher and compares the callbacks that reach
 * recording delegates with an expected log. Delegates are registered either as targeted ones,
 * which are asked about one touch at a time and may claim it, or as standard ones, which receive
 * the touches still left as a set. Log entries read name, phase and touch numbers; a lower-case
 * phase comes from a targeted callback, a capitalised one from a standard callback. The numbers
 * are slots counted from 0, not the finger ids passed in, and a lifted finger's slot is used
 * again. takeLog also empties the log, so a later comparison covers just the events since the
 * previous call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/cocoa/CCArray.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;
using lftest::RecordingDelegate;

namespace {

class TouchDispatchTest : public lftest::SceneFixture {};

// The alert claims the touch at began and swallows it, so neither the menu nor the play layer logs
// anything, and the later phases go to the claimant alone.
TEST_F(TouchDispatchTest, SwallowingAlertHidesTheTouchFromTheMenuAndThePlayLayer) {
    RecordingDelegate* alert = RecordingDelegate::make("alert");
    RecordingDelegate* menu = RecordingDelegate::make("menu");
    RecordingDelegate* play = RecordingDelegate::make("play");
    // Registered out of order: the priorities decide.
    dispatcher->addStandardDelegate(play, 0);
    // Lower numbers are served first, so -147 below comes before -128 here. The last argument says
    // whether a claimed touch is swallowed.
    dispatcher->addTargetedDelegate(menu, -128, true);
    dispatcher->addTargetedDelegate(alert, -147, true);

    down(7, 100, 100);
    move(7, 110, 100);
    up(7, 120, 100);
    EXPECT_EQ(takeLog(), (Log{"alert:began:0", "alert:moved:0", "alert:ended:0"}));

    // findHandler returns the base handler type; the cast holds because the alert was registered
    // as a targeted delegate.
    auto* handler = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(alert));
    EXPECT_EQ(handler->getClaimedTouches()->count(), 0) << "the end releases the claim";
}

// Swallowing takes effect only for a touch the delegate has claimed. The menu refuses at began, so
// the touch passes on to the play layer and the menu is not asked again for its move or end.
TEST_F(TouchDispatchTest, UnclaimedTouchesGoOnAndNeverComeBack) {
    RecordingDelegate* menu = RecordingDelegate::make("menu", false);
    RecordingDelegate* play = RecordingDelegate::make("play");
    dispatcher->addTargetedDelegate(menu, -128, true);
    dispatcher->addStandardDelegate(play, 0);

    down(1, 10, 10);
    move(1, 20, 10);
    up(1, 30, 10);
    EXPECT_EQ(takeLog(), (Log{"menu:began:0", "play:Began:0", "play:Moved:0", "play:Ended:0"}));
}

// A claim without swallowing leaves the touch in circulation: the watcher at -200 claims it, yet
// the button at -100 is still asked. The button then swallows it, which is why the play layer
// stays silent in the first half.
TEST_F(TouchDispatchTest, NonSwallowingClaimLetsLaterHandlersSeeTheTouch) {
    RecordingDelegate* watcher = RecordingDelegate::make("watcher");
    RecordingDelegate* button = RecordingDelegate::make("button");
    RecordingDelegate* play = RecordingDelegate::make("play");
    dispatcher->addTargetedDelegate(watcher, -200, false);
    dispatcher->addTargetedDelegate(button, -100, true);
    dispatcher->addStandardDelegate(play, 0);

    down(1, 10, 10);
    up(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"watcher:began:0", "button:began:0", "watcher:ended:0", "button:ended:0"}));

    // With the button refusing, nobody swallows the touch, so the play layer gets its began and
    // end. The button sees no end, while the watcher still does through its claim.
    button->claims = false;
    down(1, 10, 10);
    up(1, 10, 10);
    EXPECT_EQ(takeLog(),
              (Log{"watcher:began:0", "button:began:0", "play:Began:0", "watcher:ended:0", "play:Ended:0"}));
}

// Everyone refuses here, so one touch travels through the whole list and exposes the full order.
// The delegate at -5 leads although it was registered between two of those at 5.
TEST_F(TouchDispatchTest, AmongEqualPrioritiesTheNewestIsAskedFirst) {
    RecordingDelegate* first = RecordingDelegate::make("first", false);
    RecordingDelegate* second = RecordingDelegate::make("second", false);
    RecordingDelegate* third = RecordingDelegate::make("third", false);
    RecordingDelegate* low = RecordingDelegate::make("low", false);
    dispatcher->addTargetedDelegate(first, 5, true);
    dispatcher->addTargetedDelegate(low, -5, true);
    dispatcher->addTargetedDelegate(second, 5, true);
    dispatcher->addTargetedDelegate(third, 5, true);

    down(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"low:began:0", "third:began:0", "second:began:0", "first:began:0"}));
}

TEST_F(TouchDispatchTest, SeveralFingersAreServedOneByOneThenAsTheRemainingSet) {
    // The left half belongs to a swallowing button; the rest reaches the play layer.
    RecordingDelegate* button = RecordingDelegate::make("button");
    // The decision is made per touch: of the x values 50, 300 and 400 used below, only 50 is under
    // 240, so only slot 0 is claimed.
    button->claimsTouch = [](CCTouch* touch) { return touch->getLocation().x < 240; };
    RecordingDelegate* play = RecordingDelegate::make("play");
    dispatcher->addTargetedDelegate(button, -128, true);
    dispatcher->addStandardDelegate(play, 0);

    const int64_t ids[3] = {100, 200, 300};
    const float xs[3] = {50, 300, 400};
    const float ys[3] = {50, 60, 70};
    view->handleTouchesBegin(3, ids, xs, ys);
    Log began = takeLog();
    // Three entries come from the button, asked once for each finger, and one from the play layer.
    // Only the count and the last entry are checked, which leaves the order among the fingers
    // open.
    ASSERT_EQ(began.size(), 4u);
    EXPECT_EQ(began.back(), "play:Began:1,2") << "the swallowed finger is missing from the set";

    view->handleTouchesMove(3, ids, xs, ys);
    EXPECT_EQ(takeLog(), (Log{"button:moved:0", "play:Moved:1,2"}));

    // One finger lifts, the other two are cancelled by the focus going away.
    view->handleTouchesEnd(1, &ids[1], &xs[1], &ys[1]);
    // Slot 1 has already been lifted, so only slots 0 and 2 are cancelled: 0 goes to the button
    // that claimed it, 2 to the play layer.
    view->cancelAllTouches();
    EXPECT_EQ(takeLog(), (Log{"play:Ended:1", "button:cancelled:0", "play:Cancelled:2"}));
    // A cancel must release the claim just as an end does.
    EXPECT_EQ(
        static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(button))->getClaimedTouches()->count(),
        0);
}

// Standard delegates do not take touches from one another, so both receive slots 0 and 1. Priority
// still sets the order: b at 0 precedes a at 1 despite being added later.
TEST_F(TouchDispatchTest, OnlyStandardHandlersEachGetTheWholeSet) {
    RecordingDelegate* a = RecordingDelegate::make("a");
    RecordingDelegate* b = RecordingDelegate::make("b");
    dispatcher->addStandardDelegate(a, 1);
    dispatcher->addStandardDelegate(b, 0);
    const int64_t ids[2] = {1, 2};
    const float xs[2] = {10, 20};
    const float ys[2] = {10, 20};
    view->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ(takeLog(), (Log{"b:Began:0,1", "a:Began:0,1"}));
}

TEST_F(TouchDispatchTest, TouchLocationsArriveInGLCoordinates) {
    RecordingDelegate* probe = RecordingDelegate::make("probe");
    CCPoint seen;
    // The location is copied out while the callback runs, so the checks below do not depend on the
    // touch object afterwards.
    probe->onBegan = [&seen](CCTouch* touch) { seen = touch->getLocation(); };
    dispatcher->addTargetedDelegate(probe, 0, true);
    down(1, 100, 20);
    // The 3D projection's inverse costs a few tenths of a point.
    EXPECT_NEAR(seen.x, 100, 0.5);
    // The view is 320 high, so a touch 20 below its top edge lies at 320 - 20 = 300 in GL
    // coordinates.
    EXPECT_NEAR(seen.y, 300, 0.5) << "view y runs down, GL y runs up";
}

// While a touch is being dispatched the dispatcher is locked, and additions and removals are held
// back until the dispatch is over.
TEST_F(TouchDispatchTest, ChangesDuringADispatchWaitForItsEnd) {
    RecordingDelegate* quitter = RecordingDelegate::make("quitter", false);
    RecordingDelegate* other = RecordingDelegate::make("other", false);
    RecordingDelegate* late = RecordingDelegate::make("late", false);
    dispatcher->addTargetedDelegate(quitter, -10, true);
    dispatcher->addTargetedDelegate(other, 0, true);
    quitter->onBegan = [&](CCTouch*) {
        dispatcher->removeDelegate(quitter);
        dispatcher->addTargetedDelegate(late, -20, true);
        EXPECT_TRUE(dispatcher->isLocked());
    };

    // The late delegate is not asked about this touch although its -20 would put it first, and
    // removing the quitter does not stop the walk from reaching the other one.
    down(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"quitter:began:0", "other:began:0"})) << "the event finishes as it started";
    // Both delegates refused finger 1, so its end logs nothing and the next comparison shows only
    // finger 2.
    up(1, 10, 10);
    down(2, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"late:began:0", "other:began:0"}));
    EXPECT_EQ(dispatcher->findHandler(quitter), nullptr);
}

// A pending addition is cancelled by a removal in the same dispatch. If the guest had survived,
// its priority of -1 would put it ahead of the host in the second tap's log.
TEST_F(TouchDispatchTest, AddedThenRemovedInOneDispatchIsDropped) {
    RecordingDelegate* host = RecordingDelegate::make("host", false);
    RecordingDelegate* guest = RecordingDelegate::make("guest", false);
    dispatcher->addTargetedDelegate(host, 0, true);
    host->onBegan = [&](CCTouch*) {
        dispatcher->addTargetedDelegate(guest, -1, true);
        dispatcher->removeDelegate(guest);
    };
    tap(1, 10, 10);
    // Clearing the hook keeps the second tap from queueing the same add and remove again.
    host->onBegan = nullptr;
    tap(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"host:began:0", "host:began:0"}));
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 1u);
}

// Removing and re-adding at the same priority within one dispatch must leave the same handler
// object in place. The claims live in that handler, so a replacement without them would lose the
// ended callback.
TEST_F(TouchDispatchTest, RemovedThenAddedAgainAliveKeepsTheHandlerAndItsClaims) {
    RecordingDelegate* layer = RecordingDelegate::make("layer");
    dispatcher->addTargetedDelegate(layer, 3, true);
    CCTouchHandler* before = dispatcher->findHandler(layer);
    layer->onBegan = [&](CCTouch*) {
        dispatcher->removeDelegate(layer);
        dispatcher->addTargetedDelegate(layer, 3, true);
    };
    down(1, 10, 10);
    layer->onBegan = nullptr;
    up(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"layer:began:0", "layer:ended:0"}));
    EXPECT_EQ(dispatcher->findHandler(layer), before);
}

// Here the priority differs, so the new registration replaces the old one, but the claim made
// during the began has to carry over to it.
TEST_F(TouchDispatchTest, ReRegisteringAtANewPriorityDuringADispatchTakesEffectAfterIt) {
    // A layer that changes its touch priority from inside a touch callback.
    RecordingDelegate* mover = RecordingDelegate::make("mover");
    RecordingDelegate* fixed = RecordingDelegate::make("fixed", false);
    dispatcher->addTargetedDelegate(mover, 10, true);
    dispatcher->addTargetedDelegate(fixed, 0, true);
    mover->onBegan = [&](CCTouch*) {
        dispatcher->removeDelegate(mover);
        dispatcher->addTargetedDelegate(mover, -10, true);
    };

    down(1, 10, 10);
    mover->onBegan = nullptr;
    ASSERT_NE(dispatcher->findHandler(mover), nullptr);
    EXPECT_EQ(dispatcher->findHandler(mover)->getPriority(), -10) << "the new registration wins";
    up(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"fixed:began:0", "mover:began:0", "mover:ended:0"}))
        << "the touch claimed under the old registration still ends at the delegate";

    // At -10 the mover now comes before the fixed delegate at 0, and since it claims and swallows,
    // the fixed one is not asked. The count of 2 below shows that no duplicate of the mover
    // remains.
    down(2, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"mover:began:0"})) << "now served first, and swallowing";
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 2u);
}

TEST_F(TouchDispatchTest, SwitchingToAllAtOnceDuringADispatchLeavesOnlyTheStandardRegistration) {
    // A one-by-one layer that turns to all-at-once from inside its touch callback.
    RecordingDelegate* layer = RecordingDelegate::make("layer");
    dispatcher->addTargetedDelegate(layer, -5, true);
    layer->onBegan = [&](CCTouch*) {
        dispatcher->removeDelegate(layer);
        dispatcher->addStandardDelegate(layer, 0);
    };
    down(1, 10, 10);
    layer->onBegan = nullptr;
    // The two-argument findHandler searches a single array, so the targeted and standard
    // registrations can be checked separately.
    EXPECT_EQ(dispatcher->findHandler(dispatcher->getTargetedHandlers(), layer), nullptr)
        << "the old registration goes";
    ASSERT_NE(dispatcher->findHandler(dispatcher->getStandardHandlers(), layer), nullptr);
    up(1, 10, 10);
    // Discards what the first touch logged, so that only the second touch is compared.
    takeLog();

    down(2, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"layer:Began:0"})) << "served once, as a standard delegate";
}

// Outside a dispatch and without a removal in between, a second registration is ignored: priority
// 4 stays and -4 is dropped.
TEST_F(TouchDispatchTest, ADelegateIsRegisteredOncePerArray) {
    RecordingDelegate* twice = RecordingDelegate::make("twice", false);
    dispatcher->addTargetedDelegate(twice, 4, true);
    dispatcher->addTargetedDelegate(twice, -4, false);
    ASSERT_EQ(dispatcher->getTargetedHandlers()->count(), 1u);
    EXPECT_EQ(dispatcher->findHandler(twice)->getPriority(), 4) << "the first registration stays";
}

// Finger 1 is claimed before delivery is switched off. Its end then never reaches the handler, so
// the claim count is still 1, and finger 2 adds none.
TEST_F(TouchDispatchTest, WithDispatchOffNothingIsDeliveredAndClaimsStay) {
    RecordingDelegate* button = RecordingDelegate::make("button");
    RecordingDelegate* play = RecordingDelegate::make("play");
    dispatcher->addTargetedDelegate(button, 0, true);
    dispatcher->addStandardDelegate(play, 0);
    down(1, 10, 10);
    takeLog();

    dispatcher->setDispatchEvents(false);
    move(1, 20, 10);
    up(1, 20, 10);
    down(2, 10, 10);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(
        static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(button))->getClaimedTouches()->count(),
        1);
}

// The removal waits for the dispatch to finish, so the play layer still receives this began; only
// afterwards are both arrays empty.
TEST_F(TouchDispatchTest, RemovingAllDuringADispatchEmptiesBothArraysAfterIt) {
    RecordingDelegate* first = RecordingDelegate::make("first", false);
    RecordingDelegate* play = RecordingDelegate::make("play");
    dispatcher->addTargetedDelegate(first, 0, true);
    dispatcher->addStandardDelegate(play, 0);
    first->onBegan = [&](CCTouch*) { dispatcher->removeAllDelegates(); };
    down(1, 10, 10);
    EXPECT_EQ(takeLog(), (Log{"first:began:0", "play:Began:0"}));
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 0u);
    EXPECT_EQ(dispatcher->getStandardHandlers()->count(), 0u);
}

TEST_F(TouchDispatchTest, HandlersKeepTheirDelegatesAlive) {
    RecordingDelegate* delegate = RecordingDelegate::make("kept");
    // The test's own reference keeps the delegate valid once the pool is drained, and is given
    // back at the end.
    delegate->retain();
    frame();  // drains the pool that holds the delegate's first reference
    // The counts are compared relative to this value: registering adds one reference, and it is
    // gone once the handler is destroyed.
    const unsigned int before = delegate->retainCount();
    dispatcher->addTargetedDelegate(delegate, 0, true);
    EXPECT_EQ(delegate->retainCount(), before + 1);
    dispatcher->removeDelegate(delegate);
    frame();  // the handler was autoreleased: it goes with the frame's pool
    EXPECT_EQ(delegate->retainCount(), before);
    delegate->release();
}

}  // namespace

TEST_F(TouchDispatchTest, ATargetedHandlerMadeWithThePlainInitFollowsItsClaimsWithoutSwallowing) {
    // Both ways to reach the two-argument init: on the targeted handler itself and through
    // the base class.
    const std::pair<const char*, std::function<bool(CCTargetedTouchHandler*, CCTouchDelegate*)>> inits[] = {
        {"targeted",
         [](CCTargetedTouchHandler* h, CCTouchDelegate* d) { return h->initWithDelegate(d, -10); }},
        {"base",
         [](CCTargetedTouchHandler* h, CCTouchDelegate* d) {
             // Calling through the base type must still give a handler with a set for claimed
             // touches and swallowing off, as the checks below require for both ways.
             return static_cast<CCTouchHandler*>(h)->initWithDelegate(d, -10);
         }},
    };
    for (const auto& [name, init] : inits) {
        SCOPED_TRACE(name);
        // Clears out the previous round's delegates, which would otherwise log as well.
        dispatcher->removeAllDelegates();
        RecordingDelegate* button = RecordingDelegate::make("button");
        RecordingDelegate* play = RecordingDelegate::make("play");
        CCTargetedTouchHandler* handler = new CCTargetedTouchHandler();
        ASSERT_TRUE(init(handler, button));
        EXPECT_EQ(handler->getPriority(), -10);
        EXPECT_FALSE(handler->isSwallowsTouches());
        ASSERT_NE(handler->getClaimedTouches(), nullptr);
        // The handler goes straight into the array, bypassing addTargetedDelegate and its swallow
        // argument. It is the only targeted handler, so its position does not matter. The array
        // holds its own reference, which keeps the pointer usable after the release below.
        dispatcher->getTargetedHandlers()->addObject(handler);
        handler->release();
        dispatcher->addStandardDelegate(play, 0);

        down(1, 10, 10);
        EXPECT_EQ(handler->getClaimedTouches()->count(), 1);
        up(1, 10, 10);
        EXPECT_EQ(handler->getClaimedTouches()->count(), 0);
        // The button is served first at -10 and claims the touch, yet the play layer gets both
        // phases because nothing was swallowed.
        EXPECT_EQ(takeLog(), (Log{"button:began:0", "play:Began:0", "button:ended:0", "play:Ended:0"}));
    }
}
