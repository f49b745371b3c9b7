// Scheduler frame cost, and proof that a steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/CCScheduler.h"
#include "support/allocation_counter.h"

using namespace engine;

namespace {

// A target with four separate timer callbacks, because each selector scheduled on it is a timer of
// its own. The bodies only add to sum, so the time measured is nearly all the scheduler's.
class Ticker : public CCObject {
public:
    void update(float dt) override { sum += dt; }
    void t1(float dt) { sum += dt; }
    void t2(float dt) { sum += dt; }
    void t3(float dt) { sum += dt; }
    void t4(float dt) { sum += dt; }
    float sum = 0;
};

struct Scene {
    explicit Scene(int targets, bool timers, bool updates) {
        scheduler = new CCScheduler();
        for (int i = 0; i < targets; ++i) {
            Ticker* t = new Ticker();
            if (timers) {
                // An interval of 0 fires on every frame.
                scheduler->scheduleSelector(schedule_selector(Ticker::t1), t, 0, false);
                scheduler->scheduleSelector(schedule_selector(Ticker::t2), t, 0.5f, false);
                scheduler->scheduleSelector(schedule_selector(Ticker::t3), t, 0.1f, false);
                scheduler->scheduleSelector(schedule_selector(Ticker::t4), t, 1.0f, 2, 0.25f, false);
            }
            // Priorities cycle through -1, 0 and 1, so updates fall before, at and after the
            // default priority.
            if (updates) scheduler->scheduleUpdateForTarget(t, i % 3 - 1, false);
            tickers.push_back(t);
        }
        scheduler->update(1.0f / 60);  // the first frame only starts the timers
    }
    ~Scene() {
        // The scheduler goes first, so no target it may still point to is freed while it lives.
        scheduler->release();
        for (Ticker* t : tickers) t->release();
    }
    CCScheduler* scheduler;
    std::vector<Ticker*> tickers;
};

void runFrames(benchmark::State& state, Scene& scene) {
    // Read right before and after the loop, so setup allocations stay out of the count.
    long before = bench_support::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        scene.scheduler->update(1.0f / 60);
        ++frames;
    }
    const long allocations = bench_support::allocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["targets"] = static_cast<double>(scene.tickers.size());
}

// 1,000 targets with four timers each (every frame, 0.1 s, 0.5 s, and a delayed repeat that
// finishes early, so most frames run timers without any change).
void BM_SchedulerFrame_1000Targets_4Timers(benchmark::State& state) {
    Scene scene(1000, true, false);
    // 240 frames of 1/60 s make 4 s, more than the 0.25 s delay plus three intervals of 1 s.
    for (int i = 0; i < 240; ++i) scene.scheduler->update(1.0f / 60);  // let the repeats finish
    runFrames(state, scene);
}
BENCHMARK(BM_SchedulerFrame_1000Targets_4Timers);

void BM_SchedulerFrame_1000Updates(benchmark::State& state) {
    // No settling frames here: updates have no repeat count to run out.
    Scene scene(1000, false, true);
    runFrames(state, scene);
}
BENCHMARK(BM_SchedulerFrame_1000Updates);

void BM_SchedulerFrame_1000Targets_4TimersAndUpdate(benchmark::State& state) {
    Scene scene(1000, true, true);
    for (int i = 0; i < 240; ++i) scene.scheduler->update(1.0f / 60);
    runFrames(state, scene);
}
BENCHMARK(BM_SchedulerFrame_1000Targets_4TimersAndUpdate);

}  // namespace
