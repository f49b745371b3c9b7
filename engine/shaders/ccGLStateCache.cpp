/*
 * Shadows the GL state that drawing changes over and over, so that a request for what is already
 * set returns before reaching GL. The requests compare their argument with one shared record,
 * store the new value there, issue the call and raise a counter for it. This holds only while that
 * state is changed through these functions; after direct GL calls the record has to be
 * invalidated. Invalidating leaves the counters alone.
 */
#include "engine/shaders/ccGLStateCache.h"

#include "engine/math/kmGLMatrix.h"

namespace engine {

namespace {

// -1 stands for unknown and equals no name in use, so the first request after a reset reaches GL.
// The vertex array and the attribute flags instead start at the values of a fresh context: 0 and
// disabled.
struct GLStateCache {
    GLint program = -1;
    GLint blendSource = -1;
    GLint blendDest = -1;
    GLint boundTextures[kCCMaxActiveTexture];
    // The unit glActiveTexture last selected; binds on another unit must select it first.
    GLint activeUnit = -1;
    GLuint vao = 0;
    bool attribEnabled[kCCVertexAttrib_MAX] = {false, false, false};

    GLStateCache() {
        for (GLint& name : boundTextures) name = -1;
    }
};

GLStateCache s_state;
ccGLCallCounts s_counts;

}  // namespace

void ccGLInvalidateStateCache() {
    kmGLFreeAll();
    s_state = GLStateCache();
}

void ccGLUseProgram(GLuint program) {
    if (static_cast<GLint>(program) != s_state.program) {
        s_state.program = static_cast<GLint>(program);
        glUseProgram(program);
        ++s_counts.useProgram;
    }
}

void ccGLDeleteProgram(GLuint program) {
    // GL may hand the freed name to the next program created. If it were still remembered here,
    // ccGLUseProgram would take that new program for the current one and skip the call.
    if (static_cast<GLint>(program) == s_state.program) s_state.program = -1;
    glDeleteProgram(program);
    ++s_counts.deleteProgram;
}

void ccGLBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (static_cast<GLint>(sfactor) == s_state.blendSource &&
        static_cast<GLint>(dfactor) == s_state.blendDest) {
        return;
    }
    s_state.blendSource = static_cast<GLint>(sfactor);
    s_state.blendDest = static_cast<GLint>(dfactor);
    // Source times one plus destination times zero is a plain overwrite, so no blend function is
    // set. The pair is still remembered, and the next different pair enables blending again.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        ++s_counts.blendToggle;
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        ++s_counts.blendToggle;
        ++s_counts.blendFunc;
    }
}

void ccSetProjectionMatrixDirty() {}

void ccGLEnableVertexAttribs(unsigned int flags) {
    // Enable flags belong to the bound vertex array object, and attribEnabled describes those of
    // array 0, so that one is bound first. Flags of 5 (binary 101) want attributes 0 and 2 on and
    // 1 off; attributes already in the wanted state cost no call.
    ccGLBindVAO(0);
    for (int attrib = 0; attrib < kCCVertexAttrib_MAX; ++attrib) {
        const bool wanted = (flags & (1u << attrib)) != 0;
        if (wanted == s_state.attribEnabled[attrib]) continue;
        if (wanted) {
            glEnableVertexAttribArray(static_cast<GLuint>(attrib));
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(attrib));
        }
        ++s_counts.vertexAttribArray;
        s_state.attribEnabled[attrib] = wanted;
    }
}

void ccGLBindTexture2D(GLuint textureId) { ccGLBindTexture2DN(0, textureId); }

void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId) {
    if (textureUnit >= static_cast<GLuint>(kCCMaxActiveTexture)) return;
    // The unit is selected even when the binding is cached: the caller's next parameter
    // change or upload goes to the active unit's texture.
    if (s_state.activeUnit != static_cast<GLint>(textureUnit)) {
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        ++s_counts.activeTexture;
        s_state.activeUnit = static_cast<GLint>(textureUnit);
    }
    if (s_state.boundTextures[textureUnit] == static_cast<GLint>(textureId)) return;
    s_state.boundTextures[textureUnit] = static_cast<GLint>(textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    ++s_counts.bindTexture;
}

void ccGLDeleteTexture(GLuint textureId) {
    // GL unbinds a deleted name from every unit, so every unit must forget it too.
    for (GLint& name : s_state.boundTextures) {
        if (name == static_cast<GLint>(textureId)) name = -1;
    }
    glDeleteTextures(1, &textureId);
    ++s_counts.deleteTexture;
}

void ccGLBindVAO(GLuint vaoId) {
    if (s_state.vao == vaoId) return;
    s_state.vao = vaoId;
    ccGLBindVertexArray(vaoId);
    ++s_counts.bindVAO;
}

void ccGLEnable(ccGLServerState flags) { (void)flags; }

const ccGLCallCounts& ccGLGetCallCounts() { return s_counts; }

void ccGLResetCallCounts() { s_counts = ccGLCallCounts(); }

void ccGLCountUniformUpload() { ++s_counts.uniform; }

GLint ccGLCurrentProgram() { return s_state.program; }

GLint ccGLBoundTexture2D(GLuint textureUnit) {
    return textureUnit < static_cast<GLuint>(kCCMaxActiveTexture) ? s_state.boundTextures[textureUnit] : -1;
}

GLint ccGLActiveTextureUnit() { return s_state.activeUnit; }

}  // namespace engine
