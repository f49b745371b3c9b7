/*
 * Keeps a list of observers, each a target, a selector, a name and an optional object, and calls
 * the matching ones when a notification is posted. Calls run synchronously inside
 * postNotification, in the order of registration. Callbacks may add or remove observers, so
 * posting walks a copy of the list, and every removal marks the observer before dropping it from
 * the list.
 */
#include "engine/support/CCNotificationCenter.h"

#include <cstring>

#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {
CCNotificationCenter* s_sharedNotifCenter = nullptr;
}  // namespace

CCNotificationCenter::CCNotificationCenter() {
    m_observers = CCArray::createWithCapacity(3);
    m_observers->retain();
}

CCNotificationCenter::~CCNotificationCenter() {
    // A post may still hold a snapshot with these observers.
    for (CCObject* object : *m_observers) static_cast<CCNotificationObserver*>(object)->markRemoved();
    m_observers->release();
}

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() {
    if (!s_sharedNotifCenter) s_sharedNotifCenter = new CCNotificationCenter();
    return s_sharedNotifCenter;
}

void CCNotificationCenter::purgeNotificationCenter() { CC_SAFE_RELEASE_NULL(s_sharedNotifCenter); }

// Compares names with strcmp, so the name must not be null; addObserver checks that first.
bool CCNotificationCenter::observerExisted(CCObject* target, const char* name) {
    for (CCObject* object : *m_observers) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(object);
        if (observer->getTarget() == target && strcmp(observer->getName(), name) == 0) return true;
    }
    return false;
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                       CCObject* object) {
    // Target and name together identify an observer. A second registration of the same pair is
    // ignored, even with another selector or object.
    if (!name || observerExisted(target, name)) return;
    CCNotificationObserver* observer = new CCNotificationObserver(target, selector, name, object);
    observer->autorelease();
    m_observers->addObject(observer);
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    if (!name) return;
    for (unsigned int i = 0; i < m_observers->count(); ++i) {
        CCNotificationObserver* observer =
            static_cast<CCNotificationObserver*>(m_observers->objectAtIndex(i));
        if (observer->getTarget() == target && strcmp(observer->getName(), name) == 0) {
            // Marked before removal, because the list may hold the last reference to the observer.
            observer->markRemoved();
            m_observers->removeObjectAtIndex(i);
            return;
        }
    }
}

int CCNotificationCenter::removeAllObservers(CCObject* target) {
    int removed = 0;
    // The index advances only when nothing was removed, since later observers move down: after
    // removing index 1, the former index 2 is now at 1.
    for (unsigned int i = 0; i < m_observers->count();) {
        CCNotificationObserver* observer =
            static_cast<CCNotificationObserver*>(m_observers->objectAtIndex(i));
        if (observer->getTarget() == target) {
            observer->markRemoved();
            m_observers->removeObjectAtIndex(i);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
    if (!name) return;
    // Walk a snapshot: observers added by a callback wait for the next post, and the
    // snapshot keeps removed observers alive (but not called) until the walk ends.
    CCArray* snapshot = CCArray::createWithCapacity(m_observers->count());
    snapshot->addObjectsFromArray(m_observers);
    for (CCObject* item : *snapshot) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(item);
        if (observer->isRemoved()) continue;
        if (strcmp(name, observer->getName()) != 0) continue;
        // A null object on either side matches everything. An observer registered for object A is
        // called for posts with A or null, but not for posts with B.
        if (observer->getObject() == object || observer->getObject() == nullptr || object == nullptr) {
            observer->performSelector(object);
        }
    }
}

void CCNotificationCenter::postNotification(const char* name) { postNotification(name, nullptr); }

CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                               CCObject* object)
    : m_target(target), m_selector(selector), m_name(name ? name : ""), m_object(object) {}

// When the post carried no object, the callback receives the one given at registration, which may
// also be null.
void CCNotificationObserver::performSelector(CCObject* sender) {
    if (!m_target || !m_selector) return;
    (m_target->*m_selector)(sender ? sender : m_object);
}

}  // namespace engine
