#pragma once
// The cache of current GL state every drawing node goes through: each function calls GL only
// when the state it asks for differs from the state it remembers.

#include <cstdint>

#include "engine/platform/CCGL.h"

namespace engine {

// Vertex attribute indices the shader programs bind their attributes to.
enum {
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
    kCCVertexAttrib_MAX = 3,
};

// Flags of ccGLEnableVertexAttribs.
enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex =
        kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

// Server-state flags of ccGLEnable; nothing is tracked for them.
typedef unsigned int ccGLServerState;
enum { CC_GL_ALL = 0 };

constexpr int kCCMaxActiveTexture = 16;

// Forgets everything remembered (and frees the matrix stacks): call it whenever GL state was
// changed behind the cache's back.
void ccGLInvalidateStateCache();

void ccGLUseProgram(GLuint program);
void ccGLDeleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) turns blending off; any other pair turns it on with that function.
void ccGLBlendFunc(GLenum sfactor, GLenum dfactor);

void ccSetProjectionMatrixDirty();
void ccGLEnableVertexAttribs(unsigned int flags);

void ccGLBindTexture2D(GLuint textureId);
void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
// Forgets the name on every unit that remembers it, then deletes it.
void ccGLDeleteTexture(GLuint textureId);

void ccGLBindVAO(GLuint vaoId);
void ccGLEnable(ccGLServerState flags);

// GL calls issued through the cache (and the programs' uniform uploads) since the last reset,
// so tests and benchmarks can see that redundant state changes cost nothing.
struct ccGLCallCounts {
    uint64_t useProgram = 0;
    uint64_t deleteProgram = 0;
    uint64_t blendFunc = 0;    // glBlendFunc
    uint64_t blendToggle = 0;  // glEnable / glDisable of GL_BLEND
    uint64_t activeTexture = 0;
    uint64_t bindTexture = 0;
    uint64_t deleteTexture = 0;
    uint64_t bindVAO = 0;
    uint64_t vertexAttribArray = 0;  // glEnableVertexAttribArray / glDisableVertexAttribArray
    uint64_t uniform = 0;            // glUniform* uploads

    uint64_t total() const {
        return useProgram + deleteProgram + blendFunc + blendToggle + activeTexture + bindTexture +
               deleteTexture + bindVAO + vertexAttribArray + uniform;
    }
};

const ccGLCallCounts& ccGLGetCallCounts();
void ccGLResetCallCounts();
// Counts one uniform upload; the programs call it next to each glUniform*.
void ccGLCountUniformUpload();

// The remembered state, for tests and diagnostics. -1 means nothing is known.
GLint ccGLCurrentProgram();
GLint ccGLBoundTexture2D(GLuint textureUnit);
GLint ccGLActiveTextureUnit();

}  // namespace engine
