#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCArray;

// Delivers named notifications, with an optional sender, to registered member functions.
// Targets and objects are not retained: a target removes its observers before it dies.
class CCNotificationCenter : public CCObject {
public:
    static CCNotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    CCNotificationCenter();
    ~CCNotificationCenter() override;

    // Nothing happens when the target already observes this name (whatever its object).
    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);
    // Removes the target's observer of one name.
    void removeObserver(CCObject* target, const char* name);
    // Removes every observer of the target; returns how many.
    int removeAllObservers(CCObject* target);
    // Calls every observer of the name whose object is the sender, or that has no object,
    // or every observer of the name when the sender is null. Observers removed by an earlier
    // callback of the same post are not called.
    void postNotification(const char* name, CCObject* object);
    void postNotification(const char* name);
    bool observerExisted(CCObject* target, const char* name);

    int getScriptHandler() const { return m_scriptHandler; }

private:
    CCArray* m_observers = nullptr;
    int m_scriptHandler = 0;
};

// One registration: target, member function, name and sender filter.
class CCNotificationObserver : public CCObject {
public:
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);

    // Calls the member function with the sender, or with the own object when the sender is null.
    void performSelector(CCObject* sender);

    CCObject* getTarget() const { return m_target; }
    SEL_CallFuncO getSelector() const { return m_selector; }
    const char* getName() const { return m_name.c_str(); }
    CCObject* getObject() const { return m_object; }
    int getHandler() const { return m_nHandler; }
    void setHandler(int handler) { m_nHandler = handler; }

    // Set when the observer leaves the centre, so a post in progress skips it.
    bool isRemoved() const { return m_removed; }
    void markRemoved() { m_removed = true; }

private:
    CCObject* m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    CCObject* m_object;
    int m_nHandler = 0;
    bool m_removed = false;
};

}  // namespace engine
