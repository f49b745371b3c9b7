/*
 * Feeds raw platform touches, as parallel arrays of ids and positions, to the view's begin, move,
 * end and cancel handlers and checks what reaches the delegate. The recorder shows the slots and
 * converted positions of each call, while getUsedTouchSlots shows the slots still taken, one bit
 * per slot. That slot state outlives a single view, so the fixture cancels all touches both before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/CCEGLViewProtocol.h"
#include "plain_view.h"
#include "touch_recorder.h"

using namespace engine;

namespace {

// Raw touches of one platform event.
struct Event {
    std::vector<int64_t> ids;
    std::vector<float> xs, ys;

    // Each call grows all three vectors together, which count() depends on because it measures
    // only ids. Returning the event lets calls be chained.
    Event& add(int64_t id, float x = 0, float y = 0) {
        ids.push_back(id);
        xs.push_back(x);
        ys.push_back(y);
        return *this;
    }
    int count() const { return static_cast<int>(ids.size()); }
};

class TouchSlotsTest : public testing::Test {
protected:
    void SetUp() override {
        view.setFrameSize(480, 320);
        view.setTouchDelegate(&recorder);
        // The slots are process-wide: start from none in use.
        view.cancelAllTouches();
        // The cancel above reports any touches left over from before to the recorder, so that call
        // is dropped here.
        recorder.calls.clear();
    }
    // TearDown runs before the members are destroyed, so a cancelled call sent from here still
    // finds the recorder alive.
    void TearDown() override { view.cancelAllTouches(); }

    void begin(const Event& e) { view.handleTouchesBegin(e.count(), e.ids.data(), e.xs.data(), e.ys.data()); }
    void move(const Event& e) { view.handleTouchesMove(e.count(), e.ids.data(), e.xs.data(), e.ys.data()); }
    void end(const Event& e) { view.handleTouchesEnd(e.count(), e.ids.data(), e.xs.data(), e.ys.data()); }
    void cancel(const Event& e) {
        view.handleTouchesCancel(e.count(), e.ids.data(), e.xs.data(), e.ys.data());
    }

    PlainView view;
    TouchRecorder recorder;
};

TEST_F(TouchSlotsTest, SixFingersFillFiveSlotsAndTheSixthIsIgnoredForGood) {
    Event six;
    // Each x equals its id, so the positions below show which finger landed in which slot.
    for (int64_t id = 100; id < 106; ++id) six.add(id, float(id), 10);
    begin(six);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].slots(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Slots are filled in the order of the list.
    EXPECT_FLOAT_EQ(recorder.calls[0].touches[0].x, 100);
    EXPECT_FLOAT_EQ(recorder.calls[0].touches[4].x, 104);
    // 0x1F has bits 0 to 4 set: all five slots are taken.
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0x1Fu);

    recorder.calls.clear();
    // Id 105 never got a slot, so this move has no tracked touch and, unlike the end below, makes
    // no call.
    move(Event().add(105, 50, 50));
    EXPECT_TRUE(recorder.calls.empty());
    end(Event().add(105));
    ASSERT_EQ(recorder.calls.size(), 1u);            // an end always reaches the delegate...
    EXPECT_TRUE(recorder.calls[0].touches.empty());  // ...with nothing in it
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0x1Fu);
}

TEST_F(TouchSlotsTest, NewTouchTakesTheLowestFreedSlot) {
    begin(Event().add(1).add(2).add(3));
    end(Event().add(2));
    // 0x5 is binary 101: ids 1 and 3 keep slots 0 and 2, and slot 1 is free.
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0x5u);
    recorder.calls.clear();
    begin(Event().add(4));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].slots(), (std::vector<int>{1}));
}

TEST_F(TouchSlotsTest, BeginOfTrackedIdsCallsNothing) {
    begin(Event().add(7).add(8));
    recorder.calls.clear();
    // The order is reversed to show that tracked touches are found by id, not by their place in
    // the list.
    begin(Event().add(8).add(7));
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TouchSlotsTest, UntrackedIdsAreSkippedButTrackedOnesMove) {
    begin(Event().add(1, 10, 10));
    recorder.calls.clear();
    // The unknown id comes first, so the test fails if it stops the loop instead of being skipped.
    move(Event().add(99, 5, 5).add(1, 20, 30));
    ASSERT_EQ(recorder.calls.size(), 1u);
    ASSERT_EQ(recorder.calls[0].touches.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.calls[0].touches[0].x, 20);
    EXPECT_FLOAT_EQ(recorder.calls[0].touches[0].y, 30);
}

TEST_F(TouchSlotsTest, PositionsAreConvertedIntoDesignCoordinates) {
    view.setFrameSize(1024, 768);
    // The scale is the smaller of 1024/960 = 1.0667 and 768/640 = 1.2. The design height then
    // covers 682.67 of the 768 pixels, and half of the remaining 85.33 gives the origin.
    view.setDesignResolutionSize(960, 640, kResolutionShowAll);  // scale 1.0667, origin y 42.67
    // Going back, x is 512 / 1.0667 = 480, and y is 320 once the origin is subtracted and the rest
    // divided by the scale.
    begin(Event().add(1, 512, 42.6667f + 320 * (1024.f / 960)));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_NEAR(recorder.calls[0].touches[0].x, 480, 1e-3);
    EXPECT_NEAR(recorder.calls[0].touches[0].y, 320, 1e-3);
}

TEST_F(TouchSlotsTest, IdsAreKeptWholeNotCutTo32Bits) {
    // Two SDL finger ids that agree in their low 32 bits are two fingers.
    const int64_t first = (int64_t(1) << 32) | 5;
    const int64_t second = (int64_t(2) << 32) | 5;
    // Cut to 32 bits, both ids would be 5 and the second would pass for a touch already tracked,
    // leaving one slot in the call instead of two.
    begin(Event().add(first).add(second));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].slots(), (std::vector<int>{0, 1}));
    recorder.calls.clear();
    end(Event().add(second));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].slots(), (std::vector<int>{1}));
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0x1u);
}

TEST_F(TouchSlotsTest, CancelledTouchesFreeTheirSlots) {
    begin(Event().add(1).add(2));
    recorder.calls.clear();
    cancel(Event().add(1).add(2));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, "cancelled");
    EXPECT_EQ(recorder.calls[0].slots(), (std::vector<int>{0, 1}));
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0u);
}

// Touches whose end never comes (focus lost, pointer gone) are cancelled all at once.
TEST_F(TouchSlotsTest, CancelAllFreesEverySlotAndSendsCancelled) {
    Event five;
    for (int64_t id = 1; id <= 5; ++id) five.add(id);
    begin(five);
    recorder.calls.clear();
    view.cancelAllTouches();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, "cancelled");
    EXPECT_EQ(recorder.calls[0].slots(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(CCEGLViewProtocol::getUsedTouchSlots(), 0u);

    // The stale ids are gone: their late ends find nothing, and new touches get slots.
    recorder.calls.clear();
    end(Event().add(3));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(recorder.calls[0].touches.empty());
    begin(Event().add(6));
    // The end above left a call of its own in the list, so the begin is the last one.
    EXPECT_EQ(recorder.calls.back().slots(), (std::vector<int>{0}));

    // Nothing tracked: nothing sent.
    view.cancelAllTouches();
    // The cancel above reported id 6. Clearing that call leaves only the second cancel to be
    // checked.
    recorder.calls.clear();
    view.cancelAllTouches();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TouchSlotsTest, TouchKeepsStartAndPreviousPoints) {
    begin(Event().add(1, 10, 20));
    move(Event().add(1, 30, 40));
    move(Event().add(1, 50, 60));
    // The recorder saw the current point; the touch itself keeps the rest.
    CCTouch touch;
    // The first call sets the start point, and each later one moves the current point to previous.
    // After three calls the start is (10, 20), the previous point (30, 40) and the current one
    // (50, 60).
    touch.setTouchInfo(3, 10, 20);
    touch.setTouchInfo(3, 30, 40);
    touch.setTouchInfo(3, 50, 60);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_FLOAT_EQ(touch.getStartLocationInView().x, 10);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().y, 40);
    EXPECT_FLOAT_EQ(touch.getLocationInView().x, 50);
    EXPECT_FLOAT_EQ(recorder.calls.back().touches[0].y, 60);
}

}  // namespace
