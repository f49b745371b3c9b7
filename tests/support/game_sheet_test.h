#pragma once
// Base of the game's GL tests: the headless GL context with a pixel-for-point projection, a
// folder of sheets packed for the test on the resource search path, and the caches emptied
// after every test.

#include <string>
#include <vector>

#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "support/engine_gl_test.h"
#include "support/sheet_fixture.h"
#include "support/temp_files.h"

namespace lftest {

class GameSheetTest : public EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        savedSearchPaths = engine::CCFileUtils::sharedFileUtils()->getSearchPaths();
        engine::CCFileUtils::sharedFileUtils()->addSearchPath(sheets.path().c_str());
    }

    void TearDown() override {
        EngineGLTest::TearDown();
        engine::CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        engine::CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        razorbill::RZPlatformInfo::reset();
        razorbill::RZResolutionHelper::purgeResolutionHelper();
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
