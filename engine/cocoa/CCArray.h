#pragma once

#include "engine/cocoa/CCObject.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

// Ordered container of objects; stores by identity and holds one reference per slot.
class CCArray : public CCObject {
public:
    CCArray();
    ~CCArray() override;

    static CCArray* create();
    // The objects up to the first null, in order; null when the first object is null.
    static CCArray* create(CCObject* object, ...) __attribute__((sentinel));
    static CCArray* createWithObject(CCObject* object);
    static CCArray* createWithCapacity(unsigned int capacity);
    // Deep copy of other (each element copied), autoreleased.
    static CCArray* createWithArray(CCArray* other);

    // Property-list arrays; defined with the file utilities. Never null: an unreadable
    // file gives an empty array. The thread-safe form is not autoreleased.
    static CCArray* createWithContentsOfFile(const char* fileName);
    static CCArray* createWithContentsOfFileThreadSafe(const char* fileName);

    bool init();
    bool initWithCapacity(unsigned int capacity);
    bool initWithObject(CCObject* object);

    unsigned int count() const { return data->num; }
    unsigned int capacity() const { return data->max; }
    // First index of the object, or CC_INVALID_INDEX.
    unsigned int indexOfObject(const CCObject* object) const;
    CCObject* objectAtIndex(unsigned int index) const;
    CCObject* lastObject() const;
    bool containsObject(const CCObject* object) const;

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* other);
    void insertObject(CCObject* object, unsigned int index);

    // Removes the first occurrence; without release the caller takes over that reference.
    void removeObject(CCObject* object, bool releaseObject = true);
    void removeObjectAtIndex(unsigned int index, bool releaseObject = true);
    void removeLastObject(bool releaseObject = true);
    void removeObjectsInArray(CCArray* other);
    void removeAllObjects();
    // Puts object at index; the replaced object is released only when releaseObject is set.
    void replaceObjectAtIndex(unsigned int index, CCObject* object, bool releaseObject = true);

    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    // Range-for over the slots; do not add or remove while walking.
    CCObject** begin() const { return data->arr; }
    CCObject** end() const { return data->arr + data->num; }

    ccArray* data;
};

}  // namespace engine

// Walks an array front to back, binding each element to __object__ (a CCObject*).
#define CCARRAY_FOREACH(__array__, __object__)                                                    \
    if ((__array__) && (__array__)->data->num > 0)                                                \
        for (engine::CCObject** __arr__ = (__array__)->data->arr,                                 \
                                ** __end__ = (__array__)->data->arr + (__array__)->data->num - 1; \
             __arr__ <= __end__ && (((__object__) = *__arr__) != nullptr || true); __arr__++)

#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                                         \
    if ((__array__) && (__array__)->data->num > 0)                                             \
        for (engine::CCObject** __arr__ = (__array__)->data->arr + (__array__)->data->num - 1, \
                                ** __end__ = (__array__)->data->arr;                           \
             __arr__ >= __end__ && (((__object__) = *__arr__) != nullptr || true); __arr__--)
