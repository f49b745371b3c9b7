#pragma once

#include "engine/math/kmMat4.h"

namespace engine {

// A growable stack of matrices imitating the old fixed-function GL stacks.
struct km_mat4_stack {
    int capacity;
    int item_count;
    kmMat4* top;    // null when empty
    kmMat4* stack;  // storage for capacity matrices
};

constexpr int kInitialStackSize = 30;
constexpr int kStackIncrement = 50;

void km_mat4_stack_initialize(km_mat4_stack* stack);
void km_mat4_stack_push(km_mat4_stack* stack, const kmMat4* item);
// Popping an empty stack, or the last matrix of one, is a programming error: nothing
// would be left to multiply onto.
void km_mat4_stack_pop(km_mat4_stack* stack);
void km_mat4_stack_release(km_mat4_stack* stack);

}  // namespace engine
