/*
 * Fills four-component vectors and multiplies them by a matrix stored column by column.
 */
#include "engine/math/kmVec4.h"

#include "engine/math/kmMat4.h"

namespace engine {

kmVec4* kmVec4Fill(kmVec4* out, kmScalar x, kmScalar y, kmScalar z, kmScalar w) {
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

kmVec4* kmVec4Transform(kmVec4* out, const kmVec4* v, const kmMat4* m) {
    const float* e = m->mat;
    // e[0] to e[3] form the first column. Building the result in r lets out be the same vector as
    // v.
    kmVec4 r = {v->x * e[0] + v->y * e[4] + v->z * e[8] + v->w * e[12],
                v->x * e[1] + v->y * e[5] + v->z * e[9] + v->w * e[13],
                v->x * e[2] + v->y * e[6] + v->z * e[10] + v->w * e[14],
                v->x * e[3] + v->y * e[7] + v->z * e[11] + v->w * e[15]};
    *out = r;
    return out;
}

}  // namespace engine
