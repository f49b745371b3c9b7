#pragma once
// The projection of the GL tests' 480 x 320 frames: one unit to one pixel, origin bottom left.

#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"

namespace lftest {

// Loads the pixel-for-pixel orthographic projection and an identity model-view, which stays
// the current matrix.
inline void loadPixelProjection(float nearZ = -1, float farZ = 1) {
    using namespace engine;
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 480, 0, 320, nearZ, farZ);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
}

}  // namespace lftest
