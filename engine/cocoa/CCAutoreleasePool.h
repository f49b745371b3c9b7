#pragma once

#include <vector>

#include "engine/cocoa/CCObject.h"

namespace engine {

// A pool of pending references: an object stands in it once per autorelease and is
// released once per entry when the pool is drained.
class CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool() = default;
    ~CCAutoreleasePool() override;

    void addObject(CCObject* object);
    // Takes every pending entry of the object out without releasing it.
    void removeObject(CCObject* object);
    // Drains the pool: newest entry released first.
    void clear();

    unsigned int count() const { return static_cast<unsigned int>(m_managed.size()); }

private:
    std::vector<CCObject*> m_managed;  // each entry holds one reference
    // The entries of the drain in progress. It trades places with m_managed, so the storage
    // of both is kept and a steady frame's drain allocates nothing.
    std::vector<CCObject*> m_draining;
    bool m_bDraining = false;
};

// The stack of pools; the director pushes one at start and pops (drains) it every frame.
class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();
    static void purgePoolManager();

    CCPoolManager() = default;
    ~CCPoolManager();

    void finalize();
    void push();
    void pop();
    void removeObject(CCObject* object);
    void addObject(CCObject* object);

    CCAutoreleasePool* getCurReleasePool() const { return m_pCurReleasePool; }
    unsigned int poolCount() const { return static_cast<unsigned int>(m_stack.size()); }

private:
    std::vector<CCAutoreleasePool*> m_stack;  // bottom pool first; each entry holds one reference
    CCAutoreleasePool* m_pCurReleasePool = nullptr;
};

}  // namespace engine
