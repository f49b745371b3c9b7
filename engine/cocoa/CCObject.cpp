#include "engine/cocoa/CCObject.h"

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDataVisitor.h"

namespace engine {

namespace {
std::atomic<unsigned int> s_objectCount{0};
std::atomic<long> s_liveObjects{0};
}  // namespace

long CCObject::liveObjectCount() { return s_liveObjects.load(std::memory_order_relaxed); }

CCObject* CCCopying::copyWithZone(CCZone*) { return nullptr; }

CCObject::CCObject() : m_uID(++s_objectCount) { s_liveObjects.fetch_add(1, std::memory_order_relaxed); }

CCObject::~CCObject() {
    s_liveObjects.fetch_sub(1, std::memory_order_relaxed);
    // An object destroyed while still pending leaves the current pool without a release.
    if (m_uAutoReleaseCount > 0) {
        CCPoolManager::sharedPoolManager()->removeObject(this);
    }
}

void CCObject::retain() { m_uReference.fetch_add(1, std::memory_order_relaxed); }

void CCObject::release() {
    // The last reference is the caller's alone: no other thread can hold one to change the
    // count, so the object goes without the locked decrement. The acquire load still sees
    // every write made before other threads dropped theirs.
    if (m_uReference.load(std::memory_order_acquire) == 1 ||
        m_uReference.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copy() { return copyWithZone(nullptr); }

bool CCObject::isEqual(const CCObject* object) { return this == object; }

void CCObject::acceptVisitor(CCDataVisitor& visitor) { visitor.visitObject(this); }

}  // namespace engine
