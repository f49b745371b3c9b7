#include "engine/cocoa/CCAutoreleasePool.h"

#include <algorithm>

namespace engine {

namespace {
CCPoolManager* s_pPoolManager = nullptr;
}

CCAutoreleasePool::~CCAutoreleasePool() {
    // Pending entries still own their references.
    clear();
}

void CCAutoreleasePool::addObject(CCObject* object) {
    object->retain();
    m_managed.push_back(object);
    ++object->m_uAutoReleaseCount;
    object->release();
}

void CCAutoreleasePool::removeObject(CCObject* object) {
    for (unsigned int i = 0; i < object->m_uAutoReleaseCount; ++i) {
        auto it = std::find(m_managed.begin(), m_managed.end(), object);
        if (it == m_managed.end()) break;
        m_managed.erase(it);
    }
}

void CCAutoreleasePool::clear() {
    if (m_managed.empty()) return;
    for (auto it = m_managed.rbegin(); it != m_managed.rend(); ++it) {
        --(*it)->m_uAutoReleaseCount;
    }
    // Release newest first. Take the entries out before releasing so a destructor that
    // reaches back into the pool finds it consistent; a drain started by such a destructor
    // takes its entries into a vector of its own.
    std::vector<CCObject*> nested;
    const bool outer = !m_bDraining;
    std::vector<CCObject*>& drained = outer ? m_draining : nested;
    m_bDraining = true;
    drained.swap(m_managed);
    for (auto it = drained.rbegin(); it != drained.rend(); ++it) {
        (*it)->release();
    }
    drained.clear();
    if (outer) m_bDraining = false;
}

CCPoolManager* CCPoolManager::sharedPoolManager() {
    if (!s_pPoolManager) s_pPoolManager = new CCPoolManager();
    return s_pPoolManager;
}

void CCPoolManager::purgePoolManager() {
    CCPoolManager* manager = s_pPoolManager;
    s_pPoolManager = nullptr;
    delete manager;
}

CCPoolManager::~CCPoolManager() {
    finalize();
    m_pCurReleasePool = nullptr;
    // Release the pools bottom first; each drained above.
    std::vector<CCAutoreleasePool*> pools;
    pools.swap(m_stack);
    for (CCAutoreleasePool* pool : pools) pool->release();
}

void CCPoolManager::finalize() {
    for (CCAutoreleasePool* pool : m_stack) pool->clear();
}

void CCPoolManager::push() {
    auto* pool = new CCAutoreleasePool();  // count 1
    m_pCurReleasePool = pool;
    pool->retain();
    m_stack.push_back(pool);  // count 2
    pool->release();          // the stack is its only owner
}

void CCPoolManager::pop() {
    if (!m_pCurReleasePool) return;
    size_t n = m_stack.size();
    m_pCurReleasePool->clear();
    if (n > 1) {
        CCAutoreleasePool* top = m_stack.back();
        m_stack.pop_back();
        m_pCurReleasePool = m_stack[n - 2];
        top->release();
    }
}

void CCPoolManager::removeObject(CCObject* object) {
    if (m_pCurReleasePool) m_pCurReleasePool->removeObject(object);
}

void CCPoolManager::addObject(CCObject* object) {
    if (!m_pCurReleasePool) push();
    m_pCurReleasePool->addObject(object);
}

}  // namespace engine
