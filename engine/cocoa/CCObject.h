#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/cocoa/CCSmallBlockAllocator.h"

namespace engine {

class CCObject;
class CCDataVisitor;

// Record handed to copyWithZone: the object being copied.
class CCZone {
public:
    explicit CCZone(CCObject* object = nullptr) : m_pCopyObject(object) {}
    CCObject* m_pCopyObject;
};

// The copy interface of every engine object.
class CCCopying {
public:
    virtual ~CCCopying() = default;
    virtual CCObject* copyWithZone(CCZone* zone);
};

// Root of every engine object: lives by a reference count and can be handed to the
// current autorelease pool. Counts and ids are atomic because the HTTP worker thread
// creates responses and drops request references.
class CCObject : public CCCopying {
public:
    CCObject();
    ~CCObject() override;

    CCObject(const CCObject&) = delete;
    CCObject& operator=(const CCObject&) = delete;

    // Objects live in small blocks: trees of thousands are made and freed at once.
    static void* operator new(std::size_t size) { return ccAllocateSmallBlock(size); }
    static void operator delete(void* object, std::size_t size) { ccFreeSmallBlock(object, size); }
    // Over-aligned kinds (a sprite on its cache line) come from the same lists when their size
    // is whole lines, else from the global aligned allocator.
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ccAllocateSmallBlock(size, align);
    }
    static void operator delete(void* object, std::size_t size, std::align_val_t align) {
        ccFreeSmallBlock(object, size, align);
    }

    void retain();
    void release();
    CCObject* autorelease();
    CCObject* copy();

    virtual bool isEqual(const CCObject* object);
    virtual void acceptVisitor(CCDataVisitor& visitor);
    virtual void update(float dt) { (void)dt; }

    bool isSingleReference() const { return m_uReference == 1; }
    // Engine objects alive in the whole process now: a long run that keeps growing it leaks.
    static long liveObjectCount();
    unsigned int retainCount() const { return m_uReference; }

    unsigned int m_uID;
    int m_nLuaID = 0;

protected:
    std::atomic<unsigned int> m_uReference{1};
    std::atomic<unsigned int> m_uAutoReleaseCount{0};

    friend class CCAutoreleasePool;
};

// Member-function pointer types used by the scheduler, actions, menus and notifications.
class CCNode;
class CCEvent;
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_EventHandler)(CCEvent*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (engine::SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (engine::SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (engine::SEL_CallFuncN)(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) (engine::SEL_CallFuncND)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (engine::SEL_CallFuncO)(&_SELECTOR)
#define menu_selector(_SELECTOR) (engine::SEL_MenuHandler)(&_SELECTOR)
#define event_selector(_SELECTOR) (engine::SEL_EventHandler)(&_SELECTOR)
#define compare_selector(_SELECTOR) (engine::SEL_Compare)(&_SELECTOR)

}  // namespace engine
