#pragma once

#include <climits>

namespace engine {

class CCObject;

// Growable array of object pointers; every used slot holds one reference.
struct _ccArray {
    unsigned int num;  // slots in use
    unsigned int max;  // slots allocated, at least 1
    CCObject** arr;
};
typedef _ccArray ccArray;

// Growable array of untyped pointers; holds no references.
struct _ccCArray {
    unsigned int num;
    unsigned int max;
    void** arr;
};
typedef _ccCArray ccCArray;

// Index returned by lookups that find nothing.
constexpr unsigned int CC_INVALID_INDEX = UINT_MAX;

ccArray* ccArrayNew(unsigned int capacity);
// Releases every object, frees the storage and nulls the caller's pointer.
void ccArrayFree(ccArray*& arr);
void ccArrayDoubleCapacity(ccArray* arr);
void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra);
unsigned int ccArrayGetIndexOfObject(const ccArray* arr, const CCObject* object);
bool ccArrayContainsObject(const ccArray* arr, const CCObject* object);
// The caller guarantees a free slot.
void ccArrayAppendObject(ccArray* arr, CCObject* object);
void ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object);
// The caller guarantees room for all of other.
void ccArrayAppendArray(ccArray* arr, const ccArray* other);
void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* other);
void ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index);
void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned int index, bool releaseObject = true);
void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool releaseObject = true);
void ccArrayRemoveArray(ccArray* arr, const ccArray* other);
// Releases from the last slot to the first; capacity is kept.
void ccArrayRemoveAllObjects(ccArray* arr);

ccCArray* ccCArrayNew(unsigned int capacity);
void ccCArrayFree(ccCArray* arr);
void ccCArrayRemoveAllValues(ccCArray* arr);
bool ccCArrayContainsValue(const ccCArray* arr, const void* value);
// Always leaves one free slot after the append.
void ccCArrayAppendValue(ccCArray* arr, void* value);
void ccCArrayRemoveValue(ccCArray* arr, const void* value);

}  // namespace engine
