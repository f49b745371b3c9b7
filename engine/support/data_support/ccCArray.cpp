/*
 * Implements two growable arrays over shared templates: ccArray, which retains what it stores, and
 * ccCArray, which stores bare pointers. Creation, doubling and freeing are common to both, while
 * the reference counting sits in the ccArray functions. The plain ccArray appends do not check for
 * room, so callers either reserve it first or use the WithResize forms. ccCArray instead grows
 * right after an append, so its next append finds a slot.
 */
#include "engine/support/data_support/ccCArray.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/cocoa/CCObject.h"
#include "engine/cocoa/CCSmallBlockAllocator.h"

namespace engine {

namespace {

// Arrays come and go with the trees that hold them: their records and slots live in small
// blocks, which grow by moving to a larger block.
template <typename Slot>
Slot* newSlots(unsigned int count) {
    void* slots = ccAllocateSmallBlock(static_cast<size_t>(count) * sizeof(Slot));
    std::memset(slots, 0, static_cast<size_t>(count) * sizeof(Slot));
    return static_cast<Slot*>(slots);
}

template <typename Array>
Array* newArray(unsigned int capacity) {
    // Zero must not get through: doubling 0 gives 0 again, and the loop in
    // ccArrayEnsureExtraCapacity would never end.
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<Array*>(ccAllocateSmallBlock(sizeof(Array)));
    arr->num = 0;
    arr->max = capacity;
    arr->arr = newSlots<std::remove_pointer_t<decltype(arr->arr)>>(capacity);
    return arr;
}

template <typename Array>
void freeArray(Array* arr) {
    // The small block functions are told the size on freeing, so max must still be the count the
    // slots were allocated with.
    ccFreeSmallBlock(arr->arr, static_cast<size_t>(arr->max) * sizeof(*arr->arr));
    ccFreeSmallBlock(arr, sizeof(Array));
}

template <typename Array>
void doubleCapacity(Array* arr) {
    auto* grown = newSlots<std::remove_pointer_t<decltype(arr->arr)>>(arr->max * 2);
    std::memcpy(grown, arr->arr, static_cast<size_t>(arr->max) * sizeof(*arr->arr));
    // The old block is freed by its old size, so max is doubled only afterwards.
    ccFreeSmallBlock(arr->arr, static_cast<size_t>(arr->max) * sizeof(*arr->arr));
    arr->arr = grown;
    arr->max *= 2;
}

}  // namespace

ccArray* ccArrayNew(unsigned int capacity) { return newArray<ccArray>(capacity); }

void ccArrayFree(ccArray*& arr) {
    if (!arr) return;
    // The references must go first, because freeArray returns the memory without looking at the
    // slots.
    ccArrayRemoveAllObjects(arr);
    freeArray(arr);
    arr = nullptr;
}

void ccArrayDoubleCapacity(ccArray* arr) { doubleCapacity(arr); }

// Doubles until the extra slots fit: with 4 of 4 used and 5 more wanted, max goes from 4 to 8 to
// 16. Slot addresses taken before the call may be stale after it.
void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra) {
    while (arr->max < arr->num + extra) ccArrayDoubleCapacity(arr);
}

unsigned int ccArrayGetIndexOfObject(const ccArray* arr, const CCObject* object) {
    // Compares pointers, not contents, and finds the first match.
    for (unsigned int i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == object) return i;
    }
    return CC_INVALID_INDEX;
}

bool ccArrayContainsObject(const ccArray* arr, const CCObject* object) {
    return ccArrayGetIndexOfObject(arr, object) != CC_INVALID_INDEX;
}

void ccArrayAppendObject(ccArray* arr, CCObject* object) {
    object->retain();
    arr->arr[arr->num++] = object;
}

void ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object) {
    ccArrayEnsureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

void ccArrayAppendArray(ccArray* arr, const ccArray* other) {
    // Count first: other may be arr itself.
    unsigned int n = other->num;
    for (unsigned int i = 0; i < n; ++i) ccArrayAppendObject(arr, other->arr[i]);
}

void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* other) {
    // When other is arr itself, its slots may move here; the append reads other->arr afterwards
    // and so sees the new block.
    ccArrayEnsureExtraCapacity(arr, other->num);
    ccArrayAppendArray(arr, other);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index) {
    ccArrayEnsureExtraCapacity(arr, 1);
    // The index may be at most num, which appends; a larger one would wrap this unsigned
    // difference. With 5 objects and index 2, 3 slots move up.
    unsigned int after = arr->num - index;
    if (after > 0) {
        std::memmove(&arr->arr[index + 1], &arr->arr[index], after * sizeof(CCObject*));
    }
    object->retain();
    arr->arr[index] = object;
    ++arr->num;
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned int index, bool releaseObject) {
    CCObject* removed = arr->arr[index];
    // Close the gap before releasing: a destructor that reaches back into this array
    // must find it consistent.
    --arr->num;
    unsigned int after = arr->num - index;
    if (after > 0) {
        std::memmove(&arr->arr[index], &arr->arr[index + 1], after * sizeof(CCObject*));
    }
    // With releaseObject false the array's reference is not dropped, and passes to the caller.
    if (releaseObject && removed) removed->release();
}

void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool releaseObject) {
    unsigned int index = ccArrayGetIndexOfObject(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayRemoveObjectAtIndex(arr, index, releaseObject);
}

void ccArrayRemoveArray(ccArray* arr, const ccArray* other) {
    // The loop below would skip objects while its own list shrinks: from A, B, C, D it would
    // remove A and C only.
    if (arr == other) {
        ccArrayRemoveAllObjects(arr);
        return;
    }
    for (unsigned int i = 0; i < other->num; ++i) ccArrayRemoveObject(arr, other->arr[i]);
}

void ccArrayRemoveAllObjects(ccArray* arr) {
    while (arr->num > 0) {
        // The count drops before the release, so a destructor that looks at the array no longer
        // finds this object.
        CCObject* last = arr->arr[--arr->num];
        // The objects lie all over the heap: fetch the next one while this one goes.
        if (arr->num > 0) __builtin_prefetch(arr->arr[arr->num - 1]);
        if (last) last->release();
    }
}

ccCArray* ccCArrayNew(unsigned int capacity) { return newArray<ccCArray>(capacity); }

void ccCArrayFree(ccCArray* arr) {
    if (!arr) return;
    arr->num = 0;
    freeArray(arr);
}

void ccCArrayRemoveAllValues(ccCArray* arr) { arr->num = 0; }

bool ccCArrayContainsValue(const ccCArray* arr, const void* value) {
    for (unsigned int i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == value) return true;
    }
    return false;
}

void ccCArrayAppendValue(ccCArray* arr, void* value) {
    arr->arr[arr->num++] = value;
    // With max 4, the fourth append fills the array and doubles it to 8 at once. This keeps num
    // below max between calls, which the unchecked write above relies on.
    if (arr->num >= arr->max) doubleCapacity(arr);
}

void ccCArrayRemoveValue(ccCArray* arr, const void* value) {
    for (unsigned int i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == value) {
            // After the decrement, num - i is the number of slots behind the gap: removing index 1
            // of 5 moves 3. Later duplicates stay.
            --arr->num;
            std::memmove(&arr->arr[i], &arr->arr[i + 1], (arr->num - i) * sizeof(void*));
            return;
        }
    }
}

}  // namespace engine
