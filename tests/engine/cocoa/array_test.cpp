/*
 * Pins down how the arrays store, order and own their elements. Most expectations combine retain
 * counts with a shared list of deaths, to which a tracked object adds its tag when it is
 * destroyed, so both the moment and the order of destruction can be checked. Objects from a create
 * call belong to the autorelease pool, while those made with new belong to the test until it
 * releases them. The plain C array, which holds bare pointers and counts no references, is tested
 * apart.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "engine/support/data_support/ccCArray.h"
#include "support/caller_errors.h"
#include "tracked_object.h"

using namespace engine;

namespace {

// Members are destroyed in reverse order of declaration, so the list has to stay declared above
// the guard: objects dying in the final drain still write to it.
class ArrayTest : public ::testing::Test {
protected:
    std::vector<int> deaths;  // outlives the pool drained by the guard
    PoolGuard guard;
    // The caller owns the one reference returned and has to release it, also after handing the
    // object to an array.
    TrackedObject* make(int tag) { return new TrackedObject(&deaths, tag); }
};

}  // namespace

TEST_F(ArrayTest, CapacityStartsAtOneAndDoublesOnDemand) {
    // A requested capacity of 0 is raised to 1, so doubling has something to start from.
    for (CCArray* array : {CCArray::create(), CCArray::createWithCapacity(0)}) {
        EXPECT_EQ(array->capacity(), 1u);
        auto* a = CCString::create("a");
        array->addObject(a);
        EXPECT_EQ(array->capacity(), 1u);
        array->addObject(a);
        EXPECT_EQ(array->capacity(), 2u);
        array->addObject(a);
        EXPECT_EQ(array->capacity(), 4u);
        array->removeAllObjects();
        EXPECT_EQ(array->capacity(), 4u);  // removal never shrinks
    }
    ccArray* raw = ccArrayNew(1);
    auto* x = new CCObject();
    ccArrayAppendObject(raw, x);
    // One element plus five extra needs 6 slots, and doubling from 1 goes 2, 4, 8.
    ccArrayEnsureExtraCapacity(raw, 5);
    EXPECT_EQ(raw->max, 8u);
    // The free also clears the caller's pointer, which is what makes the repeated call below
    // harmless.
    ccArrayFree(raw);
    EXPECT_EQ(raw, nullptr);
    ccArrayFree(raw);  // a second free does nothing
    x->release();
}

TEST_F(ArrayTest, DuplicatesAreStoredAndRemovedOneAtATime) {
    auto* array = CCArray::create();
    auto* obj = make(1);
    auto* other = make(2);
    array->addObject(obj);
    array->addObject(other);
    array->addObject(obj);
    // One reference from make and one for each of the two slots.
    EXPECT_EQ(obj->retainCount(), 3u);

    // The first occurrence goes, so [obj, other, obj] becomes [other, obj].
    array->removeObject(obj);
    EXPECT_EQ(obj->retainCount(), 2u);
    EXPECT_EQ(array->count(), 2u);
    EXPECT_EQ(array->indexOfObject(obj), 1u);
    EXPECT_EQ(array->objectAtIndex(0), other);

    // Without release the caller takes over the reference.
    array->removeObjectAtIndex(1, false);
    EXPECT_EQ(obj->retainCount(), 2u);
    // This gives up the reference taken over from the array; the one from make keeps obj alive for
    // the two lookups that follow.
    obj->release();
    // UINT_MAX is the answer for "not found", since 0 is a valid index.
    EXPECT_EQ(array->indexOfObject(obj), UINT_MAX);
    EXPECT_FALSE(array->containsObject(obj));
    obj->release();
    other->release();
    // Tag 2 is missing because the array still holds the other object.
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST_F(ArrayTest, ContainmentIsByIdentity) {
    auto* array = CCArray::createWithObject(CCString::create("same"));
    EXPECT_FALSE(array->containsObject(CCString::create("same")));
    EXPECT_EQ(array->lastObject(), array->objectAtIndex(0));
    EXPECT_EQ(CCArray::create()->lastObject(), nullptr);
    // A null first argument yields no array at all, unlike create() without arguments, which
    // yields an empty one.
    EXPECT_EQ(CCArray::create(static_cast<CCObject*>(nullptr), nullptr), nullptr);
}

TEST_F(ArrayTest, VariadicCreateStopsAtTheFirstNull) {
    auto* a = CCString::create("a");
    auto* b = CCString::create("b");
    // The null in the middle ends the list, so the second a is never stored.
    CCArray* array = CCArray::create(a, b, nullptr, a, nullptr);
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(array->objectAtIndex(0), a);
    EXPECT_EQ(array->objectAtIndex(1), b);
}

TEST_F(ArrayTest, InsertAndRemoveKeepOrder) {
    auto* array = CCArray::create();
    CCObject* items[4];
    for (int i = 0; i < 4; ++i) items[i] = CCInteger::create(i);
    array->addObject(items[0]);
    array->addObject(items[2]);
    array->insertObject(items[1], 1);
    array->insertObject(items[3], 3);  // index == count appends
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(array->objectAtIndex(i), items[i]);

    // The removal list runs against the array's order, yet the survivors keep theirs.
    auto* remove = CCArray::create(items[2], items[0], nullptr);
    array->removeObjectsInArray(remove);
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(array->objectAtIndex(0), items[1]);
    EXPECT_EQ(array->objectAtIndex(1), items[3]);
}

TEST_F(ArrayTest, ReplaceHonoursTheReleaseFlag) {
    auto* array = CCArray::create();
    auto* first = make(1);
    auto* second = make(2);
    auto* third = make(3);
    array->addObject(first);

    array->replaceObjectAtIndex(0, second, false);
    EXPECT_EQ(array->count(), 1u);
    EXPECT_EQ(array->objectAtIndex(0), second);
    EXPECT_EQ(first->retainCount(), 2u);  // the caller now holds the array's reference too
    // Two releases are needed: one for the reference from make, one for the reference the array
    // handed over.
    first->release();
    first->release();

    // With the flag left at its default the array drops its own reference, taking second from 2 to
    // 1.
    array->replaceObjectAtIndex(0, third);
    EXPECT_EQ(second->retainCount(), 1u);
    EXPECT_EQ(third->retainCount(), 2u);
    second->release();
    third->release();
    // The third object is still in the array, so its tag is not there yet.
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST_F(ArrayTest, RemovedElementSeesTheArrayAlreadyConsistent) {
    auto* array = new CCArray();
    auto* a = make(1);
    auto* b = make(2);
    array->addObject(a);
    array->addObject(b);
    // Both start at values the callback has to overwrite, so a callback that never runs fails the
    // test.
    unsigned int countSeen = 99;
    bool stillThere = true;
    // This runs inside the destructor of a. Asking for a is still possible there because
    // containment compares pointers and does not look into the object.
    a->onDestroy = [&] {
        countSeen = array->count();
        stillThere = array->containsObject(a);
    };
    a->release();
    b->release();
    // The array holds the last reference by now, so the removal itself destroys a.
    array->removeObjectAtIndex(0);
    EXPECT_EQ(countSeen, 1u);
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(array->objectAtIndex(0), b);
    array->release();
}

TEST_F(ArrayTest, RemoveAllReleasesNewestFirst) {
    auto* array = new CCArray();
    for (int tag = 1; tag <= 3; ++tag) {
        auto* obj = make(tag);
        array->addObject(obj);
        // Leaves the array as sole owner, so that emptying it destroys the objects at once.
        obj->release();
    }
    array->removeAllObjects();
    EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(array->count(), 0u);
    array->release();
}

TEST_F(ArrayTest, DestructionReleasesEverySlot) {
    auto* array = new CCArray();
    auto* obj = make(1);
    array->addObject(obj);
    array->addObject(obj);
    // Two references remain, one for each slot. If destruction skipped a slot the object would
    // survive, and if it released one twice the count would run below zero.
    obj->release();
    array->release();
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST_F(ArrayTest, DeepCopyOwnsNewElements) {
    auto* source =
        CCArray::create(CCString::create("x"), CCString::create("y"), CCInteger::create(4),
                        CCFloat::create(1.5f), CCDouble::create(2.5), CCBool::create(true), nullptr);
    // The elements are copied, not shared, so each pair differs by address and only the values
    // agree.
    CCArray* copy = CCArray::createWithArray(source);
    ASSERT_EQ(copy->count(), source->count());
    for (unsigned int i = 0; i < copy->count(); ++i) {
        EXPECT_NE(copy->objectAtIndex(i), source->objectAtIndex(i));
        EXPECT_EQ(copy->objectAtIndex(i)->retainCount(), 1u);  // held by the copy alone
    }
    EXPECT_TRUE(copy->objectAtIndex(0)->isEqual(source->objectAtIndex(0)));
    EXPECT_STREQ(static_cast<CCString*>(copy->objectAtIndex(1))->getCString(), "y");
    EXPECT_EQ(static_cast<CCInteger*>(copy->objectAtIndex(2))->getValue(), 4);
    EXPECT_EQ(static_cast<CCFloat*>(copy->objectAtIndex(3))->getValue(), 1.5f);
    EXPECT_EQ(static_cast<CCDouble*>(copy->objectAtIndex(4))->getValue(), 2.5);
    EXPECT_TRUE(static_cast<CCBool*>(copy->objectAtIndex(5))->getValue());
}

TEST_F(ArrayTest, DeepCopyLeavesOutWhatCannotBeCopied) {
    auto* plain = make(1);
    // A plain object's copy() returns null. The array copy skips such an element and closes the
    // gap, which puts "b" at index 1 and leaves no null slot.
    auto* source = CCArray::create(CCString::create("a"), plain, CCString::create("b"), nullptr);
    plain->release();
    auto* copy = static_cast<CCArray*>(source->copy());
    ASSERT_EQ(copy->count(), 2u);
    for (CCObject* element : *copy) EXPECT_NE(element, nullptr);
    EXPECT_STREQ(static_cast<CCString*>(copy->objectAtIndex(1))->getCString(), "b");
    copy->release();
}

TEST_F(ArrayTest, ForeachWalksBothWays) {
    auto* array = CCArray::create(CCInteger::create(1), CCInteger::create(2), CCInteger::create(3), nullptr);
    std::vector<int> forward, backward;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(array, obj) { forward.push_back(static_cast<CCInteger*>(obj)->getValue()); }
    CCARRAY_FOREACH_REVERSE(array, obj) { backward.push_back(static_cast<CCInteger*>(obj)->getValue()); }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1}));
    // A null array and an empty one both have to skip the loop body.
    CCArray* none = nullptr;
    CCARRAY_FOREACH(none, obj) { ADD_FAILURE(); }
    CCARRAY_FOREACH(CCArray::create(), obj) { ADD_FAILURE(); }
}

TEST(PlainArrayTest, KeepsOneFreeSlotAndRemovesFirstOccurrence) {
    ccCArray* arr = ccCArrayNew(1);
    int a = 0, b = 0, c = 0;
    ccCArrayAppendValue(arr, &a);
    // The array grows as soon as an append fills it: 1 becomes 2 here, and the second append takes
    // 2 to 4, so the third finds room.
    EXPECT_EQ(arr->max, 2u);
    ccCArrayAppendValue(arr, &b);
    ccCArrayAppendValue(arr, &a);
    EXPECT_EQ(arr->num, 3u);
    EXPECT_EQ(arr->max, 4u);

    ccCArrayRemoveValue(arr, &c);  // absent: unchanged
    EXPECT_EQ(arr->num, 3u);
    // Removes only the first match and shifts the rest down: [a, b, a] becomes [b, a].
    ccCArrayRemoveValue(arr, &a);
    ASSERT_EQ(arr->num, 2u);
    EXPECT_EQ(arr->arr[0], &b);
    EXPECT_EQ(arr->arr[1], &a);
    EXPECT_TRUE(ccCArrayContainsValue(arr, &a));
    EXPECT_FALSE(ccCArrayContainsValue(arr, &c));
    ccCArrayRemoveAllValues(arr);
    EXPECT_EQ(arr->num, 0u);
    ccCArrayFree(arr);
    ccCArrayFree(nullptr);
}

// Out-of-range indexes and null objects never read or write past the storage, in any build.
TEST_F(ArrayTest, CallerErrorsStopInDebugAndAreRefusedInRelease) {
    CCArray* array = CCArray::create();
    TrackedObject* only = make(1);
    array->addObject(only);
    only->release();

    // Starting from a non-null value proves that the null seen in a release build came from the
    // refused call. The same goes for made below.
    CCObject* got = only;
    EXPECT_CALLER_ERROR_REFUSED(got = array->objectAtIndex(1), "index out of range");
    // The largest index would wrap to 0 if a bounds check added one to it.
    EXPECT_CALLER_ERROR_REFUSED(got = array->objectAtIndex(UINT_MAX), "index out of range");
    CCArray* made = array;
    EXPECT_CALLER_ERROR_REFUSED(made = CCArray::createWithObject(nullptr), "null object");
    EXPECT_CALLER_ERROR_REFUSED(array->addObject(nullptr), "null object");
    // With one element, index 1 would still append, so 2 is the first index that insertion
    // refuses.
    EXPECT_CALLER_ERROR_REFUSED(array->insertObject(only, 2), "index out of range");
    EXPECT_CALLER_ERROR_REFUSED(array->removeObjectAtIndex(1), "index out of range");
    EXPECT_CALLER_ERROR_REFUSED(array->replaceObjectAtIndex(1, only), "index out of range");
#ifdef NDEBUG
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(made, nullptr);
#endif
    (void)got;
    (void)made;
    // The array is as it was.
    ASSERT_EQ(array->count(), 1u);
    EXPECT_EQ(array->objectAtIndex(0), only);
    // The refused insert and replace must not have kept a reference to the object they were given.
    EXPECT_EQ(only->retainCount(), 1u);
}
