/*
 * Builds, applies, chains and inverts 2D affine transforms held as six floats. The functions
 * return new values and leave their arguments alone, so a result can be assigned back over an
 * input. Points are computed in double, matrices in float.
 */
#include "engine/cocoa/CCAffineTransform.h"

namespace engine {

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return CCAffineTransform{a, b, c, d, tx, ty};
}

CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
    // Products and sums in double, like the platform's own point transform.
    const double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    const double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return CCPoint(static_cast<float>(x), static_cast<float>(y));
}

CCAffineTransform CCAffineTransformMakeIdentity() { return __CCAffineTransformMake(1, 0, 0, 1, 0, 0); }

// Set by a function call, so initialisers of globals in other source files should call
// CCAffineTransformMakeIdentity rather than rely on this being ready.
const CCAffineTransform CCAffineTransformIdentity = CCAffineTransformMakeIdentity();

// The offset passes through t's linear part: with a = d = 2, b = c = 0 and t.tx = 10, moving by 5
// gives tx = 10 + 2 × 5 = 20.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty) {
    return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty,
                                   t.ty + t.b * tx + t.d * ty);
}

// Order matters: scaling by 2 and then moving by 10 gives tx = 10, the reverse gives 10 × 2 = 20.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
    // Holds the reciprocal of a*d - b*c. For scale 2 and tx = 10 it is 1/4, giving a = 0.5 and tx
    // = 0.25 × (0 - 2 × 10) = -5.
    const float determinant = 1 / (t.a * t.d - t.b * t.c);
    return __CCAffineTransformMake(determinant * t.d, -determinant * t.b, -determinant * t.c,
                                   determinant * t.a, determinant * (t.c * t.ty - t.d * t.tx),
                                   determinant * (t.b * t.tx - t.a * t.ty));
}

}  // namespace engine
