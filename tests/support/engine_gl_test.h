#pragma once
// Base of the GL tests that draw through the engine's nodes: the headless context with a
// projection of one unit to one pixel over the whole frame (origin bottom left), RGBA 8888
// textures at content scale 1, and the engine's caches emptied after every test.

#include "support/gl_fixture.h"

namespace lftest {

class EngineGLTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace lftest
