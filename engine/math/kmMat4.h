#pragma once

#include "engine/math/kmUtility.h"

namespace engine {

struct kmVec3;

// 4x4 matrix in column-major order: element (row r, column c) is mat[4 * c + r];
// the translation sits in mat[12], mat[13], mat[14].
struct kmMat4 {
    kmScalar mat[16];
};

kmMat4* kmMat4Identity(kmMat4* out);
// Copies in to out; copying a matrix onto itself is a programming error.
kmMat4* kmMat4Assign(kmMat4* out, const kmMat4* in);
// out = m1 x m2; out may be m1 or m2.
kmMat4* kmMat4Multiply(kmMat4* out, const kmMat4* m1, const kmMat4* m2);
kmMat4* kmMat4Translation(kmMat4* out, kmScalar x, kmScalar y, kmScalar z);
// Gauss-Jordan with full pivoting; null and out untouched for a singular matrix.
kmMat4* kmMat4Inverse(kmMat4* out, const kmMat4* m);
// Null without writing when far == near, the angle's sine is 0 or aspect is 0.
kmMat4* kmMat4PerspectiveProjection(kmMat4* out, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar);
kmMat4* kmMat4OrthographicProjection(kmMat4* out, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal);
kmMat4* kmMat4LookAt(kmMat4* out, const kmVec3* eye, const kmVec3* center, const kmVec3* up);

}  // namespace engine
