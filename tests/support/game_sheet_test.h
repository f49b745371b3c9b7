#pragma once
// Base of the game's GL tests: the headless GL context with a pixel-for-point projection, a
// folder of sheets packed for the test on the resource search path, and the caches emptied
// after every test.

#include <string>
#include <vector>

#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "support/gl_fixture.h"
#include "support/sheet_fixture.h"
#include "support/temp_files.h"

namespace lftest {

class GameSheetTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        using namespace engine;
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        CCDirector::sharedDirector()->setContentScaleFactor(1.f);
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(frameWidth()), 0,
                                     static_cast<float>(frameHeight()), -1024, 1024);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
        CCFileUtils::sharedFileUtils()->addSearchPath(sheets.path().c_str());
    }

    void TearDown() override {
        using namespace engine;
        CCPoolManager::sharedPoolManager()->pop();
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
        ccGLBindTexture2D(0);
        CCShaderCache::purgeSharedShaderCache();
        razorbill::RZPlatformInfo::reset();
        razorbill::RZResolutionHelper::purgeResolutionHelper();
        GLTest::TearDown();
        kmGLFreeAll();
    }

    // Packs the frames as the sheet KEY and loads it into the sprite-frame cache.
    void loadSheet(const std::string& key, const std::vector<FrameSpec>& frames) {
        ASSERT_TRUE(writeSheet(sheets.path(), key, frames));
        engine::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
            (key + ".plist").c_str());
    }

    // The device the per-resolution values are chosen for.
    static void useDevice(bool tablet, float width, float height) {
        razorbill::RZPlatformInfo::setTablet(tablet);
        razorbill::RZPlatformInfo::setFrameSize(engine::CCSize(width, height));
        razorbill::RZResolutionHelper::purgeResolutionHelper();
    }

    TempFolder sheets{"lf_game_sheets"};
    std::vector<std::string> savedSearchPaths;
};

}  // namespace lftest
