/*
 * The set owns one reference per member: taken when an insertion really adds the object, given
 * back on removal or destruction. Members are compared by address, not by isEqual, so two equal
 * strings can both be present.
 */
#include "engine/cocoa/CCSet.h"

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDataVisitor.h"

namespace engine {

CCSet::CCSet() : m_pSet(new std::set<CCObject*>()) {}

// CCObject's copy constructor is deleted, so the base starts afresh: the new set has its own id
// and a reference count of one.
CCSet::CCSet(const CCSet& other) : CCObject(), m_pSet(new std::set<CCObject*>(*other.m_pSet)) {
    for (CCObject* member : *m_pSet) member->retain();
}

CCSet::~CCSet() {
    removeAllObjects();
    delete m_pSet;
}

CCSet* CCSet::create() {
    auto* set = new CCSet();
    set->autorelease();
    return set;
}

CCSet* CCSet::copy() { return new CCSet(*this); }

CCSet* CCSet::mutableCopy() { return copy(); }

void CCSet::addObject(CCObject* object) {
    if (!object) return;
    if (m_pSet->insert(object).second) object->retain();
}

void CCSet::removeObject(CCObject* object) {
    auto it = m_pSet->find(object);
    if (it == m_pSet->end()) return;
    // Erased before the release, which may destroy the object.
    m_pSet->erase(it);
    object->release();
}

void CCSet::removeAllObjects() {
    // Empty the set before releasing so a destructor reaching back finds it consistent.
    std::set<CCObject*> members;
    members.swap(*m_pSet);
    for (CCObject* member : members) member->release();
}

bool CCSet::containsObject(CCObject* object) const { return m_pSet->count(object) != 0; }

CCObject* CCSet::anyObject() const { return m_pSet->empty() ? nullptr : *m_pSet->begin(); }

CCObject* CCSet::copyWithZone(CCZone*) { return copy(); }

void CCSet::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace engine
