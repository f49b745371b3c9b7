#pragma once

#include <uthash.h>

#include <cstdint>
#include <string>

#include "engine/cocoa/CCObject.h"
#include "engine/cocoa/CCSmallBlockAllocator.h"

namespace engine {

class CCArray;
class CCString;
class CCDictionary;

// One entry of a dictionary: a text or an integer key and a value holding one reference.
class CCDictElement {
public:
    // Text key: stored whole, whatever its length.
    const char* getStrKey() const { return m_sKey.c_str(); }
    const std::string& getStrKeyString() const { return m_sKey; }
    intptr_t getIntKey() const { return m_iKey; }
    CCObject* getObject() const { return m_pObject; }

    // The entry after this one in storing order, or null.
    CCDictElement* next() const { return static_cast<CCDictElement*>(hh.next); }

    static void* operator new(std::size_t size) { return ccAllocateSmallBlock(size); }
    static void operator delete(void* element, std::size_t size) { ccFreeSmallBlock(element, size); }

private:
    CCDictElement(const std::string& key, CCObject* object);
    CCDictElement(intptr_t key, CCObject* object);

    std::string m_sKey;   // empty for an integer entry
    intptr_t m_iKey = 0;  // 0 for a text entry
    CCObject* m_pObject;

public:
    UT_hash_handle hh;  // table link; also the storing-order list

    friend class CCDictionary;
};

// Keyed container of objects. One key kind per dictionary, fixed by the first store;
// walks follow storing order, and replacing a value moves its key to the end.
class CCDictionary : public CCObject {
public:
    enum CCDictType { kCCDictUnknown = 0, kCCDictStr = 1, kCCDictInt = 2 };

    CCDictionary();
    ~CCDictionary() override;

    static CCDictionary* create();

    // Property-list dictionaries; defined with the file utilities. Null when the file is
    // missing or not a dictionary. The thread-safe form is not autoreleased.
    static CCDictionary* createWithContentsOfFile(const char* fileName);
    static CCDictionary* createWithContentsOfFileThreadSafe(const char* fileName);
    // Writes this text-keyed dictionary as an XML property list at fullPath; nothing is written
    // when it nests too deep or holds a text XML cannot (it would never read back). On failure
    // `reason`, when given, says why (the system's reason for a failed write).
    bool writeToFile(const char* fullPath, std::string* reason = nullptr);

    unsigned int count() const;
    CCDictType getKeyType() const { return m_eDictType; }

    // New autoreleased array of the keys in storing order (CCString or CCInteger each);
    // null when empty.
    CCArray* allKeys();

    CCObject* objectForKey(const std::string& key);
    CCObject* objectForKey(intptr_t key);
    // The value when it is a CCString, else a new autoreleased empty CCString.
    CCString* valueForKey(const std::string& key);
    CCString* valueForKey(intptr_t key);

    void setObject(CCObject* object, const std::string& key);
    void setObject(CCObject* object, intptr_t key);
    // Appends without a lookup: the caller guarantees the key is absent.
    void setObjectUnSafe(CCObject* object, const std::string& key);
    void setObjectUnSafe(CCObject* object, intptr_t key);

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeObjectForElememt(CCDictElement* element);
    // Removes the key of every CCString in keys, up to the first null.
    void removeObjectsForKeys(CCArray* keys);
    // Empties the dictionary; the key kind stays.
    void removeAllObjects();

    // First entry in storing order, or null.
    CCDictElement* firstElement() const { return m_pElements; }

    // Deep copy: each value copied; the caller holds the new dictionary's reference.
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    // uthash head. Private: every hashing operation must use the function chosen in the
    // dictionary's own source.
    CCDictElement* m_pElements = nullptr;

    void appendElement(CCDictElement* element);
    void releaseElement(CCDictElement* element);

    CCDictType m_eDictType = kCCDictUnknown;
};

}  // namespace engine

// Walks a dictionary in storing order, binding each entry to __element__ (a CCDictElement*).
// The current entry may be removed during the walk.
#define CCDICT_FOREACH(__dict__, __element__)                                                 \
    for (engine::CCDictElement* __element__##_next =                                          \
             ((__element__) = ((__dict__) ? (__dict__)->firstElement() : nullptr)) != nullptr \
                 ? (__element__)->next()                                                      \
                 : nullptr;                                                                   \
         (__element__) != nullptr; (__element__) = __element__##_next,                        \
                                __element__##_next = (__element__) ? (__element__)->next() : nullptr)
