/*
 * A reference-counted list of objects, built as a thin layer over the ccArray functions, which do
 * the storage work on the struct held in data. This layer adds argument checks, autoreleased
 * factories and element-by-element copying. Storage exists from construction onwards, so the init
 * methods replace it and the other methods use data without a null test. Callers must retain an
 * array from a factory to keep it past the current autorelease pool.
 */
#include "engine/cocoa/CCArray.h"

#include <cstdarg>

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDataVisitor.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCArray::CCArray() : data(ccArrayNew(1)) {}

CCArray::~CCArray() { ccArrayFree(data); }

CCArray* CCArray::create() {
    auto* array = new CCArray();
    array->autorelease();
    return array;
}

// The argument list must end with a null pointer, the only thing that stops the loop. A null first
// argument gives null, not an empty array.
CCArray* CCArray::create(CCObject* object, ...) {
    if (!object) return nullptr;
    CCArray* array = create();
    array->addObject(object);
    va_list args;
    va_start(args, object);
    // Arguments are read back as CCObject pointers without conversion, so a pointer to a class
    // whose CCObject base is not at its start must be cast by the caller.
    for (CCObject* next = va_arg(args, CCObject*); next; next = va_arg(args, CCObject*)) {
        array->addObject(next);
    }
    va_end(args);
    return array;
}

CCArray* CCArray::createWithObject(CCObject* object) {
    CCArray* array = create();
    // On a null object the empty array is dropped without a release, since create has already
    // handed it to the pool.
    return array->initWithObject(object) ? array : nullptr;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity) {
    CCArray* array = create();
    array->initWithCapacity(capacity);
    return array;
}

CCArray* CCArray::createWithArray(CCArray* other) {
    CC_REFUSE_UNLESS(other != nullptr, "CCArray::createWithArray", "null array", nullptr);
    // The elements are copied too, not shared, and those that cannot be copied are missing, so the
    // result may be shorter than the source. The copy arrives owned, hence the autorelease.
    auto* array = static_cast<CCArray*>(other->copy());
    array->autorelease();
    return array;
}

bool CCArray::init() { return initWithCapacity(1); }

bool CCArray::initWithCapacity(unsigned int capacity) {
    // The constructor has already allocated storage, which would leak if not freed here. Calling
    // this on a filled array therefore empties it.
    ccArrayFree(data);
    data = ccArrayNew(capacity);
    return true;
}

bool CCArray::initWithObject(CCObject* object) {
    CC_REFUSE_UNLESS(object != nullptr, "CCArray::initWithObject", "null object", false);
    initWithCapacity(1);
    addObject(object);
    return true;
}

unsigned int CCArray::indexOfObject(const CCObject* object) const {
    return ccArrayGetIndexOfObject(data, object);
}

CCObject* CCArray::objectAtIndex(unsigned int index) const {
    CC_REFUSE_UNLESS(index < data->num, "CCArray::objectAtIndex", "index out of range", nullptr);
    return data->arr[index];
}

// With no elements, num - 1 is not a valid index, so an empty array gives null.
CCObject* CCArray::lastObject() const { return data->num > 0 ? data->arr[data->num - 1] : nullptr; }

bool CCArray::containsObject(const CCObject* object) const { return ccArrayContainsObject(data, object); }

void CCArray::addObject(CCObject* object) {
    CC_REFUSE_UNLESS_VOID(object != nullptr, "CCArray::addObject", "null object");
    ccArrayAppendObjectWithResize(data, object);
}

void CCArray::addObjectsFromArray(CCArray* other) {
    if (other) ccArrayAppendArrayWithResize(data, other->data);
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    CC_REFUSE_UNLESS_VOID(object != nullptr, "CCArray::insertObject", "null object");
    // An index equal to num is allowed and adds at the end, unlike in the lookup and removal
    // methods.
    CC_REFUSE_UNLESS_VOID(index <= data->num, "CCArray::insertObject", "index out of range");
    ccArrayInsertObjectAtIndex(data, object, index);
}

void CCArray::removeObject(CCObject* object, bool releaseObject) {
    ccArrayRemoveObject(data, object, releaseObject);
}

void CCArray::removeObjectAtIndex(unsigned int index, bool releaseObject) {
    CC_REFUSE_UNLESS_VOID(index < data->num, "CCArray::removeObjectAtIndex", "index out of range");
    ccArrayRemoveObjectAtIndex(data, index, releaseObject);
}

void CCArray::removeLastObject(bool releaseObject) {
    if (data->num > 0) ccArrayRemoveObjectAtIndex(data, data->num - 1, releaseObject);
}

void CCArray::removeObjectsInArray(CCArray* other) {
    if (other) ccArrayRemoveArray(data, other->data);
}

void CCArray::removeAllObjects() { ccArrayRemoveAllObjects(data); }

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject* object, bool releaseObject) {
    CC_REFUSE_UNLESS_VOID(object != nullptr, "CCArray::replaceObjectAtIndex", "null object");
    CC_REFUSE_UNLESS_VOID(index < data->num, "CCArray::replaceObjectAtIndex", "index out of range");
    // Inserting first pushes the old element to index + 1, where the next call removes it:
    // replacing index 1 of [A, B, C] with X goes through [A, X, B, C] to [A, X, C]. An object
    // replaced by itself thus never leaves the array in between.
    ccArrayInsertObjectAtIndex(data, object, index);
    ccArrayRemoveObjectAtIndex(data, index + 1, releaseObject);
}

CCObject* CCArray::copyWithZone(CCZone*) {
    auto* copy = new CCArray();
    copy->initWithCapacity(data->num > 0 ? data->num : 1);
    for (unsigned int i = 0; i < data->num; ++i) {
        CCObject* element = data->arr[i];
        CCObject* elementCopy = element ? element->copy() : nullptr;
        // Elements without copy support are left out rather than stored as null.
        if (!elementCopy) continue;
        copy->addObject(elementCopy);
        // The array holds its own reference after addObject, so the one that came from copy is
        // given up here; otherwise each copied element would leak.
        elementCopy->release();
    }
    // Returned with the reference from new, which the caller must release or autorelease.
    return copy;
}

// Passing this from here lets the compiler pick the visitor's overload for CCArray.
void CCArray::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace engine
