/*
 * Stores matrices in a growable heap array, with top pointing at the last one. Each push leaves at
 * least one slot free by growing the array once it is full; growth moves the storage, so a saved
 * top pointer does not outlive a push.
 */
#include "engine/math/kmMat4Stack.h"

#include <cstring>

namespace engine {

// Takes new storage without freeing any held before, so a stack in use must be released first.
void km_mat4_stack_initialize(km_mat4_stack* stack) {
    stack->stack = new kmMat4[kInitialStackSize];
    stack->capacity = kInitialStackSize;
    stack->top = nullptr;
    stack->item_count = 0;
}

void km_mat4_stack_push(km_mat4_stack* stack, const kmMat4* item) {
    // The slot exists because the previous push grew the array if it had filled up.
    stack->top = &stack->stack[stack->item_count];
    std::memcpy(stack->top, item, sizeof(kmMat4));
    stack->item_count++;

    if (stack->item_count >= stack->capacity) {
        const int grown = stack->capacity + kStackIncrement;
        kmMat4* storage = new kmMat4[grown];
        std::memcpy(storage, stack->stack, sizeof(kmMat4) * stack->capacity);
        delete[] stack->stack;
        stack->stack = storage;
        stack->capacity = grown;
        // top still pointed into the deleted array.
        stack->top = &stack->stack[stack->item_count - 1];
    }
}

void km_mat4_stack_pop(km_mat4_stack* stack) {
    // With one matrix left the new top would lie below the storage.
    if (stack->item_count <= 1) kmFatal("km_mat4_stack_pop(): Cannot pop an empty stack");
    stack->item_count--;
    stack->top = &stack->stack[stack->item_count - 1];
}

void km_mat4_stack_release(km_mat4_stack* stack) {
    delete[] stack->stack;
    stack->stack = nullptr;
    stack->top = nullptr;
    stack->item_count = 0;
    stack->capacity = 0;
}

}  // namespace engine
