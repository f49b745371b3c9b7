// Cost of drawing a texture atlas whose quads all move every frame, through vertex-array
// objects and buffer mapping and through the plain GL path, on a headless Mesa context
// (glFinish after every frame, so the GPU's share counts).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/cocoa/CCGeometry.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "support/headless_view.h"

using namespace engine;

namespace {

bool ensureContext() { return bench_support::headlessView(1136, 640) != nullptr; }

void drawMovingQuads(benchmark::State& state, bool extensions) {
    // Leaves before anything is allocated or any global setting is changed, so there is nothing to
    // undo.
    if (!ensureContext()) return state.SkipWithError("no GL context");
    const unsigned int count = static_cast<unsigned int>(state.range(0));
    // A setting of the whole class, made before the atlas exists so that it sees one path from its
    // creation to its last draw.
    CCTextureAtlas::setUseGLExtensions(extensions);

    std::vector<unsigned char> pixels(32 * 32 * 4, 255);
    CCTexture2D* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CCSize(32, 32));
    CCTextureAtlas* atlas = new CCTextureAtlas();
    atlas->initWithTexture(texture, count);
    ccV3F_C4B_T2F_Quad quad{};
    // Zeroed quads only bring the atlas up to count entries; each frame overwrites their contents.
    for (unsigned int i = 0; i < count; ++i) atlas->insertQuad(&quad, i);

    kmMat4 ortho;
    // One unit is one pixel of the 1136x640 view, with the origin at the bottom left.
    kmMat4OrthographicProjection(&ortho, 0, 1136, 0, 640, -1, 1);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);

    float shift = 0;
    for (auto _ : state) {
        // Runs 1, 2 and so on to 101, then back to 0, so positions differ from one frame to the
        // next but stay bounded.
        shift = shift > 100 ? 0 : shift + 1;
        ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (unsigned int i = 0; i < count; ++i) {
            // Spreads the quads without random numbers, so every run draws the same picture: quad
            // 30 gets x = 1110 % 1100 = 10 plus the shift, and y = 2730 % 600 = 330.
            const float x = static_cast<float>((i * 37) % 1100) + shift;
            const float y = static_cast<float>((i * 91) % 600);
            // Texture rows run downward, so the top corners take v = 0 and the bottom ones v = 1.
            quads[i].tl = {{x, y + 32, 0}, {255, 255, 255, 255}, {0, 0}};
            quads[i].bl = {{x, y, 0}, {255, 255, 255, 255}, {0, 1}};
            quads[i].tr = {{x + 32, y + 32, 0}, {255, 255, 255, 255}, {1, 0}};
            quads[i].br = {{x + 32, y, 0}, {255, 255, 255, 255}, {1, 1}};
        }
        glClear(GL_COLOR_BUFFER_BIT);
        program->use();
        program->setUniformsForBuiltins();
        ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        atlas->drawQuads();
        glFinish();
    }
    // An average over the run: 500 uploads in 500 frames show as 1.
    state.counters["uploads_per_frame"] =
        static_cast<double>(atlas->getVertexUploads()) / static_cast<double>(state.iterations());
    // The atlas goes before the texture it draws with; both references come from new above.
    atlas->release();
    texture->release();
    // Put back so that a benchmark run after the plain GL one does not inherit its setting.
    CCTextureAtlas::setUseGLExtensions(true);
}

void BM_AtlasMovingQuads_Extensions(benchmark::State& state) { drawMovingQuads(state, true); }
// The largest case has 16384 x 4 = 65536 vertices, as many as 16-bit indices can address.
BENCHMARK(BM_AtlasMovingQuads_Extensions)->Arg(1000)->Arg(10000)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_AtlasMovingQuads_PlainGL(benchmark::State& state) { drawMovingQuads(state, false); }
BENCHMARK(BM_AtlasMovingQuads_PlainGL)->Arg(1000)->Arg(10000)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace
