/*
 * Checks the matrix and vector helpers against values worked out by hand, then the growing matrix
 * stack, then the GL-style modelview, projection and texture stacks. Matrices are flat arrays of
 * 16 floats in column-major order, so element 12 holds the x translation. Programming errors end
 * the process, so they are provoked in child processes through gtest death tests. The GL-style
 * stacks are state shared between tests, which is why GLMatrixTest frees them after each of its
 * tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "engine/math/kmMath.h"

using namespace engine;

namespace {

// Elements 0, 5 and 10 are the diagonal scale factors; element 15 stays 1 from the identity.
kmMat4 scaleMatrix(float sx, float sy, float sz) {
    kmMat4 m;
    kmMat4Identity(&m);
    m.mat[0] = sx;
    m.mat[5] = sy;
    m.mat[10] = sz;
    return m;
}

// w is 1, so the matrix's translation moves the point; with w at 0 it would have no effect.
kmVec4 apply(const kmMat4& m, float x, float y, float z) {
    kmVec4 v, out;
    kmVec4Fill(&v, x, y, z, 1);
    kmVec4Transform(&out, &v, &m);
    return out;
}

void expectMatrixNear(const kmMat4& a, const kmMat4& b, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.mat[i], b.mat[i], eps) << "element " << i;
}

// The engine log goes to standard output; death tests read standard error.
void logToStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

}  // namespace

TEST(Mat4, MultiplyIsColumnMajorAndMayAliasItsInputs) {
    kmMat4 t, s, ts;
    kmMat4Translation(&t, 10, 0, 0);
    s = scaleMatrix(2, 2, 1);
    // Translation after scale: (1, 0) -> (2, 0) -> (12, 0).
    kmMat4Multiply(&ts, &t, &s);
    kmVec4 p = apply(ts, 1, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(ts.mat[12], 10);

    // The output is also the left input here, and the right input in the second case. Either
    // product would go wrong if results were written before both inputs had been read.
    kmMat4 aliased = t;
    kmMat4Multiply(&aliased, &aliased, &s);
    expectMatrixNear(aliased, ts);
    aliased = s;
    kmMat4Multiply(&aliased, &t, &aliased);
    expectMatrixNear(aliased, ts);
}

TEST(Mat4, InverseUndoesTheMatrixAndRefusesSingularOnes) {
    kmMat4 m, r, inv, product, identity;
    kmMat4Translation(&m, 3, -4, 5);
    r = scaleMatrix(2, 0.5f, 4);
    r.mat[1] = 0.3f;  // a shear so pivoting has work to do
    kmMat4Multiply(&m, &m, &r);
    ASSERT_NE(kmMat4Inverse(&inv, &m), nullptr);
    kmMat4Multiply(&product, &m, &inv);
    expectMatrixNear(product, *kmMat4Identity(&identity));

    // A zero y scale makes the determinant 0, so there is no inverse. The 7s reveal whether a
    // refused call still writes its output.
    kmMat4 singular = scaleMatrix(1, 0, 1);
    kmMat4 untouched = scaleMatrix(7, 7, 7);
    EXPECT_EQ(kmMat4Inverse(&untouched, &singular), nullptr);
    EXPECT_FLOAT_EQ(untouched.mat[0], 7);
}

TEST(Mat4, ProjectionsAndLookAt) {
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 480, 0, 320, -1024, 1024);
    // Across 0 to 480 the scale is 2 / 480 and the offset -(480 + 0) / 480 = -1. In depth, -2 /
    // 2048 gives -1 / 1024, and the symmetric range makes the offset 0.
    EXPECT_FLOAT_EQ(ortho.mat[0], 2.0f / 480);
    EXPECT_FLOAT_EQ(ortho.mat[5], 2.0f / 320);
    EXPECT_FLOAT_EQ(ortho.mat[10], -1.0f / 1024);
    EXPECT_FLOAT_EQ(ortho.mat[12], -1);
    EXPECT_FLOAT_EQ(ortho.mat[13], -1);
    EXPECT_FLOAT_EQ(ortho.mat[14], 0);
    EXPECT_FLOAT_EQ(ortho.mat[15], 1);

    kmMat4 persp = scaleMatrix(9, 9, 9);
    // Each refused call would divide by zero: through the depth range 5 - 5, the aspect ratio 0,
    // or the sine of half a 0 degree angle.
    EXPECT_EQ(kmMat4PerspectiveProjection(&persp, 60, 1.5f, 5, 5), nullptr);
    EXPECT_EQ(kmMat4PerspectiveProjection(&persp, 60, 0, 0.5f, 1500), nullptr);
    EXPECT_EQ(kmMat4PerspectiveProjection(&persp, 0, 1.5f, 0.5f, 1500), nullptr);
    EXPECT_FLOAT_EQ(persp.mat[0], 9);  // refused calls write nothing
    ASSERT_NE(kmMat4PerspectiveProjection(&persp, 60, 1.5f, 0.5f, 1500), nullptr);
    // This is the cotangent of half the 60 degree view angle, with the same rounded factor that
    // kmDegreesToRadians is held to below. Near 0.5 and far 1500 give the sum 1500.5 and the
    // difference 1499.5.
    const float cot = std::cos(30 * 0.017453f) / std::sin(30 * 0.017453f);
    EXPECT_FLOAT_EQ(persp.mat[0], cot / 1.5f);
    EXPECT_FLOAT_EQ(persp.mat[5], cot);
    EXPECT_FLOAT_EQ(persp.mat[10], -1500.5f / 1499.5f);
    EXPECT_FLOAT_EQ(persp.mat[11], -1);
    EXPECT_FLOAT_EQ(persp.mat[14], -2 * 0.5f * 1500 / 1499.5f);
    EXPECT_FLOAT_EQ(persp.mat[15], 0);

    // A camera at (240, 160, 100) looking at (240, 160, 0): the centre lands 100 in front.
    kmVec3 eye, centre, up;
    kmVec3Fill(&eye, 240, 160, 100);
    kmVec3Fill(&centre, 240, 160, 0);
    kmVec3Fill(&up, 0, 1, 0);
    kmMat4 look;
    kmMat4LookAt(&look, &eye, &centre, &up);
    // The view looks down negative z, so 100 in front of the camera means z = -100.
    kmVec4 c = apply(look, 240, 160, 0);
    EXPECT_NEAR(c.x, 0, 1e-4);
    EXPECT_NEAR(c.y, 0, 1e-4);
    EXPECT_NEAR(c.z, -100, 1e-4);
    kmVec4 right = apply(look, 250, 170, 0);
    EXPECT_NEAR(right.x, 10, 1e-4);
    EXPECT_NEAR(right.y, 10, 1e-4);
}

TEST(Vec, TransformCoordDividesByW) {
    kmMat4 m = scaleMatrix(1, 1, 1);
    // w comes out as 2, so (4, 6, 8) is halved to (2, 3, 4).
    m.mat[15] = 2;
    kmVec3 v, out;
    kmVec3Fill(&v, 4, 6, 8);
    kmVec3TransformCoord(&out, &v, &m);
    EXPECT_FLOAT_EQ(out.x, 2);
    EXPECT_FLOAT_EQ(out.y, 3);
    EXPECT_FLOAT_EQ(out.z, 4);

    kmVec3 a, b, cross;
    kmVec3Fill(&a, 1, 0, 0);
    kmVec3Fill(&b, 0, 1, 0);
    kmVec3Cross(&cross, &a, &b);
    EXPECT_FLOAT_EQ(cross.z, 1);
    kmVec3Fill(&a, 3, 4, 0);
    EXPECT_FLOAT_EQ(kmVec3Length(&a), 5);
    kmVec3Normalize(&a, &a);
    EXPECT_FLOAT_EQ(a.x, 0.6f);
    EXPECT_FLOAT_EQ(kmDegreesToRadians(180), 180 * 0.017453f);
}

TEST(Mat4Stack, GrowsByFiftyAndKeepsEveryMatrix) {
    km_mat4_stack stack;
    km_mat4_stack_initialize(&stack);
    EXPECT_EQ(stack.capacity, 30);
    EXPECT_EQ(stack.top, nullptr);
    for (int i = 0; i < 30; ++i) {
        kmMat4 m;
        kmMat4Translation(&m, static_cast<float>(i), 0, 0);
        km_mat4_stack_push(&stack, &m);
        // The stack grows as soon as it is full, not on the push after: the 30th push (i = 29)
        // already raises the capacity from 30 to 80.
        EXPECT_EQ(stack.capacity, i < 29 ? 30 : 80);
    }
    EXPECT_EQ(stack.item_count, 30);
    // top has to point into the storage in use after the growth; the loop below checks that the
    // earlier matrices came along.
    EXPECT_EQ(stack.top, &stack.stack[29]);
    for (int i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(stack.stack[i].mat[12], static_cast<float>(i));
    km_mat4_stack_pop(&stack);
    EXPECT_FLOAT_EQ(stack.top->mat[12], 28);
    km_mat4_stack_release(&stack);
    EXPECT_EQ(stack.capacity, 0);
    EXPECT_EQ(stack.item_count, 0);
    EXPECT_EQ(stack.top, nullptr);
}

using Mat4StackDeathTest = ::testing::Test;

TEST_F(Mat4StackDeathTest, PoppingTheLastOrAnEmptyStackStopsTheProcess) {
    // The threadsafe style runs this test again in a fresh process up to the death statement
    // instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    km_mat4_stack stack;
    km_mat4_stack_initialize(&stack);
    EXPECT_DEATH(logToStderr(); km_mat4_stack_pop(&stack), "Cannot pop an empty stack");
    kmMat4 m;
    km_mat4_stack_push(&stack, kmMat4Identity(&m));
    // One matrix left: popping it would put the top below the storage.
    EXPECT_DEATH(logToStderr(); km_mat4_stack_pop(&stack), "Cannot pop an empty stack");
    // The pop ran in the child process, so the parent's stack still holds its matrix.
    EXPECT_EQ(stack.item_count, 1);
    km_mat4_stack_release(&stack);
}

TEST_F(Mat4StackDeathTest, GLMatrixProgrammingErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The two pop messages differ: with no GL stacks it is "Cannot Pop empty matrix stack", while
    // popping the last matrix of a stack gives "Cannot pop an empty stack".
    EXPECT_DEATH(
        {
            logToStderr();
            kmGLFreeAll();
            kmGLPopMatrix();
        },
        "Cannot Pop empty matrix stack");
    EXPECT_DEATH(logToStderr(); kmGLMatrixMode(1234), "Invalid matrix mode specified");
    EXPECT_DEATH(
        {
            logToStderr();
            kmMat4 m;
            kmMat4Assign(&m, &m);
        },
        "You have tried to self-assign!!");
    // The bottom identity of each GL stack cannot be popped away.
    EXPECT_DEATH(
        {
            logToStderr();
            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLPopMatrix();
        },
        "Cannot pop an empty stack");
}

class GLMatrixTest : public ::testing::Test {
protected:
    void TearDown() override { kmGLFreeAll(); }
};

TEST_F(GLMatrixTest, StacksStartWithIdentityAndPushLoadPopRestores) {
    kmMat4 identity, top;
    kmMat4Identity(&identity);
    for (kmGLEnum mode : {KM_GL_MODELVIEW, KM_GL_PROJECTION, KM_GL_TEXTURE}) {
        kmGLGetMatrix(mode, &top);
        expectMatrixNear(top, identity, 0);
    }

    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(5, 6, 7);
    kmGLPushMatrix();
    // Only the pushed copy is reset, so the pop brings back the translation (5, 6, 7) from below
    // it.
    kmGLLoadIdentity();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    expectMatrixNear(top, identity, 0);
    kmGLPopMatrix();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_FLOAT_EQ(top.mat[12], 5);
    EXPECT_FLOAT_EQ(top.mat[13], 6);
    EXPECT_FLOAT_EQ(top.mat[14], 7);

    // Unknown modes write nothing.
    kmMat4 marker = identity;
    // Element 3 is 0 in the identity, so the 42 survives only if the call leaves its output alone.
    marker.mat[3] = 42;
    kmGLGetMatrix(99, &marker);
    EXPECT_FLOAT_EQ(marker.mat[3], 42);
}

TEST_F(GLMatrixTest, ProjectionFor2DAndMultiplyOrder) {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 480, 0, 320, -1024, 1024);
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);

    kmMat4 p;
    // The current mode is modelview by now, so this read shows that kmGLGetMatrix goes by its
    // argument.
    kmGLGetMatrix(KM_GL_PROJECTION, &p);
    EXPECT_FLOAT_EQ(p.mat[0], 2.0f / 480);
    EXPECT_FLOAT_EQ(p.mat[5], 2.0f / 320);
    EXPECT_FLOAT_EQ(p.mat[10], -1.0f / 1024);
    EXPECT_FLOAT_EQ(p.mat[12], -1);
    EXPECT_FLOAT_EQ(p.mat[13], -1);
    EXPECT_FLOAT_EQ(p.mat[15], 1);

    // Multiplying applies the new matrix first (local space), as nodes rely on.
    kmGLTranslatef(10, 0, 0);
    kmMat4 s = scaleMatrix(2, 2, 1);
    kmGLMultMatrix(&s);
    kmMat4 mv;
    kmGLGetMatrix(KM_GL_MODELVIEW, &mv);
    // Scaling first gives 1 * 2 + 10 = 12; the opposite order would give (1 + 10) * 2 = 22.
    EXPECT_FLOAT_EQ(apply(mv, 1, 0, 0).x, 12);
}

TEST_F(GLMatrixTest, DeepNestingSurvivesGrowth) {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    // A hundred pushes above the bottom matrix need 101 places, more than the 80 that a first
    // growth gives. Each level starts from a copy of the one below and adds 1, so the top ends at
    // 100.
    for (int i = 0; i < 100; ++i) {
        kmGLPushMatrix();
        kmGLTranslatef(1, 0, 0);
    }
    kmMat4 top;
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_FLOAT_EQ(top.mat[12], 100);
    for (int i = 0; i < 100; ++i) kmGLPopMatrix();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_FLOAT_EQ(top.mat[12], 0);
}
