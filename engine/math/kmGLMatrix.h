#pragma once

#include "engine/math/kmMat4.h"

namespace engine {

constexpr kmGLEnum KM_GL_MODELVIEW = 0x1700;   // 5888
constexpr kmGLEnum KM_GL_PROJECTION = 0x1701;  // 5889
constexpr kmGLEnum KM_GL_TEXTURE = 0x1702;     // 5890

// The three process-wide matrix stacks; created with an identity on each on first use.
void kmGLMatrixMode(kmGLEnum mode);
void kmGLPushMatrix();
void kmGLPopMatrix();
void kmGLLoadIdentity();
void kmGLLoadMatrix(const kmMat4* pIn);
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
// Copies the top of that mode's stack; nothing is written for an unknown mode.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
void kmGLFreeAll();

}  // namespace engine
