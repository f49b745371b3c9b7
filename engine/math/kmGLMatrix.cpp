/*
 * Keeps model-view, projection and texture matrix stacks on the CPU, in the style of OpenGL's
 * fixed-function matrix calls. kmGLMatrixMode() picks the stack that the load, multiply, push and
 * pop calls act on, while kmGLGetMatrix() reads a stack without changing that choice. The stacks
 * are shared globals: popping and freeing do not set them up, the other calls do so on first use.
 */
#include "engine/math/kmGLMatrix.h"

#include <initializer_list>

#include "engine/math/kmMat4Stack.h"

namespace engine {

namespace {

km_mat4_stack modelview_matrix_stack;
km_mat4_stack projection_matrix_stack;
km_mat4_stack texture_matrix_stack;
km_mat4_stack* current_stack = nullptr;
bool initialized = false;

void lazyInitialize() {
    if (initialized) return;
    kmMat4 identity;
    kmMat4Identity(&identity);
    for (km_mat4_stack* s : {&modelview_matrix_stack, &projection_matrix_stack, &texture_matrix_stack}) {
        km_mat4_stack_initialize(s);
        // This bottom identity gives top a valid target from the start; a pop refuses to remove
        // it.
        km_mat4_stack_push(s, &identity);
    }
    current_stack = &modelview_matrix_stack;
    initialized = true;
}

}  // namespace

void kmGLMatrixMode(kmGLEnum mode) {
    lazyInitialize();
    switch (mode) {
        case KM_GL_MODELVIEW:
            current_stack = &modelview_matrix_stack;
            break;
        case KM_GL_PROJECTION:
            current_stack = &projection_matrix_stack;
            break;
        case KM_GL_TEXTURE:
            current_stack = &texture_matrix_stack;
            break;
        default:
            kmFatal("kmGLMatrixMode(): Invalid matrix mode specified");
    }
}

void kmGLPushMatrix() {
    lazyInitialize();
    const kmMat4 top = *current_stack->top;  // push may move the storage
    km_mat4_stack_push(current_stack, &top);
}

void kmGLPopMatrix() {
    if (!initialized || current_stack == nullptr) kmFatal("kmGLPopMatrix(): Cannot Pop empty matrix stack");
    km_mat4_stack_pop(current_stack);
}

void kmGLLoadIdentity() {
    lazyInitialize();
    kmMat4Identity(current_stack->top);
}

void kmGLLoadMatrix(const kmMat4* pIn) {
    lazyInitialize();
    // kmMat4Assign() treats a self-copy as fatal, so loading the top onto itself is skipped.
    if (pIn != current_stack->top) kmMat4Assign(current_stack->top, pIn);
}

void kmGLMultMatrix(const kmMat4* pIn) {
    lazyInitialize();
    // The new matrix goes on the right and so acts first on a vertex: a translation on the stack
    // multiplied by a scale scales, then translates.
    kmMat4Multiply(current_stack->top, current_stack->top, pIn);
}

void kmGLTranslatef(float x, float y, float z) {
    lazyInitialize();
    kmMat4 translation;
    kmMat4Translation(&translation, x, y, z);
    kmMat4Multiply(current_stack->top, current_stack->top, &translation);
}

void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut) {
    lazyInitialize();
    switch (mode) {
        case KM_GL_MODELVIEW:
            kmMat4Assign(pOut, modelview_matrix_stack.top);
            break;
        case KM_GL_PROJECTION:
            kmMat4Assign(pOut, projection_matrix_stack.top);
            break;
        case KM_GL_TEXTURE:
            kmMat4Assign(pOut, texture_matrix_stack.top);
            break;
        default:
            break;
    }
}

// After this a pop is fatal until another call rebuilds the stacks, each with just an identity and
// with model-view selected.
void kmGLFreeAll() {
    km_mat4_stack_release(&modelview_matrix_stack);
    km_mat4_stack_release(&projection_matrix_stack);
    km_mat4_stack_release(&texture_matrix_stack);
    initialized = false;
    current_stack = nullptr;
}

}  // namespace engine
