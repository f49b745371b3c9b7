/*
 * Compares what the GL state cache lets through with what GL itself reports. GLCallCounter counts
 * the calls that reach GL, and glGet queries confirm that the state left behind is right. Counts
 * are running totals, so later expectations in a test include its earlier calls. The cache works
 * from its own record of GL state, so a direct GL call that changes the same state has to be
 * undone before the cache is used again.
 */
#include <gtest/gtest.h>

#include "engine/shaders/ccGLStateCache.h"
#include "support/gl_fixture.h"

using namespace engine;
using lftest::GLCallCounter;

namespace {

class GLStateCacheTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glGenTextures(3, textures);
    }
    void TearDown() override {
        // Deletion goes through the cache so that no record of these names survives into the next
        // test. A name a test has already deleted is harmless here, as GL ignores unknown texture
        // names.
        for (GLuint texture : textures) ccGLDeleteTexture(texture);
        GLTest::TearDown();
    }

    // Asks GL, not the cache, which texture a unit holds. The query works only on the active unit,
    // so the unit is switched with a direct call and then put back, leaving the cache's record
    // true.
    static GLint boundTextureOnUnit(GLuint unit) {
        GLint previous = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &previous);
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(static_cast<GLenum>(previous));
        return name;
    }

    // A linked program that draws nothing in particular.
    static GLuint linkedProgram() {
        const char* vertex = "attribute vec4 p; void main() { gl_Position = p; }";
        const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
        const GLuint program = glCreateProgram();
        for (GLenum type : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
            const GLuint shader = glCreateShader(type);
            const char* source = type == GL_VERTEX_SHADER ? vertex : fragment;
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // An attached shader is only marked for deletion and goes away with the program, so
            // the caller has just the program to delete.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        return program;
    }

    static bool attribEnabled(GLuint index) {
        GLint enabled = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        return enabled != 0;
    }

    GLuint textures[3] = {0, 0, 0};
};

TEST_F(GLStateCacheTest, RedundantProgramSwitchesCostNothingUntilInvalidated) {
    const GLuint program = linkedProgram();
    GLCallCounter calls;
    ccGLUseProgram(program);
    ccGLUseProgram(program);
    ccGLUseProgram(program);
    EXPECT_EQ(calls.delta().useProgram, 1u);

    // After this the cache no longer assumes which program is current, so the same name is sent to
    // GL once more.
    ccGLInvalidateStateCache();
    ccGLUseProgram(program);
    EXPECT_EQ(calls.delta().useProgram, 2u);

    // Deleting the current program forgets it: a later program with the same name is used.
    ccGLDeleteProgram(program);
    const GLuint next = linkedProgram();
    // GL may give the new program the old one's name. If the cache still held that name, the
    // switch would be skipped and the count would stay at 0.
    calls.reset();
    ccGLUseProgram(next);
    EXPECT_EQ(calls.delta().useProgram, 1u);
    // GL puts off deleting a program while it is current, so it is switched out first.
    ccGLUseProgram(0);
    ccGLDeleteProgram(next);
}

TEST_F(GLStateCacheTest, OneZeroBlendTurnsBlendingOffAndOtherPairsSetTheFunction) {
    GLCallCounter calls;
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    GLint dest = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &dest);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(dest, GL_ONE_MINUS_SRC_ALPHA);

    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls.delta().blendFunc, 1u);

    // Source times one plus destination times zero is just the source, so switching blending off
    // gives the same picture.
    ccGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The function itself was left alone.
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(calls.delta().blendFunc, 1u);
    // One enable for the first pair and one disable for GL_ONE, GL_ZERO.
    EXPECT_EQ(calls.delta().blendToggle, 2u);
}

TEST_F(GLStateCacheTest, TextureBindsSkipRepeatsAndSelectAUnitOnlyWhenItChanges) {
    GLCallCounter calls;
    ccGLBindTexture2D(textures[0]);
    ccGLBindTexture2D(textures[0]);
    EXPECT_EQ(calls.delta().bindTexture, 1u);

    ccGLBindTexture2DN(1, textures[1]);
    // The unit is already active and only the texture differs, so this adds a bind but no unit
    // switch.
    ccGLBindTexture2DN(1, textures[2]);
    EXPECT_EQ(calls.delta().bindTexture, 3u);
    EXPECT_EQ(calls.delta().activeTexture, 2u);  // unit 0 once, unit 1 once
    EXPECT_EQ(ccGLActiveTextureUnit(), 1);

    // A bind on unit 0 after unit 1 must select unit 0 again, or it lands on unit 1.
    ccGLBindTexture2DN(0, textures[1]);
    EXPECT_EQ(boundTextureOnUnit(0), static_cast<GLint>(textures[1]));
    EXPECT_EQ(boundTextureOnUnit(1), static_cast<GLint>(textures[2]));
}

TEST_F(GLStateCacheTest, CachedBindStillSelectsItsUnitSoParametersReachThatTexture) {
    ccGLBindTexture2DN(0, textures[0]);
    ccGLBindTexture2DN(1, textures[1]);
    // Already bound on unit 0: no new bind, but unit 0 must be the active one again.
    ccGLBindTexture2DN(0, textures[0]);
    EXPECT_EQ(ccGLActiveTextureUnit(), 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // This changes whichever texture is bound on the active unit. Had the repeated bind been
    // skipped without selecting unit 0, the filter would have gone to textures[1].
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Switches units behind the cache's back and leaves the last one active, so the test has to
    // restore unit 0 afterwards.
    auto magFilterOf = [](GLuint unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        return filter;
    };
    EXPECT_EQ(magFilterOf(0), GL_NEAREST);
    EXPECT_EQ(magFilterOf(1), GL_LINEAR);  // the texture on unit 1 keeps GL's default
    glActiveTexture(GL_TEXTURE0);          // where the cache believes it is
}

TEST_F(GLStateCacheTest, DeletedTextureIsForgottenOnEveryUnit) {
    ccGLBindTexture2DN(0, textures[0]);
    ccGLBindTexture2DN(3, textures[0]);
    ccGLDeleteTexture(textures[0]);
    // -1 marks a unit whose binding is unknown, so any later bind there goes through to GL.
    EXPECT_EQ(ccGLBoundTexture2D(0), -1);
    EXPECT_EQ(ccGLBoundTexture2D(3), -1);

    // GL may hand the same name out again; binding it must reach GL on both units.
    GLuint reused = 0;
    glGenTextures(1, &reused);
    GLCallCounter calls;
    ccGLBindTexture2DN(3, reused);
    ccGLBindTexture2DN(0, reused);
    // One bind for each unit. A stale record on either would swallow its bind if the name came
    // back.
    EXPECT_EQ(calls.delta().bindTexture, 2u);
    EXPECT_EQ(boundTextureOnUnit(3), static_cast<GLint>(reused));
    EXPECT_EQ(boundTextureOnUnit(0), static_cast<GLint>(reused));
    ccGLDeleteTexture(reused);
}

TEST_F(GLStateCacheTest, VertexAttribFlagsToggleOnlyTheAttributesThatChange) {
    GLCallCounter calls;
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    EXPECT_EQ(calls.delta().vertexAttribArray, 3u);

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);  // 5
    // Going from three attributes to two switches off colour alone, so the total rises by 1, from
    // 3 to 4.
    EXPECT_EQ(calls.delta().vertexAttribArray, 4u);
    EXPECT_TRUE(attribEnabled(kCCVertexAttrib_Position));
    EXPECT_FALSE(attribEnabled(kCCVertexAttrib_Color));
    EXPECT_TRUE(attribEnabled(kCCVertexAttrib_TexCoords));

    // The same mask written as a number: nothing differs, so no call is made.
    ccGLEnableVertexAttribs(5);
    EXPECT_EQ(calls.delta().vertexAttribArray, 4u);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
    EXPECT_FALSE(attribEnabled(kCCVertexAttrib_Position));
}

TEST_F(GLStateCacheTest, VertexArrayBindsSkipRepeatsAndAttribsUnbindTheArray) {
    // Vertex arrays are an optional extension in OpenGL ES 2, so the test is skipped where the
    // driver lacks them.
    if (!ccGLSupportsVertexArrays()) GTEST_SKIP() << "driver without OES vertex array objects";
    GLuint vao = 0;
    ccGLGenVertexArrays(1, &vao);
    GLCallCounter calls;
    ccGLBindVAO(vao);
    ccGLBindVAO(vao);
    EXPECT_EQ(calls.delta().bindVAO, 1u);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(vao));

    // Attribute switches are recorded in whichever vertex array is bound. The helper therefore
    // returns to array 0 first, which keeps vao untouched and accounts for the second bind.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(calls.delta().bindVAO, 2u);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
    ccGLDeleteVertexArrays(1, &vao);
}

}  // namespace
