// Keys come from sprite sheets, property lists, JSON and archives, damaged or hostile
// ones included: an unkeyed hash lets such a file put every key in one bucket and make
// filling the table quadratic. Every table operation of the dictionary lives in this file,
// so they all agree on the keyed hash.
#define HASH_FUNCTION(keyptr, keylen, hashv) ((hashv) = engine::ccKeyedHash((keyptr), (keylen)))
// Tables and their first buckets are small and made and freed with their dictionaries.
#define uthash_malloc(size) engine::ccAllocateSmallBlock(size)
#define uthash_free(pointer, size) engine::ccFreeSmallBlock((pointer), (size))

#include "engine/cocoa/CCDictionary.h"

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDataVisitor.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCKeyedHash.h"
#include "engine/cocoa/CCString.h"

namespace engine {

CCDictElement::CCDictElement(const std::string& key, CCObject* object)
    : m_sKey(key), m_pObject(object), hh() {}

CCDictElement::CCDictElement(intptr_t key, CCObject* object) : m_iKey(key), m_pObject(object), hh() {}

CCDictionary::CCDictionary() = default;

CCDictionary::~CCDictionary() { removeAllObjects(); }

CCDictionary* CCDictionary::create() {
    auto* dict = new CCDictionary();
    dict->autorelease();
    return dict;
}

unsigned int CCDictionary::count() const { return HASH_COUNT(m_pElements); }

CCArray* CCDictionary::allKeys() {
    unsigned int n = count();
    if (n == 0) return nullptr;
    CCArray* keys = CCArray::createWithCapacity(n);
    for (CCDictElement* element = m_pElements; element; element = element->next()) {
        CCObject* key = m_eDictType == kCCDictInt
                            ? static_cast<CCObject*>(new CCInteger(static_cast<int>(element->m_iKey)))
                            : static_cast<CCObject*>(new CCString(element->m_sKey));
        keys->addObject(key);
        key->release();
    }
    return keys;
}

CCObject* CCDictionary::objectForKey(const std::string& key) {
    if (m_eDictType != kCCDictStr || !m_pElements) return nullptr;
    CCDictElement* element = nullptr;
    HASH_FIND(hh, m_pElements, key.data(), key.size(), element);
    return element ? element->m_pObject : nullptr;
}

CCObject* CCDictionary::objectForKey(intptr_t key) {
    if (m_eDictType != kCCDictInt || !m_pElements) return nullptr;
    CCDictElement* element = nullptr;
    HASH_FIND(hh, m_pElements, &key, sizeof(key), element);
    return element ? element->m_pObject : nullptr;
}

namespace {
CCString* asStringOrEmpty(CCObject* object) {
    if (auto* text = dynamic_cast<CCString*>(object)) return text;
    return CCString::create("");
}
}  // namespace

CCString* CCDictionary::valueForKey(const std::string& key) { return asStringOrEmpty(objectForKey(key)); }

CCString* CCDictionary::valueForKey(intptr_t key) { return asStringOrEmpty(objectForKey(key)); }

void CCDictionary::appendElement(CCDictElement* element) {
    if (m_eDictType == kCCDictInt) {
        HASH_ADD(hh, m_pElements, m_iKey, sizeof(element->m_iKey), element);
    } else {
        HASH_ADD_KEYPTR(hh, m_pElements, element->m_sKey.data(), element->m_sKey.size(), element);
    }
}

void CCDictionary::setObject(CCObject* object, const std::string& key) {
    if (m_eDictType == kCCDictUnknown) m_eDictType = kCCDictStr;
    unsigned int hashValue = 0;
    HASH_VALUE(key.data(), key.size(), hashValue);
    CCDictElement* element = nullptr;
    if (m_pElements) HASH_FIND_BYHASHVALUE(hh, m_pElements, key.data(), key.size(), hashValue, element);
    if (element) {
        if (element->m_pObject == object) return;
        // The old value may own the new one, and the key may be the old entry's own text:
        // keep both alive until the new entry is in.
        std::string keyText(key);
        CCObject* old = element->m_pObject;
        old->retain();
        removeObjectForElememt(element);
        setObjectUnSafe(object, keyText);
        old->release();
        return;
    }
    object->retain();
    element = new CCDictElement(key, object);
    HASH_ADD_KEYPTR_BYHASHVALUE(hh, m_pElements, element->m_sKey.data(), element->m_sKey.size(), hashValue,
                                element);
}

void CCDictionary::setObject(CCObject* object, intptr_t key) {
    if (m_eDictType == kCCDictUnknown) m_eDictType = kCCDictInt;
    CCDictElement* element = nullptr;
    if (m_pElements) HASH_FIND(hh, m_pElements, &key, sizeof(key), element);
    if (!element) {
        setObjectUnSafe(object, key);
        return;
    }
    if (element->m_pObject == object) return;
    CCObject* old = element->m_pObject;
    old->retain();
    removeObjectForElememt(element);
    setObjectUnSafe(object, key);
    old->release();
}

void CCDictionary::setObjectUnSafe(CCObject* object, const std::string& key) {
    if (m_eDictType == kCCDictUnknown) m_eDictType = kCCDictStr;
    object->retain();
    appendElement(new CCDictElement(key, object));
}

void CCDictionary::setObjectUnSafe(CCObject* object, intptr_t key) {
    if (m_eDictType == kCCDictUnknown) m_eDictType = kCCDictInt;
    object->retain();
    appendElement(new CCDictElement(key, object));
}

void CCDictionary::removeObjectForKey(const std::string& key) {
    if (m_eDictType == kCCDictUnknown || !m_pElements) return;
    CCDictElement* element = nullptr;
    HASH_FIND(hh, m_pElements, key.data(), key.size(), element);
    removeObjectForElememt(element);
}

void CCDictionary::removeObjectForKey(intptr_t key) {
    if (m_eDictType == kCCDictUnknown || !m_pElements) return;
    CCDictElement* element = nullptr;
    HASH_FIND(hh, m_pElements, &key, sizeof(key), element);
    removeObjectForElememt(element);
}

void CCDictionary::releaseElement(CCDictElement* element) {
    CCObject* value = element->m_pObject;
    delete element;
    value->release();
}

void CCDictionary::removeObjectForElememt(CCDictElement* element) {
    if (!element) return;
    // Unlink before releasing: the value's destructor may reach back into this dictionary.
    HASH_DEL(m_pElements, element);
    releaseElement(element);
}

void CCDictionary::removeObjectsForKeys(CCArray* keys) {
    if (!keys) return;
    // The array may be one of the values about to be released.
    keys->retain();
    for (CCObject* key : *keys) {
        if (!key) break;
        if (auto* text = dynamic_cast<CCString*>(key)) removeObjectForKey(text->getString());
    }
    keys->release();
}

void CCDictionary::removeAllObjects() {
    // Detach the whole table first, then free it in one pass: cheaper than unlinking entry
    // by entry, and a value's destructor that reaches back finds an empty dictionary, never
    // a freed entry. Whatever such a destructor stores meanwhile goes in the next round.
    while (m_pElements) {
        CCDictElement* element = m_pElements;
        HASH_CLEAR(hh, m_pElements);
        while (element) {
            // Entries and values lie all over the heap: fetch the ones after this while it
            // is released.
            CCDictElement* next = element->next();
            if (next) {
                __builtin_prefetch(next->next());
                __builtin_prefetch(next->m_pObject);
            }
            releaseElement(element);
            element = next;
        }
    }
}

CCObject* CCDictionary::copyWithZone(CCZone*) {
    auto* copy = new CCDictionary();
    copy->m_eDictType = m_eDictType;
    for (CCDictElement* element = m_pElements; element; element = element->next()) {
        CCObject* value = element->m_pObject->copy();
        // Values without copy support are left out rather than stored as null.
        if (!value) continue;
        if (m_eDictType == kCCDictInt) {
            copy->setObject(value, element->m_iKey);
        } else {
            copy->setObject(value, element->m_sKey);
        }
        value->release();
    }
    return copy;
}

void CCDictionary::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace engine
