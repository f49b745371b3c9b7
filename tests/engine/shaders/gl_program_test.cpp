/*
 * Draws small shapes with the built-in shader programs and reads pixels back, then covers uniform
 * caching and the ways a program can fail to build. The fixture sets up a pixel-sized projection,
 * so quad corners are given directly in pixels. A drawing test fetches a program by key, makes it
 * current, sends the matrices and its own uniforms, points the attributes at client memory and
 * draws a strip. The program cache, matrix stacks and enabled attributes are shared state, which
 * the fixture clears after each test. The last tests build their own programs instead of taking
 * them from the cache.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "support/gl_fixture.h"
#include "support/gl_projection.h"

using namespace engine;
using lftest::GLCallCounter;
using lftest::nearColor;
using lftest::pixelAt;
using lftest::RGBA;

namespace {

// The cache test expects exactly as many distinct GL programs as there are keys here, so adding or
// dropping a key means changing the 9 it checks.
const char* const kAllKeys[] = {
    kCCShader_PositionTextureColor, kCCShader_PositionTextureColorAlphaTest, kCCShader_PositionColor,
    kCCShader_PositionTexture,      kCCShader_PositionTexture_uColor,        kCCShader_PositionTextureA8Color,
    kCCShader_Position_uColor,      kCCShader_PositionLengthTexureColor,     kCCShader_ControlSwitch,
};

// A frame of 480 x 320 with a pixel-for-pixel orthographic projection.
class GLProgramTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        lftest::loadPixelProjection();
        // The tests pass plain array addresses to glVertexAttribPointer. With a buffer bound, GL
        // would read those addresses as offsets into the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Undoes what would otherwise leak into the next test: enabled attributes, cached programs and
    // the matrix stacks, including translations that tests apply without popping them.
    void TearDown() override {
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
        CCShaderCache::purgeSharedShaderCache();
        GLTest::TearDown();
        kmGLFreeAll();
    }

    // A quad of the given corners, as a triangle strip.
    static void quadPositions(float x0, float y0, float x1, float y1, GLfloat out[8]) {
        // Strip order is (x0, y0), (x1, y0), (x0, y1), (x1, y1): the first three corners make one
        // triangle and the last three the other. Texture coordinates and colours in the tests
        // follow the same order.
        const GLfloat positions[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        for (int i = 0; i < 8; ++i) out[i] = positions[i];
    }

    // Leaves the new texture bound on the active unit. The caller owns the name and gives it back
    // with ccGLDeleteTexture, so that the state cache forgets it too.
    static GLuint makeTexture(int width, int height, GLenum format, const void* pixels) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        ccGLBindTexture2D(texture);
        // Rows are packed without padding. The default alignment of 4 would expect a row of two
        // alpha bytes to take four.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // OpenGL ES 2 does no conversion on upload, so the internal format must equal the pixel
        // format.
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        // The default minifying filter needs mipmaps, and without them the texture is incomplete
        // and cannot be sampled properly. Nearest filtering also keeps the two texels from
        // blending, so exact colours can be expected.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }
};

TEST_F(GLProgramTest, CacheBuildsNineDistinctLinkedProgramsByKey) {
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    ASSERT_NE(cache, nullptr);
    // GL names go into a set, so two keys that share one program would shrink the count.
    std::set<GLuint> names;
    for (const char* key : kAllKeys) {
        CCGLProgram* program = cache->programForKey(key);
        ASSERT_NE(program, nullptr) << key;
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
        // This lookup takes the index of a built-in uniform, unlike getUniformLocationForName,
        // which takes its name in the shader. GL reports -1 for a uniform the linked program does
        // not use.
        EXPECT_NE(program->getUniformLocation(kCCUniformMVPMatrix), -1) << key;
        EXPECT_FALSE(program->usesTime()) << key;
        names.insert(program->getProgram());
    }
    EXPECT_EQ(names.size(), 9u);
    // An unknown key and a null key both give null rather than some default program.
    EXPECT_EQ(cache->programForKey("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(cache->programForKey(nullptr), nullptr);

    // Attributes sit at their fixed indices.
    CCGLProgram* program = cache->programForKey(kCCShader_PositionLengthTexureColor);
    EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_color"), kCCVertexAttrib_Color);
    EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_texCoord"), kCCVertexAttrib_TexCoords);
    // This program calls its position attribute aVertex, yet it must land on the common index,
    // because callers set up attributes by index without knowing the shader's names.
    program = cache->programForKey(kCCShader_Position_uColor);
    EXPECT_EQ(glGetAttribLocation(program->getProgram(), "aVertex"), kCCVertexAttrib_Position);
}

TEST_F(GLProgramTest, UniformColourProgramFillsExactlyTheQuad) {
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    // Uniform calls act on the current program, so use() comes before any setter.
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4f(program->getUniformLocationForName("u_color"), 1, 0, 0, 1);
    program->setUniformLocationWith1f(program->getUniformLocationForName("u_pointSize"), 1);

    GLfloat positions[8];
    quadPositions(100, 50, 200, 150, positions);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // GL fills a pixel when its centre lies inside the shape. Column 199 has its centre at 199.5,
    // inside the right edge at 200, while column 200 has it at 200.5, outside. The same rule puts
    // row 149 in and row 150 out.
    EXPECT_EQ(pixelAt(100, 50), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(150, 100), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(199, 149), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(99, 100), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(200, 100), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(150, 150), (RGBA{0, 0, 0, 0}));
}

TEST_F(GLProgramTest, ModelViewMovesTheQuad) {
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    // The translation has to come before setUniformsForBuiltins, which sends the matrices as they
    // stand at that moment. The 10 x 10 quad then covers 200 to 210 across and 100 to 110 up.
    kmGLTranslatef(200, 100, 0);
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4f(program->getUniformLocationForName("u_color"), 0, 0, 1, 1);

    GLfloat positions[8];
    quadPositions(0, 0, 10, 10, positions);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    EXPECT_EQ(pixelAt(205, 105), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(5, 5), (RGBA{0, 0, 0, 0}));
}

TEST_F(GLProgramTest, VertexColourAndTexturedProgramsDrawWhatTheirTableSays) {
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    // A 2 x 1 texture: opaque green on the left, half-transparent white on the right.
    const unsigned char rgba[8] = {0, 255, 0, 255, 255, 255, 255, 128};
    const GLuint texture = makeTexture(2, 1, GL_RGBA, rgba);
    const unsigned char alpha[2] = {255, 0};
    const GLuint alphaTexture = makeTexture(2, 1, GL_ALPHA, alpha);

    GLfloat positions[8];
    const GLfloat texCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // White vertices leave the texture's colours as they are, so the pixels below show the texels
    // themselves.
    const GLubyte colours[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                 255, 255, 255, 255, 255, 255, 255, 255};
    const GLubyte blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};

    // Position + colour: the vertex colour.
    CCGLProgram* program = cache->programForKey(kCCShader_PositionColor);
    program->use();
    program->setUniformsForBuiltins();
    quadPositions(0, 0, 40, 40, positions);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, blue);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixelAt(20, 20), (RGBA{0, 0, 255, 255}));

    // Texture x vertex colour.
    ccGLBindTexture2D(texture);
    program = cache->programForKey(kCCShader_PositionTextureColor);
    program->use();
    program->setUniformsForBuiltins();
    GLfloat texturedPositions[8];
    quadPositions(100, 0, 140, 40, texturedPositions);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, texturedPositions);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Pixel 110 has u = (110.5 - 100) / 40 = 0.26, in the left texel; pixel 130 has u = 0.76, in
    // the right one.
    EXPECT_EQ(pixelAt(110, 20), (RGBA{0, 255, 0, 255}));
    EXPECT_TRUE(nearColor(pixelAt(130, 20), RGBA{255, 255, 255, 128}, 1)) << pixelAt(130, 20);

    // Alpha test: the half-transparent texel is discarded at a threshold of 0.6.
    program = cache->programForKey(kCCShader_PositionTextureColorAlphaTest);
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith1f(program->getUniformLocationForName(kCCUniformAlphaTestValue), 0.6f);
    // The position attribute still points at this array, and client memory is read when the draw
    // call runs. Rewriting the array moves the quad without another glVertexAttribPointer call, so
    // the array must also stay alive until the draw.
    quadPositions(200, 0, 240, 40, texturedPositions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixelAt(210, 20), (RGBA{0, 255, 0, 255}));
    // The right texel's alpha is 128 / 255 = 0.502, below 0.6, so the fragment is dropped and the
    // cleared background stays.
    EXPECT_EQ(pixelAt(230, 20), (RGBA{0, 0, 0, 0}));

    // Alpha-only texture: colour from the vertices, coverage from the texture.
    ccGLBindTexture2D(alphaTexture);
    program = cache->programForKey(kCCShader_PositionTextureA8Color);
    program->use();
    program->setUniformsForBuiltins();
    quadPositions(300, 0, 340, 40, texturedPositions);
    // Only the colours change here; position and texture coordinate pointers carry over from the
    // draws above.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, blue);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixelAt(310, 20), (RGBA{0, 0, 255, 255}));
    // Zero coverage clears only the alpha. The blue stays because the fragment is written without
    // premultiplying or blending.
    EXPECT_EQ(pixelAt(330, 20), (RGBA{0, 0, 255, 0}));

    ccGLDeleteTexture(texture);
    ccGLDeleteTexture(alphaTexture);
}

TEST_F(GLProgramTest, LengthProgramKeepsTheUnitCircleOnly) {
    CCGLProgram* program =
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor);
    program->use();
    program->setUniformsForBuiltins();
    GLfloat positions[8];
    // The quad is 100 pixels wide and spans two units of texture coordinate, so one unit is 50
    // pixels and the centre lies at (150, 150).
    quadPositions(100, 100, 200, 200, positions);
    // Texture coordinates from (-1, -1) to (1, 1): a disc of radius 50 pixels.
    const GLfloat texCoords[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Half-transparent red, premultiplied by the vertex shader.
    const GLubyte colours[16] = {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128};
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // Red becomes 255 * 128 / 255 = 128 once multiplied by the alpha; the tolerance of 2 allows
    // for rounding in the shader.
    EXPECT_TRUE(nearColor(pixelAt(150, 150), RGBA{128, 0, 0, 128}, 2)) << pixelAt(150, 150);
    // Here both coordinates are (102.5 - 150) / 50 = -0.95, a length of about 1.34, beyond the
    // unit circle.
    EXPECT_EQ(pixelAt(102, 102), (RGBA{0, 0, 0, 0}));  // a corner, outside the disc
}

TEST_F(GLProgramTest, UnchangedUniformValuesAreSentOnce) {
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    program->use();
    const GLint color = program->getUniformLocationForName("u_color");
    // The counts grow from this point until reset(), so each expectation below is a running total,
    // not the cost of the last call.
    GLCallCounter calls;
    program->setUniformLocationWith4f(color, 0.5f, 0.25f, 0.125f, 1.0f);
    program->setUniformLocationWith4f(color, 0.5f, 0.25f, 0.125f, 1.0f);
    EXPECT_EQ(calls.delta().uniform, 1u);
    const GLfloat same[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    // The array setter is checked against the same stored value as the four-argument one, so
    // mixing the two forms does not send the value again.
    program->setUniformLocationWith4fv(color, same, 1);
    EXPECT_EQ(calls.delta().uniform, 1u);
    // A change in one component out of four is enough to send the whole value.
    program->setUniformLocationWith4f(color, 0.5f, 0.25f, 0.125f, 0.5f);
    EXPECT_EQ(calls.delta().uniform, 2u);
    GLfloat sent[4] = {0, 0, 0, 0};
    // Reads the value back from GL, which shows that the last change arrived and was not merely
    // counted.
    glGetUniformfv(program->getProgram(), color, sent);
    EXPECT_FLOAT_EQ(sent[3], 0.5f);

    // A missing location sends nothing.
    EXPECT_FALSE(program->updateUniformLocation(-1, same, sizeof(same)));

    // Unchanged matrices cost nothing either.
    program->setUniformsForBuiltins();
    // The call before this one brings the stored matrices up to date. Counting starts after it, so
    // the next call has nothing new to send.
    calls.reset();
    program->setUniformsForBuiltins();
    EXPECT_EQ(calls.delta().uniform, 0u);
    kmGLTranslatef(1, 0, 0);
    program->setUniformsForBuiltins();
    // Only the MVP changed among what the program uses (it has no CC_MVMatrix location).
    EXPECT_EQ(program->getUniformLocation(kCCUniformMVMatrix), -1);
    EXPECT_EQ(calls.delta().uniform, 1u);
}

// Both stages use built-in uniforms; strict GLSL ES linkers (Mesa among them) refuse a
// uniform whose precision differs between the stages.
TEST_F(GLProgramTest, BuiltinUniformsLinkWhenBothStagesUseThem) {
    // The CC_ uniforms are used without being declared here, so compiling succeeds only because
    // CCGLProgram supplies the declarations to both stages.
    const char* vertex = R"(
attribute vec4 a_position;
varying vec4 v_tint;
void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_tint = CC_Time + CC_Random01;
}
)";
    // Floats default to highp in a vertex shader while this one asks for lowp, so the defaults of
    // the two stages differ.
    const char* fragment = R"(
precision lowp float;
varying vec4 v_tint;
void main() {
    gl_FragColor = v_tint * CC_SinTime * CC_CosTime + CC_MVPMatrix[0] * CC_Time.x;
}
)";
    CCGLProgram* program = new CCGLProgram();
    ASSERT_TRUE(program->initWithVertexShaderByteArray(vertex, fragment));
    // An attribute index takes effect at the next link, so it must be bound before link(). Uniform
    // locations exist only after linking, which is why updateUniforms() follows it.
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    EXPECT_TRUE(program->link());
    program->updateUniforms();
    EXPECT_TRUE(program->usesTime());
    EXPECT_NE(program->getUniformLocation(kCCUniformRandom01), -1);
    program->release();
}

TEST_F(GLProgramTest, LinkFailureIsReportedWithTheLog) {
    // The stages disagree on the varying's type: compiles, but does not link.
    const char* vertex =
        "attribute vec4 a_position;\nvarying vec2 v_value;\n"
        "void main() { gl_Position = a_position; v_value = a_position.xy; }\n";
    const char* fragment = "varying lowp vec4 v_value;\nvoid main() { gl_FragColor = v_value; }\n";
    CCGLProgram* program = new CCGLProgram();
    // Each stage is valid on its own, so initialisation succeeds and the mismatch shows up only in
    // link().
    ASSERT_TRUE(program->initWithVertexShaderByteArray(vertex, fragment));
    // Capturing starts just before link(), so the text examined holds that call's output and
    // nothing from compiling.
    testing::internal::CaptureStdout();
    const bool linked = program->link();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(linked);
    EXPECT_NE(output.find("CCGLProgram::link(): program " + std::to_string(program->getProgram()) +
                          " failed to link: "),
              std::string::npos)
        << output;
    // The varying's name can come only from the linker's own log, so finding it shows that the log
    // was passed on.
    EXPECT_NE(output.find("v_value"), std::string::npos) << output;
    program->release();
}

using GLProgramDeathTest = GLProgramTest;

// A shader that does not compile stops the process with one line on standard error that
// names the stage and carries the driver's info log (Mesa names the undeclared identifier).
TEST_F(GLProgramDeathTest, ShaderThatDoesNotCompileStopsTheProcessSayingWhy) {
    // The threadsafe style runs the test binary again for each death check, so the child goes
    // through SetUp itself rather than continuing from a fork of a process that already uses GL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const brokenVertex = "void main() { gl_Position = nonsense; }";
    const char* const brokenFragment = "void main() { gl_FragColor = rubbish; }";
    const char* const goodVertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    // The null fragment source is never reached, because the vertex stage is compiled first and
    // ends the process. In the pattern, [^\n]* keeps the match on one line, so the identifier must
    // follow the message directly.
    EXPECT_DEATH(
        {
            CCGLProgram* program = new CCGLProgram();
            program->initWithVertexShaderByteArray(brokenVertex, nullptr);
        },
        "Engine: CCGLProgram::compileShader\\(\\): the vertex shader failed to compile: [^\n]*nonsense");
    // A valid vertex shader is needed to get as far as the fragment stage.
    EXPECT_DEATH(
        {
            CCGLProgram* program = new CCGLProgram();
            program->initWithVertexShaderByteArray(goodVertex, brokenFragment);
        },
        "Engine: CCGLProgram::compileShader\\(\\): the fragment shader failed to compile: [^\n]*rubbish");
}

}  // namespace
