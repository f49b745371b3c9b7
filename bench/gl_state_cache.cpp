// Cost of the GL state cache and the uniform value cache against calling GL directly, on a
// headless Mesa context, and the GL calls a frame of many same-state draws makes through them.

#include <benchmark/benchmark.h>

#include "engine/math/kmGLMatrix.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "support/headless_view.h"

using namespace engine;

namespace {

// Repeats one unchanging piece of GL state per benchmark, through the engine's wrappers in the
// Cached ones and straight to GL in the Direct ones, so each pair shows what the cache saves.
// Every benchmark calls this first and skips itself if there is no view. The state cache outlives
// a single benchmark, so those that switch program or texture behind its back invalidate it before
// they end. The last benchmark counts GL calls as well as time.
bool ensureContext() { return bench_support::headlessView(480, 320) != nullptr; }

// Needs a GL context, so callers run ensureContext first. They fetch the program once before their
// loop, which keeps the lookup by key out of the timing, and do not release it.
CCGLProgram* program() {
    return CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
}

void BM_UseProgramRepeated_Cached(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    const GLuint name = program()->getProgram();
    // Only the first pass can change the current program; the rest measure a call that has nothing
    // to do.
    for (auto _ : state) ccGLUseProgram(name);
}
BENCHMARK(BM_UseProgramRepeated_Cached);

void BM_UseProgramRepeated_Direct(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    const GLuint name = program()->getProgram();
    for (auto _ : state) glUseProgram(name);
    // The cache did not see the program set above. If it kept its old record, a later
    // ccGLUseProgram could skip a switch that is needed.
    ccGLInvalidateStateCache();
}
BENCHMARK(BM_UseProgramRepeated_Direct);

void BM_BindTextureRepeated_Cached(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    GLuint texture = 0;
    glGenTextures(1, &texture);
    for (auto _ : state) ccGLBindTexture2D(texture);
    // GL can hand out a deleted name again, so the deletion goes through the engine's call rather
    // than leave the cache with a stale binding.
    ccGLDeleteTexture(texture);
}
BENCHMARK(BM_BindTextureRepeated_Cached);

void BM_BindTextureRepeated_Direct(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    GLuint texture = 0;
    glGenTextures(1, &texture);
    for (auto _ : state) {
        // Choosing the unit and binding are two GL calls per pass, where the cached version makes
        // one wrapper call.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ccGLInvalidateStateCache();
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_BindTextureRepeated_Direct);

void BM_UnchangedMatrixUniform_Cached(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    CCGLProgram* p = program();
    p->use();
    const GLint location = p->getUniformLocation(kCCUniformMVPMatrix);
    // The identity matrix never changes, so passes after the first send a value the program
    // already has.
    GLfloat matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) p->setUniformLocationWithMatrix4fv(location, matrix, 1);
}
BENCHMARK(BM_UnchangedMatrixUniform_Cached);

void BM_UnchangedMatrixUniform_Direct(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    CCGLProgram* p = program();
    // glUniformMatrix4fv writes to the program in use, so this must come before the loop.
    p->use();
    const GLint location = p->getUniformLocation(kCCUniformMVPMatrix);
    GLfloat matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}
BENCHMARK(BM_UnchangedMatrixUniform_Direct);

// The state a sprite sets before each of its draws, for `range(0)` sprites sharing a texture,
// program and blend function: GL calls per frame reach GL only when something changes.
void BM_SameStateDrawSetupPerFrame(benchmark::State& state) {
    if (!ensureContext()) return state.SkipWithError("no GL context");
    GLuint texture = 0;
    // Reserves a name without any image; that is enough, as nothing is drawn.
    glGenTextures(1, &texture);
    CCGLProgram* p = program();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    // Nothing in the loop touches the matrix stack, so all the sprites share this matrix.
    kmGLLoadIdentity();
    uint64_t calls = 0;
    for (auto _ : state) {
        const ccGLCallCounts before = ccGLGetCallCounts();
        for (int64_t sprite = 0; sprite < state.range(0); ++sprite) {
            p->use();
            p->setUniformsForBuiltins();
            ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            ccGLBindTexture2D(texture);
            ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        }
        // Overwritten rather than summed, so the counter shows the last frame alone. State set for
        // the first time in an early frame drops out: a total of 40 both before and after reports
        // 0.
        calls = ccGLGetCallCounts().total() - before.total();
    }
    state.counters["gl_calls_per_frame"] = static_cast<double>(calls);
    // No pointers were set for these arrays, so leaving them enabled could make a later draw read
    // from nowhere.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
    ccGLDeleteTexture(texture);
}
// Two sizes show whether the calls per frame grow with the number of sprites.
BENCHMARK(BM_SameStateDrawSetupPerFrame)->Arg(100)->Arg(1000);

}  // namespace
