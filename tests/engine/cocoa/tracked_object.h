#pragma once

#include <functional>
#include <vector>

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCObject.h"

// An object that records its destruction (by tag, in order) and can run a hook from
// its destructor, to see exactly when and in what state a container lets it go.
struct TrackedObject : engine::CCObject {
    TrackedObject(std::vector<int>* deathLog, int ownTag) : deaths(deathLog), tag(ownTag) {}
    ~TrackedObject() override {
        if (onDestroy) onDestroy();
        if (deaths) deaths->push_back(tag);
    }
    std::vector<int>* deaths;
    int tag;
    std::function<void()> onDestroy;
};

// Drops the process pool manager after every test so leaks and double releases show.
struct PoolGuard {
    ~PoolGuard() { engine::CCPoolManager::purgePoolManager(); }
};
