/*
 * Brings the engine's shared state to a known start for each GL test, on top of the context and GL
 * state that the base fixture prepares. Teardown empties the caches before the base looks for GL
 * errors, so errors raised by the cleanup also fail the test.
 */
#include "support/engine_gl_test.h"

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace lftest {

void EngineGLTest::SetUp() {
    GLTest::SetUp();
    using namespace engine;
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    CCDirector::sharedDirector()->setContentScaleFactor(1.f);
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    // In a 480-pixel-wide frame x = 240 maps to clip 0 and x = 480 to 1, so node coordinates are
    // pixels.
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(frameWidth()), 0,
                                 static_cast<float>(frameHeight()), -1024, 1024);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void EngineGLTest::TearDown() {
    using namespace engine;
    // Autoreleased objects go first, so their references are dropped before the caches are purged.
    CCPoolManager::sharedPoolManager()->pop();
    CCDirector::sharedDirector()->setContentScaleFactor(1.f);
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
    ccGLBindTexture2D(0);
    CCShaderCache::purgeSharedShaderCache();
    GLTest::TearDown();
    kmGLFreeAll();
}

}  // namespace lftest
