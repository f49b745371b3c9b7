#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/CCScheduler.h"

using namespace engine;

namespace {

// A target that records its updates and timer calls and can run a hook inside each.
class Probe : public CCObject {
public:
    Probe(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void update(float dt) override {
        updates.push_back(dt);
        if (m_log) m_log->push_back(m_name);
        if (onUpdate) onUpdate();
    }
    void tick(float t) {
        ticks.push_back(t);
        if (m_log) m_log->push_back(m_name + ".tick");
        if (onTick) onTick();
    }
    void tock(float t) {
        tocks.push_back(t);
        if (m_log) m_log->push_back(m_name + ".tock");
        if (onTock) onTock();
    }

    std::vector<float> updates, ticks, tocks;
    std::function<void()> onUpdate, onTick, onTock;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new CCScheduler(); }
    void TearDown() override {
        scheduler->release();
        for (Probe* p : probes) {
            EXPECT_EQ(p->retainCount(), 1u) << "scheduler kept a reference";
            p->release();
        }
    }
    Probe* probe(const std::string& name) {
        probes.push_back(new Probe(&log, name));
        return probes.back();
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) scheduler->update(dt);
    }

    CCScheduler* scheduler = nullptr;
    std::vector<Probe*> probes;
    std::vector<std::string> log;
};

const SEL_SCHEDULE kTick = schedule_selector(Probe::tick);
const SEL_SCHEDULE kTock = schedule_selector(Probe::tock);

}  // namespace

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    Probe* plus5a = probe("+5a");
    Probe* zeroA = probe("0a");
    Probe* minus1 = probe("-1");
    Probe* plus1 = probe("+1");
    Probe* plus5b = probe("+5b");
    Probe* zeroB = probe("0b");
    Probe* system = probe("system");
    scheduler->scheduleUpdateForTarget(plus5a, 5, false);
    scheduler->scheduleUpdateForTarget(zeroA, 0, false);
    scheduler->scheduleUpdateForTarget(minus1, -1, false);
    scheduler->scheduleUpdateForTarget(plus1, 1, false);
    scheduler->scheduleUpdateForTarget(plus5b, 5, false);
    scheduler->scheduleUpdateForTarget(zeroB, 0, false);
    scheduler->scheduleUpdateForTarget(system, INT_MIN, false);
    EXPECT_EQ(plus5a->retainCount(), 2u);

    scheduler->update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"system", "-1", "0a", "0b", "+1", "+5a", "+5b"}));
    EXPECT_EQ(plus1->updates, std::vector<float>{0.5f});

    // Time scale multiplies every delta.
    scheduler->setTimeScale(2.0f);
    scheduler->update(0.25f);
    EXPECT_EQ(plus1->updates.back(), 0.5f);

    // Scheduling again keeps the old priority and paused state.
    log.clear();
    scheduler->scheduleUpdateForTarget(minus1, 10, true);
    scheduler->update(0.5f);
    EXPECT_EQ(log.at(1), "-1");

    // unscheduleAll also removes the system-priority update.
    scheduler->unscheduleAll();
    log.clear();
    scheduler->update(0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(system->retainCount(), 1u);
}

TEST_F(SchedulerTest, UpdateChangesMadeFromInsideCallbacks) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* late = probe("late");
    Probe* early = probe("early");
    scheduler->scheduleUpdateForTarget(a, 0, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);

    // a removes itself: not called again, but held until the end of the frame.
    bool once = false;
    a->onUpdate = [&] {
        if (once) return;
        once = true;
        scheduler->unscheduleUpdateForTarget(a);
        EXPECT_EQ(a->retainCount(), 2u);
        // Added after b (the successor taken before the call): runs this frame.
        scheduler->scheduleUpdateForTarget(late, 0, false);
        // Added before the walk position: waits for the next frame.
        scheduler->scheduleUpdateForTarget(early, -3, false);
    };
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "late"}));
    EXPECT_EQ(a->retainCount(), 1u);

    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "b", "late"}));

    // Unscheduling and scheduling again in the same frame cancels the removal and keeps
    // the old place.
    bool again = false;
    b->onUpdate = [&] {
        if (again) return;
        again = true;
        scheduler->unscheduleUpdateForTarget(b);
        scheduler->scheduleUpdateForTarget(b, 7, false);
    };
    scheduler->update(0.1f);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "b", "late"}));

    // A target unscheduling another that comes later in the walk: the later one is skipped.
    early->onUpdate = [&] { scheduler->unscheduleUpdateForTarget(late); };
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "b"}));
    early->onUpdate = nullptr;
    scheduler->unscheduleAll();
}

struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    float dt;
    int frames;
    std::vector<float> calls;  // the elapsed time each call receives
};

class TimerRules : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerRules, DelayIntervalAndRepeat) {
    const TimerCase& c = GetParam();
    Probe* p = probe("p");
    scheduler->scheduleSelector(kTick, p, c.interval, c.repeat, c.delay, false);
    frames(c.frames, c.dt);
    EXPECT_EQ(p->ticks, c.calls);
    if (c.repeat != kCCRepeatForever) {
        // Finished timers are gone: their target is no longer held.
        EXPECT_EQ(p->retainCount(), 1u);
    }
    scheduler->unscheduleAll();
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, TimerRules,
    ::testing::Values(
        // The first frame is never counted; then every frame with its own delta.
        TimerCase{"EveryFrame", 0, kCCRepeatForever, 0, 0.25f, 4, {0.25f, 0.25f, 0.25f}},
        // The selector gets the accumulated time, not the frame's delta.
        TimerCase{"Interval", 1, kCCRepeatForever, 0, 0.25f, 10, {1.0f, 1.0f}},
        // Overshoot past the interval is dropped.
        TimerCase{"OvershootDropped", 1, kCCRepeatForever, 0, 0.75f, 6, {1.5f, 1.5f}},
        // scheduleOnce: fires once when the accumulated time reaches the delay.
        TimerCase{"Once", 0, 0, 0.5f, 0.25f, 8, {0.5f}},
        TimerCase{"OnceLargeStep", 0, 0, 0.5f, 2.0f, 5, {2.0f}},
        // Repeat n fires n + 1 times.
        TimerCase{"RepeatTwo", 1, 2, 0, 0.5f, 20, {1.0f, 1.0f, 1.0f}},
        // The remainder after the delay carries into the first interval.
        TimerCase{"DelayRemainder", 1, 1, 0.5f, 0.375f, 10, {0.75f, 1.0f}},
        // Forever with a delay: first call after the delay, then every interval.
        TimerCase{"ForeverAfterDelay", 0.5f, kCCRepeatForever, 1, 0.5f, 6, {1.0f, 0.5f, 0.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<TimerCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(SchedulerTest, TimersRunByTargetInOrderOfFirstScheduling) {
    Probe* first = probe("first");
    Probe* second = probe("second");
    scheduler->scheduleSelector(kTick, second, 0, false);
    scheduler->scheduleSelector(kTick, first, 0, false);
    scheduler->scheduleSelector(kTock, second, 0, false);
    // Updates always run before timers.
    scheduler->scheduleUpdateForTarget(first, 0, false);
    frames(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "second.tick", "second.tock", "first.tick"}));
    EXPECT_EQ(second->retainCount(), 2u);  // once for the element, not per timer
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesTheInterval) {
    Probe* p = probe("p");
    scheduler->scheduleSelector(kTick, p, 1, 1, 0, false);
    frames(5, 0.5f);  // skip, 0.5, 1.0 (call 1), 0.5, 1.0 (call 2, then removed)...
    EXPECT_EQ(p->ticks.size(), 2u);
    EXPECT_EQ(p->retainCount(), 1u);

    scheduler->scheduleSelector(kTick, p, 1, kCCRepeatForever, 0, false);
    frames(2, 0.5f);  // skip, 0.5
    // Repeat, delay and progress stay; only the interval moves.
    scheduler->scheduleSelector(kTick, p, 0.75f, 0, 5, true);
    frames(1, 0.25f);
    EXPECT_EQ(p->ticks.back(), 0.75f);
    frames(3, 0.25f);
    EXPECT_EQ(p->ticks.back(), 0.75f);
    EXPECT_EQ(p->ticks.size(), 4u);
    EXPECT_FALSE(scheduler->isTargetPaused(p));
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, TimerRemovingItselfFinishesAndTheNextTimerStillRuns) {
    Probe* p = probe("p");
    scheduler->scheduleSelector(kTick, p, 0, false);
    scheduler->scheduleSelector(kTock, p, 0, false);
    p->onTick = [&] {
        scheduler->unscheduleSelector(kTick, p);
        // Still alive and its call not over: the scheduler holds it until it returns.
        p->ticks.push_back(-1);
    };
    frames(3, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"p.tick", "p.tock", "p.tock"}));
    EXPECT_EQ(p->ticks, (std::vector<float>{0.1f, -1}));

    // Removing all of its own timers from the callback keeps nothing of the target.
    p->onTock = [&] { scheduler->unscheduleAllForTarget(p); };
    frames(1, 0.1f);
    EXPECT_EQ(p->retainCount(), 1u);
}

TEST_F(SchedulerTest, RemovingAnEarlierTimerDoesNotSkipTheNextOne) {
    Probe* p = probe("p");
    Probe* q = probe("q");
    scheduler->scheduleSelector(kTick, p, 0, false);
    scheduler->scheduleSelector(kTock, p, 0, false);
    scheduler->scheduleUpdateForTarget(q, 0, false);  // keeps q from being a timer target
    scheduler->scheduleSelector(kTick, q, 0, false);
    frames(1, 0.1f);
    log.clear();
    // tock removes tick (before it): the loop must not skip q's element or run tock twice.
    p->onTock = [&] { scheduler->unscheduleSelector(kTick, p); };
    frames(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"q", "p.tick", "p.tock", "q.tick", "q", "p.tock", "q.tick"}));

    // A callback removing the whole of another target's timers and its update.
    p->onTock = [&] { scheduler->unscheduleAllForTarget(q); };
    log.clear();
    frames(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"q", "p.tock", "p.tock"}));
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirTime) {
    Probe* p = probe("p");
    scheduler->scheduleSelector(kTick, p, 1, false);
    scheduler->scheduleUpdateForTarget(p, 0, false);
    frames(3, 0.25f);  // skip, 0.25, 0.5
    scheduler->pauseTarget(p);
    EXPECT_TRUE(scheduler->isTargetPaused(p));
    frames(10, 0.25f);
    EXPECT_TRUE(p->ticks.empty());
    EXPECT_EQ(p->updates.size(), 3u);
    scheduler->resumeTarget(p);
    frames(2, 0.25f);  // 0.75, 1.0
    EXPECT_EQ(p->ticks, std::vector<float>{1.0f});
    EXPECT_EQ(p->updates.size(), 5u);

    // A target first scheduled paused starts paused; a later schedule does not change it.
    Probe* q = probe("q");
    scheduler->scheduleSelector(kTick, q, 0, true);
    scheduler->scheduleSelector(kTock, q, 0, false);
    frames(3, 0.25f);
    EXPECT_TRUE(q->ticks.empty());
    EXPECT_TRUE(q->tocks.empty());
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, MinimumPriorityAndNullArguments) {
    Probe* neg = probe("neg");
    Probe* zero = probe("zero");
    Probe* pos = probe("pos");
    Probe* timed = probe("timed");
    scheduler->scheduleUpdateForTarget(neg, -5, false);
    scheduler->scheduleUpdateForTarget(zero, 0, false);
    scheduler->scheduleUpdateForTarget(pos, 3, false);
    scheduler->scheduleUpdateForTarget(timed, -10, false);
    scheduler->scheduleSelector(kTick, timed, 0, false);

    scheduler->unscheduleSelector(nullptr, timed);
    scheduler->unscheduleSelector(kTick, nullptr);
    scheduler->unscheduleUpdateForTarget(nullptr);
    scheduler->unscheduleAllForTarget(nullptr);

    // Timers go whatever their target's priority, and so do those targets' updates.
    scheduler->unscheduleAllWithMinPriority(1);
    frames(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"neg", "zero", "neg", "zero"}));
    EXPECT_EQ(timed->retainCount(), 1u);
    log.clear();
    scheduler->unscheduleAllWithMinPriority(-5);
    frames(1, 0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, OneShotTimerAskingForItselfAgainIsScheduledAgain) {
    Probe* p = probe("p");
    int again = 2;
    p->onTick = [&] {
        if (again-- > 0) scheduler->scheduleSelector(kTick, p, 0, 0, 0.5f, false);
    };
    scheduler->scheduleSelector(kTick, p, 0, 0, 0.5f, false);
    // skip, 0.25, 0.5 (call); skip, 0.25, 0.5 (call); skip, 0.25, 0.5 (call, done).
    frames(12, 0.25f);
    EXPECT_EQ(p->ticks, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(p->retainCount(), 1u);
}

TEST_F(SchedulerTest, TimerRemovedAndScheduledAgainFromItsCallbackKeepsTheNewOne) {
    Probe* p = probe("p");
    bool first = true;
    p->onTick = [&] {
        if (!first) return;
        first = false;
        scheduler->unscheduleSelector(kTick, p);
        scheduler->scheduleSelector(kTick, p, 0, 0, 0.25f, false);
    };
    scheduler->scheduleSelector(kTick, p, 0, 0, 0.25f, false);
    frames(6, 0.25f);
    EXPECT_EQ(p->ticks, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_EQ(p->retainCount(), 1u);
}

TEST_F(SchedulerTest, RepeatingTimerSchedulingItselfOnlyChangesItsInterval) {
    Probe* p = probe("p");
    // Asked again during a call that is not its last: only the interval changes.
    p->onTick = [&] {
        if (p->ticks.size() == 1) scheduler->scheduleSelector(kTick, p, 0.5f, 0, 3, false);
    };
    scheduler->scheduleSelector(kTick, p, 0.25f, 1, 0, false);
    frames(8, 0.25f);  // skip, 0.25 (call), 0.25 -> 0.5 interval now, 0.5 (call, done)
    EXPECT_EQ(p->ticks, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(p->retainCount(), 1u);
}
