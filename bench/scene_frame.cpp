// Frame cost of the director's loop over a scene of moving nodes (actions stepped, the tree
// visited), and proof that a steady frame allocates nothing. The last bench draws the nodes
// as sprites on a headless GL view (SDL_VIDEODRIVER=offscreen) and counts the GL calls a
// frame makes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCFrameClock.h"
#include "engine/textures/CCTexture2D.h"
#include "support/allocation_counter.h"
#include "support/headless_view.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// Two endless actions per node: a spin and a back-and-forth move.
void animate(CCNode* node, int index) {
    node->runAction(CCRepeatForever::create(CCRotateBy::create(2.0f + (index % 7) * 0.1f, 360)));
    node->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(CCSequence::create(
        CCMoveBy::create(1.0f, CCPoint(50, 0)), CCMoveBy::create(1.0f, CCPoint(-50, 0)), nullptr))));
}

// The headless GL view, made the director's view on first use; false without GL.
bool attachHeadlessView(CCDirector* director) {
    static EAGLView* view = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        view = bench_support::headlessView(1136, 640);
        if (!view) return false;
        CCEGLView* glView = CCEGLView::sharedOpenGLView();
        glView->setDesignResolutionSize(1136, 640, kResolutionExactFit);
        director->setOpenGLView(glView);
    }
    return view != nullptr;
}

// A 32 x 32 opaque texture the sprites share (one texture: the draws differ only in quad).
CCTexture2D* makeTexture() {
    const std::vector<unsigned char> pixels(32 * 32 * 4, 0xC0);
    auto* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CCSize(32, 32));
    return texture;
}

// A scene of `groups` layers holding `count / groups` nodes each, running on the director.
// Without a texture the nodes draw nothing; with one they are sprites of it.
struct SceneFixture {
    SceneFixture(int count, int groups, CCTexture2D* texture = nullptr) {
        director = CCDirector::sharedDirector();
        director->setFrameClock(&clock);
        if (!texture) director->setWinSizeFromView(CCSize(1136, 640));
        CCScene* scene = CCScene::create();
        for (int g = 0; g < groups; ++g) {
            CCNode* group = CCNode::create();
            group->setPosition(CCPoint(10.0f * g, 5.0f * g));
            scene->addChild(group, g % 3 - 1);
            for (int i = 0; i < count / groups; ++i) {
                CCNodeRGBA* node = texture ? CCSprite::createWithTexture(texture) : CCNodeRGBA::create();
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
    g_uNumberOfDraws = 0;  // the statistics display, which resets it, stays off
    const ccGLCallCounts glBefore = ccGLGetCallCounts();
    const long before = bench_support::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        fixture.frame();
        ++frames;
    }
    const long allocations = bench_support::allocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    const ccGLCallCounts& glAfter = ccGLGetCallCounts();
    const auto perFrame = [frames](uint64_t count) {
        return static_cast<double>(count) / static_cast<double>(frames);
    };
    state.counters["gl_calls_per_frame"] = perFrame(glAfter.total() - glBefore.total());
    state.counters["gl_uniforms_per_frame"] = perFrame(glAfter.uniform - glBefore.uniform);
    state.counters["draws_per_frame"] = static_cast<double>(g_uNumberOfDraws) / static_cast<double>(frames);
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

// The first bench's scene drawn: the nodes are sprites of one texture on a headless GL view,
// each frame cleared and presented. GL calls are those through the state cache.
void BM_DirectorFrame_1000Sprites_2Actions_GL(benchmark::State& state) {
    CCDirector* director = CCDirector::sharedDirector();
    if (!attachHeadlessView(director)) return state.SkipWithError("no headless GL view");
    CCTexture2D* texture = makeTexture();
    {
        SceneFixture fixture(1000, 1, texture);
        runFrames(state, fixture, 1000);
    }
    texture->release();
}
BENCHMARK(BM_DirectorFrame_1000Sprites_2Actions_GL)->Unit(benchmark::kMicrosecond);

}  // namespace
