/*
 * Spreads six affine values over a caller-supplied array of sixteen floats.
 */
#include "engine/math/TransformUtils.h"

namespace engine {

void CGAffineToGL(const CCAffineTransform* t, float* m) {
    m[2] = m[3] = m[6] = m[7] = m[8] = m[9] = m[11] = m[14] = 0.0f;
    m[10] = m[15] = 1.0f;
    // Row 0 sits at indices 0, 4, 12: x' = a*x + c*y + tx.
    m[0] = t->a;
    m[4] = t->c;
    m[12] = t->tx;
    m[1] = t->b;
    m[5] = t->d;
    m[13] = t->ty;
}

}  // namespace engine
