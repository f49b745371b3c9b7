// Per-frame cost of stepping actions: 1,000 nodes each running two actions, driven the way
// the director drives them (the action manager's update on the scheduler).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/CCScheduler.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "support/allocation_counter.h"

using namespace engine;

namespace {

constexpr int kNodes = 1000;
// A fixed step, so the simulated time per frame does not depend on how fast the machine runs.
constexpr float kFrame = 1.0f / 60;

// Holds the scheduler, the action manager and the nodes of one benchmark. The manager is
// registered as an update target, so scheduler->update() alone steps the actions.
struct Field {
    Field() {
        scheduler = new CCScheduler();
        manager = new CCActionManager();
        scheduler->scheduleUpdateForTarget(manager, kCCPrioritySystem, false);
        for (int i = 0; i < kNodes; ++i) {
            CCNodeRGBA* node = new CCNodeRGBA();
            node->init();
            // Rows of 40, ten units apart: node 85 sits at (50, 20), since 85 % 40 is 5 and the
            // integer division 85 / 40 gives 2.
            node->setPosition(CCPoint(static_cast<float>(i % 40) * 10, static_cast<float>(i / 40) * 10));
            nodes.push_back(node);
        }
    }
    ~Field() {
        // Actions go while their nodes still exist, and the scheduler goes before the manager it
        // calls.
        manager->removeAllActions();
        scheduler->release();
        manager->release();
        for (CCNode* n : nodes) n->release();
        CCPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
    }
    void warmUp() {
        // Clearing the pool here keeps the release of autoreleased set-up objects out of the
        // measurement. The 120 frames then cover two seconds, about one full rotation or two
        // there-and-back moves.
        CCPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
        for (int i = 0; i < 120; ++i) scheduler->update(kFrame);
    }
    CCScheduler* scheduler;
    CCActionManager* manager;
    std::vector<CCNodeRGBA*> nodes;
};

void measure(benchmark::State& state, Field& field) {
    // Read after set-up and warm-up, so only allocations made while stepping count: 3,000 over
    // 1,500 frames would show as 2 per frame.
    const long before = bench_support::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        field.scheduler->update(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_support::allocationCount() - before) / static_cast<double>(frames);
    state.counters["nodes"] = kNodes;
}

// Every node spins and bobs forever: a rotation and an eased move there and back.
void BM_ActionsFrame_1000Nodes_2Actions(benchmark::State& state) {
    Field field;
    for (CCNodeRGBA* node : field.nodes) {
        field.manager->addAction(CCRepeatForever::create(CCRotateBy::create(2, 360)), node, false);
        // Kept in a variable because reverse() is needed too: it moves by (0, -20), so each
        // one-second cycle ends where it began and the nodes do not drift.
        CCActionInterval* move = CCMoveBy::create(0.5f, CCPoint(0, 20));
        field.manager->addAction(
            CCRepeatForever::create(CCSequence::create(CCEaseSineInOut::create(move),
                                                       CCEaseSineInOut::create(move->reverse()), nullptr)),
            node, false);
    }
    field.warmUp();
    measure(state, field);
}

// The mix a screen uses: a pulsing fade and a scale pop with back easing.
void BM_ActionsFrame_1000Nodes_FadeAndScale(benchmark::State& state) {
    Field field;
    for (CCNodeRGBA* node : field.nodes) {
        // One pulse takes 0.8 seconds, down to opacity 60 and back to 255.
        field.manager->addAction(CCRepeatForever::create(CCSequence::create(
                                     CCFadeTo::create(0.4f, 60), CCFadeTo::create(0.4f, 255), nullptr)),
                                 node, false);
        // Both scales are absolute targets, so each 0.6-second cycle ends at 1.0 again.
        field.manager->addAction(
            CCRepeatForever::create(CCSequence::create(CCEaseBackOut::create(CCScaleTo::create(0.3f, 1.2f)),
                                                       CCScaleTo::create(0.3f, 1.0f), nullptr)),
            node, false);
    }
    field.warmUp();
    measure(state, field);
}

}  // namespace

BENCHMARK(BM_ActionsFrame_1000Nodes_2Actions);
BENCHMARK(BM_ActionsFrame_1000Nodes_FadeAndScale);
