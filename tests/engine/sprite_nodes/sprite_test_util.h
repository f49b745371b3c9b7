#pragma once
// Shared by the sprite tests: fixture paths and a GL test of the 480 x 320 frame whose
// projection maps one unit to one pixel (origin bottom left), with the sprite caches emptied
// after every test.

#include <string>

#include "engine/CCDirector.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "support/engine_gl_test.h"

namespace sprite_test {

inline std::string dataPath(const std::string& name) {
    return std::string(LF_TEST_SOURCE_DIR) + "/engine/sprite_nodes/data/" + name;
}

class SpriteGLTest : public lftest::EngineGLTest {
protected:
    static void clearTo(float r, float g, float b, float a) {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    }
};

}  // namespace sprite_test
