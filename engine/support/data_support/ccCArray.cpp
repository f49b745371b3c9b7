#include "engine/support/data_support/ccCArray.h"

#include <cstdlib>
#include <cstring>

#include "engine/cocoa/CCObject.h"

namespace engine {

namespace {

// Growth failing leaves the engine without memory for its own bookkeeping.
void* reallocOrDie(void* block, size_t bytes) {
    void* grown = std::realloc(block, bytes);
    if (!grown) std::abort();
    return grown;
}

template <typename Array>
Array* newArray(unsigned int capacity) {
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<Array*>(std::malloc(sizeof(Array)));
    if (!arr) std::abort();
    arr->num = 0;
    arr->max = capacity;
    arr->arr = static_cast<decltype(arr->arr)>(std::calloc(capacity, sizeof(*arr->arr)));
    if (!arr->arr) std::abort();
    return arr;
}

template <typename Array>
void doubleCapacity(Array* arr) {
    arr->max *= 2;
    arr->arr = static_cast<decltype(arr->arr)>(reallocOrDie(arr->arr, arr->max * sizeof(*arr->arr)));
}

}  // namespace

ccArray* ccArrayNew(unsigned int capacity) { return newArray<ccArray>(capacity); }

void ccArrayFree(ccArray*& arr) {
    if (!arr) return;
    ccArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void ccArrayDoubleCapacity(ccArray* arr) { doubleCapacity(arr); }

void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra) {
    while (arr->max < arr->num + extra) ccArrayDoubleCapacity(arr);
}

unsigned int ccArrayGetIndexOfObject(const ccArray* arr, const CCObject* object) {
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
    ccArrayEnsureExtraCapacity(arr, other->num);
    ccArrayAppendArray(arr, other);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index) {
    ccArrayEnsureExtraCapacity(arr, 1);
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
    if (releaseObject && removed) removed->release();
}

void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool releaseObject) {
    unsigned int index = ccArrayGetIndexOfObject(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayRemoveObjectAtIndex(arr, index, releaseObject);
}

void ccArrayRemoveArray(ccArray* arr, const ccArray* other) {
    if (arr == other) {
        ccArrayRemoveAllObjects(arr);
        return;
    }
    for (unsigned int i = 0; i < other->num; ++i) ccArrayRemoveObject(arr, other->arr[i]);
}

void ccArrayRemoveAllObjects(ccArray* arr) {
    while (arr->num > 0) {
        CCObject* last = arr->arr[--arr->num];
        if (last) last->release();
    }
}

ccCArray* ccCArrayNew(unsigned int capacity) { return newArray<ccCArray>(capacity); }

void ccCArrayFree(ccCArray* arr) {
    if (!arr) return;
    arr->num = 0;
    std::free(arr->arr);
    std::free(arr);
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
    if (arr->num >= arr->max) doubleCapacity(arr);
}

void ccCArrayRemoveValue(ccCArray* arr, const void* value) {
    for (unsigned int i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == value) {
            --arr->num;
            std::memmove(&arr->arr[i], &arr->arr[i + 1], (arr->num - i) * sizeof(void*));
            return;
        }
    }
}

}  // namespace engine
