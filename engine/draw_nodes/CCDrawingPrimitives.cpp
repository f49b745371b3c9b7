/*
 * Holds one retained shader program for the primitives, with a flag that follows whether it is
 * set.
 */
#include "engine/draw_nodes/CCDrawingPrimitives.h"

#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"

namespace engine {

namespace {
CCGLProgram* s_pShader = nullptr;
bool s_bInitialized = false;
}  // namespace

void ccDrawFree() {
    CC_SAFE_RELEASE_NULL(s_pShader);
    s_bInitialized = false;
}

bool ccDrawIsInitialized() { return s_bInitialized; }

void ccDrawSetProgram(CCGLProgram* program) {
    // Retained before the old one is released, so that setting the program already held cannot
    // destroy it.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(s_pShader);
    s_pShader = program;
    s_bInitialized = program != nullptr;
}

}  // namespace engine
