#include <gtest/gtest.h>

#include "engine/cocoa/CCAutoreleasePool.h"

using namespace engine;

namespace {

// Counts destructions so tests can see exactly when an object dies.
struct Tracked : CCObject {
    explicit Tracked(int* deathCount) : deaths(deathCount) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

class PoolTest : public ::testing::Test {
protected:
    void TearDown() override { CCPoolManager::purgePoolManager(); }
};

}  // namespace

TEST_F(PoolTest, FreshObjectIsOwnedOnceAndDiesAtDrain) {
    int deaths = 0;
    auto* obj = new Tracked(&deaths);
    EXPECT_EQ(obj->retainCount(), 1u);
    obj->autorelease();
    EXPECT_EQ(obj->retainCount(), 1u);
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->poolCount(), 1u);  // autorelease pushed a pool
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, AutoreleasedTwiceAndRetainedOnceSurvivesWithOneReference) {
    int deaths = 0;
    auto* obj = new Tracked(&deaths);
    obj->retain();
    obj->retain();
    obj->autorelease();
    obj->autorelease();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(obj->retainCount(), 1u);
    obj->release();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, PopKeepsTheBottomPoolAndRemovesUpperOnes) {
    CCPoolManager* manager = CCPoolManager::sharedPoolManager();
    manager->push();
    CCAutoreleasePool* bottom = manager->getCurReleasePool();
    manager->push();
    EXPECT_EQ(manager->poolCount(), 2u);
    manager->pop();
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_EQ(manager->getCurReleasePool(), bottom);
    manager->pop();
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_EQ(manager->getCurReleasePool(), bottom);
}

TEST_F(PoolTest, IdentityCopyAndIdsFollowTheObjectModel) {
    CCObject a, b;
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_EQ(a.copy(), nullptr);
    EXPECT_LT(a.m_uID, b.m_uID);
}

TEST_F(PoolTest, ObjectDestroyedWhilePendingLeavesThePool) {
    int deaths = 0;
    auto* obj = new Tracked(&deaths);
    obj->retain();
    obj->autorelease();
    obj->release();
    obj->release();  // over-release by the owner: the pool must forget it
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurReleasePool()->count(), 0u);
    CCPoolManager::sharedPoolManager()->pop();
}

// The live count follows every object from construction to its last release, also one that
// dies in a pool's drain.
TEST_F(PoolTest, LiveObjectCountFollowsBirthsAndDeaths) {
    CCPoolManager::sharedPoolManager()->push();  // the pool is an object too
    const long before = CCObject::liveObjectCount();
    int deaths = 0;
    auto* kept = new Tracked(&deaths);
    auto* pooled = new Tracked(&deaths);
    pooled->autorelease();
    EXPECT_EQ(CCObject::liveObjectCount(), before + 2);
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(CCObject::liveObjectCount(), before + 1);
    kept->retain();
    kept->release();
    EXPECT_EQ(CCObject::liveObjectCount(), before + 1);
    kept->release();
    EXPECT_EQ(CCObject::liveObjectCount(), before);
    EXPECT_EQ(deaths, 2);
}

// A destructor run by a drain may autorelease a new object and drain the pool again: the new
// object dies in that inner drain, the outer drain still releases every entry it took, once.
TEST_F(PoolTest, DrainStartedByADestructorDuringADrainReleasesEachEntryOnce) {
    struct DrainsOnDeath : CCObject {
        DrainsOnDeath(int* own, int* inner) : deaths(own), innerDeaths(inner) {}
        ~DrainsOnDeath() override {
            ++*deaths;
            (new Tracked(innerDeaths))->autorelease();
            CCPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
        }
        int* deaths;
        int* innerDeaths;
    };
    int deaths = 0;
    int innerDeaths = 0;
    for (int round = 0; round < 3; ++round) {
        (new Tracked(&deaths))->autorelease();
        (new DrainsOnDeath(&deaths, &innerDeaths))->autorelease();
        (new Tracked(&deaths))->autorelease();
        CCPoolManager::sharedPoolManager()->pop();
        EXPECT_EQ(deaths, 3 * (round + 1));
        EXPECT_EQ(innerDeaths, round + 1);
        EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurReleasePool()->count(), 0u);
    }
}
