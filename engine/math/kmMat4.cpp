/*
 * Builds, copies, multiplies and inverts 4x4 matrices meant for column vectors, so in a product
 * the right-hand transform applies first. Results go to out, which is also returned; a null return
 * means that no result exists. The product and the inverse are computed in a local buffer before
 * out is written, which lets kmMat4LookAt() multiply in place. The projections follow OpenGL: the
 * eye looks down negative z and depth maps to -1..1.
 */
#include "engine/math/kmMat4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/math/kmVec3.h"

namespace engine {

namespace {

constexpr int kN = 4;

// Row 1, column 3 is m[3 * 4 + 1] = m[13], the y translation.
float& at(float* m, int row, int col) { return m[col * kN + row]; }

// In-place inverse of a (row, column addressed through at()); false when a pivot is 0.
bool gaussj(float* a) {
    // ipiv marks the columns already used as pivots; indxr and indxc record each step's pivot row
    // and column for the final column swaps.
    int indxc[kN], indxr[kN], ipiv[kN] = {0, 0, 0, 0};
    int irow = 0, icol = 0;
    for (int i = 0; i < kN; ++i) {
        float big = 0.0f;
        for (int j = 0; j < kN; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < kN; ++k) {
                // With >= and big starting at 0, a remainder of zeros still selects an unused
                // cell, whose zero pivot then ends the search as singular.
                if (ipiv[k] == 0 && std::fabs(at(a, j, k)) >= big) {
                    big = std::fabs(at(a, j, k));
                    irow = j;
                    icol = k;
                }
            }
        }
        ++ipiv[icol];
        if (irow != icol) {
            for (int l = 0; l < kN; ++l) std::swap(at(a, irow, l), at(a, icol, l));
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (at(a, icol, icol) == 0.0f) return false;
        const float pivinv = 1.0f / at(a, icol, icol);
        // Setting the pivot to 1 before scaling leaves its reciprocal in the cell, so the inverse
        // grows in the matrix's own storage: a pivot of 4 becomes 1 * 0.25 = 0.25.
        at(a, icol, icol) = 1.0f;
        for (int l = 0; l < kN; ++l) at(a, icol, l) *= pivinv;
        for (int ll = 0; ll < kN; ++ll) {
            if (ll == icol) continue;
            const float dum = at(a, ll, icol);
            // Same trick for the other rows: with 0.25 in the pivot cell and dum = 2, this cell
            // ends as 0 - 0.25 * 2 = -0.5.
            at(a, ll, icol) = 0.0f;
            for (int l = 0; l < kN; ++l) at(a, ll, l) -= at(a, icol, l) * dum;
        }
    }
    // Undo the column interchanges in reverse order.
    for (int l = kN - 1; l >= 0; --l) {
        // A row swap in the matrix shows up as a column swap in its inverse.
        if (indxr[l] != indxc[l]) {
            for (int k = 0; k < kN; ++k) std::swap(at(a, k, indxr[l]), at(a, k, indxc[l]));
        }
    }
    return true;
}

}  // namespace

kmMat4* kmMat4Identity(kmMat4* out) {
    std::memset(out->mat, 0, sizeof(out->mat));
    out->mat[0] = out->mat[5] = out->mat[10] = out->mat[15] = 1.0f;
    return out;
}

kmMat4* kmMat4Assign(kmMat4* out, const kmMat4* in) {
    if (out == in) kmFatal("kmMat4Assign(): You have tried to self-assign!!");
    std::memcpy(out->mat, in->mat, sizeof(out->mat));
    return out;
}

kmMat4* kmMat4Multiply(kmMat4* out, const kmMat4* m1, const kmMat4* m2) {
    const float* a = m1->mat;
    const float* b = m2->mat;
    float r[16];
    for (int c = 0; c < 4; ++c) {
        const float b0 = b[4 * c], b1 = b[4 * c + 1], b2 = b[4 * c + 2], b3 = b[4 * c + 3];
        for (int row = 0; row < 4; ++row) {
            // Column c of the product is m1 applied to column c of m2. For translations by x = 3
            // and x = 2, r[12] = 1 * 2 + 3 * 1 = 5.
            r[4 * c + row] = a[row] * b0 + a[4 + row] * b1 + a[8 + row] * b2 + a[12 + row] * b3;
        }
    }
    std::memcpy(out->mat, r, sizeof(r));
    return out;
}

kmMat4* kmMat4Translation(kmMat4* out, kmScalar x, kmScalar y, kmScalar z) {
    kmMat4Identity(out);
    out->mat[12] = x;
    out->mat[13] = y;
    out->mat[14] = z;
    return out;
}

kmMat4* kmMat4Inverse(kmMat4* out, const kmMat4* m) {
    float work[16];
    std::memcpy(work, m->mat, sizeof(work));
    // Elimination overwrites its operand and may stop halfway, so it works on the copy.
    if (!gaussj(work)) return nullptr;
    std::memcpy(out->mat, work, sizeof(work));
    return out;
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* out, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar) {
    const kmScalar r = kmDegreesToRadians(fovY / 2);
    const kmScalar deltaZ = zFar - zNear;
    const kmScalar s = std::sin(r);
    if (deltaZ == 0 || s == 0 || aspect == 0) return nullptr;
    const kmScalar cotangent = std::cos(r) / s;
    kmMat4Identity(out);
    out->mat[0] = cotangent / aspect;
    out->mat[5] = cotangent;
    // These terms set depth, and mat[11] puts -z into w for the perspective divide. For near 1 and
    // far 3, mat[10] = -2 and mat[14] = -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    out->mat[10] = -(zFar + zNear) / deltaZ;
    out->mat[11] = -1;
    out->mat[14] = -2 * zNear * zFar / deltaZ;
    out->mat[15] = 0;
    return out;
}

kmMat4* kmMat4OrthographicProjection(kmMat4* out, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal) {
    kmMat4Identity(out);
    // For left 0 and right 480 the scale is 2 / 480 and mat[12] is -1, so x = 0 maps to -1 and x =
    // 480 to 1.
    out->mat[0] = 2 / (right - left);
    out->mat[5] = 2 / (top - bottom);
    out->mat[10] = -2 / (farVal - nearVal);
    out->mat[12] = -((right + left) / (right - left));
    out->mat[13] = -((top + bottom) / (top - bottom));
    out->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
    return out;
}

kmMat4* kmMat4LookAt(kmMat4* out, const kmVec3* eye, const kmVec3* center, const kmVec3* up) {
    kmVec3 f, u0, s, u;
    kmVec3Subtract(&f, center, eye);
    kmVec3Normalize(&f, &f);
    kmVec3Assign(&u0, up);
    kmVec3Normalize(&u0, &u0);
    kmVec3Cross(&s, &f, &u0);
    kmVec3Normalize(&s, &s);
    // Recomputing up from the other two axes keeps all three perpendicular when the given up is
    // tilted; it must not be parallel to the view direction.
    kmVec3Cross(&u, &s, &f);

    kmMat4Identity(out);
    // The axes fill rows, not columns: a rotation's transpose is its inverse, which turns world
    // directions into eye directions.
    out->mat[0] = s.x;
    out->mat[4] = s.y;
    out->mat[8] = s.z;
    out->mat[1] = u.x;
    out->mat[5] = u.y;
    out->mat[9] = u.z;
    out->mat[2] = -f.x;
    out->mat[6] = -f.y;
    out->mat[10] = -f.z;

    kmMat4 translate;
    kmMat4Translation(&translate, -eye->x, -eye->y, -eye->z);
    // On the right, so the eye moves to the origin before the rotation applies.
    kmMat4Multiply(out, out, &translate);
    return out;
}

}  // namespace engine
