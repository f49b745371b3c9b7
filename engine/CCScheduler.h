#pragma once

#include <climits>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCScheduler;

// Repeat count that means "forever".
constexpr unsigned int kCCRepeatForever = 0xFFFFFFFEu;
// The action manager runs at this priority, ahead of every other update.
constexpr int kCCPrioritySystem = INT_MIN;
constexpr int kCCPriorityNonSystemMin = kCCPrioritySystem + 1;

// Calls a member function of a target at an interval, after an optional delay, a given
// number of times or forever. The target is not retained.
class CCTimer : public CCObject {
public:
    CCTimer() = default;

    static CCTimer* timerWithTarget(CCObject* target, SEL_SCHEDULE selector);
    static CCTimer* timerWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds);

    bool initWithTarget(CCObject* target, SEL_SCHEDULE selector);
    bool initWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                        float delay);

    float getInterval() const { return m_fInterval; }
    void setInterval(float interval) { m_fInterval = interval; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    CCObject* getTarget() const { return m_pTarget; }
    unsigned int getTimesExecuted() const { return m_uTimesExecuted; }
    unsigned int getRepeat() const { return m_uRepeat; }
    float getDelay() const { return m_fDelay; }
    float getElapsed() const { return m_fElapsed; }
    int getScriptHandler() const { return m_nScriptHandler; }

    // Advances the timer by one frame; the selector receives the accumulated time.
    void update(float dt) override;

private:
    friend class CCScheduler;

    // True while the selector runs its final call (the timer is then removed).
    bool isInFinalCall() const;
    // Starts the timer over as if newly scheduled (a callback that asks for itself again).
    void rearm(float seconds, unsigned int repeat, float delay);
    // Calls the selector; false when the callback re-armed this timer.
    bool fire(float elapsed);

    CCObject* m_pTarget = nullptr;
    SEL_SCHEDULE m_pfnSelector = nullptr;
    CCScheduler* m_pScheduler = nullptr;  // the scheduler holding the timer, not retained
    float m_fElapsed = -1;
    bool m_bRunForever = false;
    bool m_bUseDelay = false;
    unsigned int m_uTimesExecuted = 0;
    unsigned int m_uRepeat = 0;
    float m_fDelay = 0;
    float m_fInterval = 0;
    int m_nScriptHandler = 0;

    bool m_bScheduled = false;  // held by a scheduler's timer list
    bool m_bFiring = false;
    bool m_bRearmed = false;
};

struct _listEntry;
struct _hashSelectorEntry;
struct _hashUpdateEntry;

// Runs per-frame updates (by priority, then in order of scheduling) and timers (by target,
// in order of first scheduling). Changes made from inside callbacks are deferred or guarded.
class CCScheduler : public CCObject {
public:
    CCScheduler();
    ~CCScheduler() override;

    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float timeScale) { m_fTimeScale = timeScale; }

    // One frame.
    void update(float dt) override;

    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, unsigned int repeat,
                          float delay, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused);
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);

    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllForTarget(CCObject* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

private:
    void removeHashElement(_hashSelectorEntry* element);
    void removeUpdateFromHash(_listEntry* entry);
    void priorityIn(_listEntry** list, CCObject* target, int priority, bool paused);
    void appendIn(_listEntry** list, CCObject* target, bool paused);

    float m_fTimeScale = 1.0f;

    _listEntry* m_pUpdatesNegList = nullptr;
    _listEntry* m_pUpdates0List = nullptr;
    _listEntry* m_pUpdatesPosList = nullptr;
    _hashUpdateEntry* m_pHashForUpdates = nullptr;
    _hashSelectorEntry* m_pHashForTimers = nullptr;
    _hashSelectorEntry* m_pCurrentTarget = nullptr;
    bool m_bCurrentTargetSalvaged = false;
    bool m_bUpdateHashLocked = false;
};

}  // namespace engine
