/*
 * Checks that a set walks its members by address, holds one reference to a member however often it
 * is added, and is already empty when a removed member's destructor runs. Retain counts show the
 * references being held, while logged deaths show when the last one goes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cocoa/CCSet.h"
#include "tracked_object.h"

using namespace engine;

TEST(SetTest, WalksMembersInAscendingAddressOrder) {
    PoolGuard guard;
    std::vector<CCObject*> objects;
    for (int i = 0; i < 8; ++i) objects.push_back(new CCObject());
    auto* set = CCSet::create();
    // Adding in reverse order of creation makes it unlikely that insertion order passes for
    // address order.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) set->addObject(*it);
    std::sort(objects.begin(), objects.end());
    std::vector<CCObject*> walked(set->begin(), set->end());
    EXPECT_EQ(walked, objects);
    EXPECT_EQ(set->anyObject(), objects.front());
    for (CCObject* obj : objects) obj->release();
}

TEST(SetTest, HoldsOneReferencePerMember) {
    // Declared ahead of the guard so that the log outlives the purge; locals are destroyed in
    // reverse order.
    std::vector<int> deaths;
    PoolGuard guard;
    auto* member = new TrackedObject(&deaths, 1);
    auto* outsider = new TrackedObject(&deaths, 2);
    auto* set = new CCSet();
    set->addObject(member);
    set->addObject(member);
    EXPECT_EQ(set->count(), 1);
    // One reference comes from new and one from the set; the second add takes none.
    EXPECT_EQ(member->retainCount(), 2u);
    set->removeObject(outsider);
    EXPECT_EQ(outsider->retainCount(), 1u);
    EXPECT_TRUE(set->containsObject(member));
    EXPECT_FALSE(set->containsObject(outsider));

    CCSet* copy = set->copy();
    EXPECT_EQ(member->retainCount(), 3u);
    EXPECT_TRUE(copy->containsObject(member));
    copy->release();

    member->release();
    // The set holds the last reference by now, so the member dies here.
    set->removeObject(member);
    EXPECT_EQ(deaths, std::vector<int>{1});
    EXPECT_EQ(set->count(), 0);

    set->addObject(outsider);
    outsider->release();
    set->release();  // destroying the set releases its members
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST(SetTest, RemoveAllEmptiesBeforeReleasing) {
    std::vector<int> deaths;
    auto* set = new CCSet();
    auto* member = new TrackedObject(&deaths, 1);
    int countSeen = -1;
    // If the member did not die during removeAllObjects, countSeen would still be -1 at the check.
    member->onDestroy = [&] { countSeen = set->count(); };
    set->addObject(member);
    member->release();
    set->removeAllObjects();
    EXPECT_EQ(countSeen, 0);
    set->release();
}
