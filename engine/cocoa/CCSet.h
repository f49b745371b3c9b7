#pragma once

#include <set>

#include "engine/cocoa/CCObject.h"

namespace engine {

typedef std::set<CCObject*>::iterator CCSetIterator;

// Set of distinct objects, one reference per member, walked in ascending address order.
class CCSet : public CCObject {
public:
    CCSet();
    // Same members, each retained once more.
    CCSet(const CCSet& other);
    ~CCSet() override;

    static CCSet* create();

    // Both return a new set whose reference the caller holds.
    CCSet* copy();
    CCSet* mutableCopy();

    int count() const { return static_cast<int>(m_pSet->size()); }
    // Null is ignored; a member already present is left as it is.
    void addObject(CCObject* object);
    void removeObject(CCObject* object);
    void removeAllObjects();
    bool containsObject(CCObject* object) const;
    // The first member in set order, or null when empty.
    CCObject* anyObject() const;

    CCSetIterator begin() const { return m_pSet->begin(); }
    CCSetIterator end() const { return m_pSet->end(); }

    // A shallow copy, as copy().
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    std::set<CCObject*>* m_pSet;
};

}  // namespace engine
