#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCNode;

// Tag of an action nobody named.
constexpr int kCCActionTagInvalid = -1;

// Something that changes a node over time: started on a target, stepped once per frame by
// the action manager, stopped when done. Neither target is retained.
class CCAction : public CCObject {
public:
    CCAction() = default;
    ~CCAction() override = default;

    static CCAction* create();

    virtual bool isDone();
    virtual void startWithTarget(CCNode* target);
    // Detaches the action from its target; the start target stays.
    virtual void stop();
    // Advances by dt seconds; kinds keep their own time here.
    virtual void step(float dt);
    // Applies the state for progress t (0 to 1).
    void update(float t) override;
    CCObject* copyWithZone(CCZone* zone) override;

    CCNode* getTarget() const { return m_pTarget; }
    void setTarget(CCNode* target) { m_pTarget = target; }
    CCNode* getOriginalTarget() const { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode* target) { m_pOriginalTarget = target; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    CCNode* m_pOriginalTarget = nullptr;  // where the action was last started
    CCNode* m_pTarget = nullptr;          // what it drives now; null before start and after stop
    int m_nTag = kCCActionTagInvalid;
};

// An action with a duration, usually with a reverse.
class CCFiniteTimeAction : public CCAction {
public:
    CCFiniteTimeAction() = default;

    float getDuration() const { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

    // A new autoreleased action undoing this one when run after it, or null.
    virtual CCFiniteTimeAction* reverse();

protected:
    float m_fDuration = 0.0f;
};

// The copy protocol: a kind fills in the zone's object when a subclass made it, otherwise
// makes its own instance and hands it to its bases through a temporary zone.
template <class T>
T* ccBeginCopy(CCZone*& zone, CCZone& local) {
    if (zone && zone->m_pCopyObject) return static_cast<T*>(zone->m_pCopyObject);
    T* copy = new T();
    local.m_pCopyObject = copy;
    zone = &local;
    return copy;
}

}  // namespace engine
