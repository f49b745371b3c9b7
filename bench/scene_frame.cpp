// Frame cost of the director's loop over a scene of moving nodes (actions stepped, the tree
// visited), and proof that a steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include "CCDirector.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/CCFrameClock.h"
#include "support/allocation_counter.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// Two endless actions per node: a spin and a back-and-forth move.
void animate(CCNode* node, int index) {
    node->runAction(CCRepeatForever::create(CCRotateBy::create(2.0f + (index % 7) * 0.1f, 360)));
    node->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(
        CCSequence::create(CCMoveBy::create(1.0f, CCPoint(50, 0)), CCMoveBy::create(1.0f, CCPoint(-50, 0)), nullptr))));
}

// A scene of `groups` layers holding `count / groups` nodes each, running on the director.
struct SceneFixture {
    SceneFixture(int count, int groups) {
        director = CCDirector::sharedDirector();
        director->setFrameClock(&clock);
        director->setWinSizeFromView(CCSize(1136, 640));
        CCScene* scene = CCScene::create();
        for (int g = 0; g < groups; ++g) {
            CCNode* group = CCNode::create();
            group->setPosition(CCPoint(10.0f * g, 5.0f * g));
            scene->addChild(group, g % 3 - 1);
            for (int i = 0; i < count / groups; ++i) {
                CCNodeRGBA* node = CCNodeRGBA::create();
                node->setContentSize(CCSize(32, 32));
                node->setAnchorPoint(CCPoint(0.5f, 0.5f));
                node->setPosition(CCPoint(static_cast<float>(i % 40) * 28, static_cast<float>(i / 40) * 24));
                group->addChild(node, i % 5 - 2);
                animate(node, i);
            }
        }
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // Let the scene enter, the pools settle and every sequence turn over once.
        for (int i = 0; i < 150; ++i) frame();
    }
    ~SceneFixture() { director->setFrameClock(nullptr); }

    void frame() {
        clock.advance(kFrame);
        director->mainLoop();
    }

    CCDirector* director;
    CCVirtualClock clock{1.0};
};

void runFrames(benchmark::State& state, SceneFixture& fixture, int nodes) {
    const long before = bench_support::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        fixture.frame();
        ++frames;
    }
    const long allocations = bench_support::allocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["nodes"] = nodes;
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(frames),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1,000 nodes under one scene, each spinning and moving: actions stepped, the tree visited.
void BM_DirectorFrame_1000Nodes_2Actions(benchmark::State& state) {
    SceneFixture fixture(1000, 1);
    runFrames(state, fixture, 1000);
}
BENCHMARK(BM_DirectorFrame_1000Nodes_2Actions)->Unit(benchmark::kMicrosecond);

// The same nodes spread over 10 groups of mixed z-order (deeper transforms, more sorting).
void BM_DirectorFrame_1000Nodes_10Groups(benchmark::State& state) {
    SceneFixture fixture(1000, 10);
    runFrames(state, fixture, 1000);
}
BENCHMARK(BM_DirectorFrame_1000Nodes_10Groups)->Unit(benchmark::kMicrosecond);

// The visit alone: the tree walk with transforms, no actions stepped.
void BM_SceneVisit_1000Nodes(benchmark::State& state) {
    SceneFixture fixture(1000, 1);
    CCNode* scene = fixture.director->getRunningScene();
    const long before = bench_support::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        scene->visit();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_support::allocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SceneVisit_1000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
