#pragma once

#include "engine/math/kmUtility.h"

namespace engine {

struct kmMat4;

struct kmVec4 {
    kmScalar x;
    kmScalar y;
    kmScalar z;
    kmScalar w;
};

kmVec4* kmVec4Fill(kmVec4* out, kmScalar x, kmScalar y, kmScalar z, kmScalar w);
// m x v, v taken as a column vector.
kmVec4* kmVec4Transform(kmVec4* out, const kmVec4* v, const kmMat4* m);

}  // namespace engine
