#pragma once
// Shared by the sprite tests: fixture paths and a GL test whose projection maps one unit to
// one pixel (origin bottom left), with the sprite caches emptied after every test.

#include <string>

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
#include "support/gl_fixture.h"

namespace sprite_test {

inline std::string dataPath(const std::string& name) {
    return std::string(LF_TEST_SOURCE_DIR) + "/engine/sprite_nodes/data/" + name;
}

class SpriteGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        using namespace engine;
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        CCDirector::sharedDirector()->setContentScaleFactor(1.f);
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, 480, 0, 320, -1024, 1024);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    void TearDown() override {
        using namespace engine;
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

    static void clearTo(float r, float g, float b, float a) {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    }
};

}  // namespace sprite_test
