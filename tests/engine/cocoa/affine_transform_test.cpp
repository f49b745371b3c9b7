/*
 * Checks the affine helpers by sending points through them and comparing with results worked out
 * by hand. A transform (a, b, c, d, tx, ty) maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty), and
 * the expected numbers rest on that layout. Composition and inversion are judged by where a point
 * lands, the matrix conversion element by element.
 */
#include <gtest/gtest.h>

#include "engine/cocoa/CCAffineTransform.h"
#include "engine/math/TransformUtils.h"

using namespace engine;

namespace {

const CCAffineTransform kTranslate10 = CCAffineTransformMake(1, 0, 0, 1, 10, 0);
const CCAffineTransform kScale2 = CCAffineTransformMake(2, 0, 0, 2, 0, 0);

}  // namespace

TEST(AffineTransform, ConcatAppliesTheFirstTransformFirst) {
    const CCPoint p(1, 0);
    // Moving first gives (1 + 10) * 2 = 22, scaling first gives 1 * 2 + 10 = 12.
    EXPECT_FLOAT_EQ(CCPointApplyAffineTransform(p, CCAffineTransformConcat(kTranslate10, kScale2)).x, 22);
    EXPECT_FLOAT_EQ(CCPointApplyAffineTransform(p, CCAffineTransformConcat(kScale2, kTranslate10)).x, 12);

    // A general pair: concat must equal applying one after the other.
    const CCAffineTransform t1 = CCAffineTransformMake(0.5f, 1, -2, 3, 4, -5);
    const CCAffineTransform t2 = CCAffineTransformMake(1.5f, -0.25f, 0.75f, 2, -3, 7);
    const CCPoint q(3, -2);
    // t1 takes (3, -2) to (9.5, -8), and t2 takes that to (5.25, -11.375).
    const CCPoint viaBoth = CCPointApplyAffineTransform(CCPointApplyAffineTransform(q, t1), t2);
    const CCPoint viaConcat = CCPointApplyAffineTransform(q, CCAffineTransformConcat(t1, t2));
    EXPECT_NEAR(viaBoth.x, viaConcat.x, 1e-4);
    EXPECT_NEAR(viaBoth.y, viaConcat.y, 1e-4);
}

TEST(AffineTransform, InvertTranslateAndIdentity) {
    const CCPoint halved = CCPointApplyAffineTransform(CCPoint(8, -6), CCAffineTransformInvert(kScale2));
    EXPECT_FLOAT_EQ(halved.x, 4);
    EXPECT_FLOAT_EQ(halved.y, -3);

    const CCAffineTransform t = CCAffineTransformMake(0, 1, -1, 0, 5, 6);  // a quarter turn and a move
    // The forward step lands on (2, 8), so the inverse has to undo the move before the turn.
    const CCPoint back = CCPointApplyAffineTransform(CCPointApplyAffineTransform(CCPoint(2, 3), t),
                                                     CCAffineTransformInvert(t));
    EXPECT_FLOAT_EQ(back.x, 2);
    EXPECT_FLOAT_EQ(back.y, 3);

    // Translate moves in the transform's own (scaled) space: before the transform.
    const CCAffineTransform moved = CCAffineTransformTranslate(kScale2, 3, 4);
    // The origin moves to (3, 4) and is then doubled; a move made after the scale would leave it
    // at (3, 4).
    const CCPoint origin = CCPointApplyAffineTransform(CCPoint(0, 0), moved);
    EXPECT_FLOAT_EQ(origin.x, 6);
    EXPECT_FLOAT_EQ(origin.y, 8);

    const CCPoint same = CCPointApplyAffineTransform(CCPoint(7, 9), CCAffineTransformIdentity);
    EXPECT_FLOAT_EQ(same.x, 7);
    EXPECT_FLOAT_EQ(same.y, 9);
    const CCAffineTransform id = CCAffineTransformMakeIdentity();
    EXPECT_EQ(id.a, 1);
    EXPECT_EQ(id.d, 1);
    EXPECT_EQ(id.b + id.c + id.tx + id.ty, 0);
}

TEST(AffineTransform, ApplyRoundsOnceFromDoublePrecision) {
    // 4097 * 4097 = 16785409 is not a float: in single precision the difference would be 0.
    const CCAffineTransform t = CCAffineTransformMake(4097, 0, 4096, 0, 0, 0);
    const CCPoint p = CCPointApplyAffineTransform(CCPoint(4097, -4098), t);
    EXPECT_EQ(p.x, 1.0f);
}

TEST(AffineTransform, ToGLMatrix) {
    float m[16];
    // The filler exposes an element that the conversion fails to write, zeros included.
    for (float& v : m) v = 99;
    const CCAffineTransform t = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    CGAffineToGL(&t, m);
    // Column-major order: a, b and c, d open the first two columns, and tx, ty sit at elements 12
    // and 13.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << "element " << i;
}
