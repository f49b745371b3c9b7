#pragma once

#include "engine/math/kmUtility.h"

namespace engine {

struct kmMat4;

struct kmVec3 {
    kmScalar x;
    kmScalar y;
    kmScalar z;
};

kmVec3* kmVec3Fill(kmVec3* out, kmScalar x, kmScalar y, kmScalar z);
kmScalar kmVec3Length(const kmVec3* v);
kmVec3* kmVec3Normalize(kmVec3* out, const kmVec3* v);
kmVec3* kmVec3Cross(kmVec3* out, const kmVec3* v1, const kmVec3* v2);
kmVec3* kmVec3Subtract(kmVec3* out, const kmVec3* v1, const kmVec3* v2);
kmVec3* kmVec3Assign(kmVec3* out, const kmVec3* in);
// m x (x, y, z, 1), divided by the resulting w.
kmVec3* kmVec3TransformCoord(kmVec3* out, const kmVec3* v, const kmMat4* m);

}  // namespace engine
