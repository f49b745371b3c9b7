/*
 * Does three-component vector arithmetic on plain structs supplied by the caller. Functions that
 * produce a vector write it through out and return out, so calls can be nested.
 */
#include "engine/math/kmVec3.h"

#include <cmath>

#include "engine/math/kmMat4.h"

namespace engine {

kmVec3* kmVec3Fill(kmVec3* out, kmScalar x, kmScalar y, kmScalar z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

kmScalar kmVec3Length(const kmVec3* v) { return std::sqrt(kmSQR(v->x) + kmSQR(v->y) + kmSQR(v->z)); }

kmVec3* kmVec3Normalize(kmVec3* out, const kmVec3* v) {
    // The length must not be zero: (3, 0, 4) gives l = 0.2 and the result (0.6, 0, 0.8).
    const kmScalar l = 1.0f / kmVec3Length(v);
    kmVec3 r = {v->x * l, v->y * l, v->z * l};
    *out = r;
    return out;
}

kmVec3* kmVec3Cross(kmVec3* out, const kmVec3* v1, const kmVec3* v2) {
    // Built apart from out, which may be v1 or v2, because the later components still need the old
    // values.
    kmVec3 r = {v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x};
    *out = r;
    return out;
}

kmVec3* kmVec3Subtract(kmVec3* out, const kmVec3* v1, const kmVec3* v2) {
    out->x = v1->x - v2->x;
    out->y = v1->y - v2->y;
    out->z = v1->z - v2->z;
    return out;
}

kmVec3* kmVec3Assign(kmVec3* out, const kmVec3* in) {
    if (out != in) *out = *in;
    return out;
}

kmVec3* kmVec3TransformCoord(kmVec3* out, const kmVec3* v, const kmMat4* m) {
    const float* e = m->mat;
    // The four sums are finished before out is written, so out may be v.
    const kmScalar x = v->x * e[0] + v->y * e[4] + v->z * e[8] + e[12];
    const kmScalar y = v->x * e[1] + v->y * e[5] + v->z * e[9] + e[13];
    const kmScalar z = v->x * e[2] + v->y * e[6] + v->z * e[10] + e[14];
    const kmScalar w = v->x * e[3] + v->y * e[7] + v->z * e[11] + e[15];
    out->x = x / w;
    out->y = y / w;
    out->z = z / w;
    return out;
}

}  // namespace engine
