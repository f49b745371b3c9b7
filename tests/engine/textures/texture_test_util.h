#pragma once
// Helpers shared by the texture tests of this folder: fixture paths, temporary folders, and
// a GL test base that draws a texture as a screen-aligned quad in a pixel-for-pixel frame.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "support/gl_fixture.h"
#include "support/gl_projection.h"
#include "support/temp_files.h"

namespace texture_test {

// The key the fixture script enciphers with.
constexpr uint32_t kKey[4] = {0x0BADC0DE, 0x5EED1234, 0xCAFEF00D, 0x13572468};

inline std::string dataPath(const std::string& name) {
    return std::string(LF_TEST_SOURCE_DIR) + "/engine/textures/data/" + name;
}

using lftest::readFile;
using lftest::writeFile;

class TempFolder : public lftest::TempFolder {
public:
    TempFolder() : lftest::TempFolder("lf_tex") {}
};

// A 480 x 320 frame whose projection maps one unit to one pixel, origin bottom left.
class TextureGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        engine::ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
        engine::CCTexture2D::setDefaultAlphaPixelFormat(engine::kCCTexture2DPixelFormat_RGBA8888);
        engine::CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
        lftest::loadPixelProjection();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    void TearDown() override {
        engine::CCPoolManager::sharedPoolManager()->pop();
        engine::CCTextureCache::purgeSharedTextureCache();
        engine::ccGLEnableVertexAttribs(engine::kCCVertexAttribFlag_None);
        engine::ccGLBindTexture2D(0);
        engine::CCShaderCache::purgeSharedShaderCache();
        GLTest::TearDown();
        engine::kmGLFreeAll();
    }

    // Draws the whole texture over the pixels (x0, y0)-(x1, y1) with its own program and no
    // blending. Texture row 0 (the first row of the data) lands at y0.
    static void drawTexture(engine::CCTexture2D* texture, float x0, float y0, float x1, float y1) {
        using namespace engine;
        CCGLProgram* program = texture->getShaderProgram();
        ASSERT_NE(program, nullptr);
        program->use();
        program->setUniformsForBuiltins();
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        ccGLBindTexture2D(texture->getName());
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
        const GLfloat s = texture->getMaxS();
        const GLfloat t = texture->getMaxT();
        const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const GLfloat coords[] = {0, 0, s, 0, 0, t, s, t};
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    static GLint minFilterOf(engine::CCTexture2D* texture) {
        engine::ccGLBindTexture2D(texture->getName());
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }
};

}  // namespace texture_test
