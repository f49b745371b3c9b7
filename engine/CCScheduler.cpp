/*
 * Calls targets back on every scheduler update or at timed intervals, all driven by
 * CCScheduler::update. Two uthash tables keyed by target pointer hold the state: one leads to a
 * target's timers, the other to its entry in one of three priority lists, and both keep the target
 * retained. Callbacks can unschedule things while the walk is running, so removal is deferred:
 * list entries are marked and freed at the end of the update, and the timer or target being called
 * is kept until its call returns. Finite timers ask the scheduler to drop them once their repeats
 * are used up.
 */
#include "engine/CCScheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <algorithm>
#include <vector>

#include "engine/platform/CCPlatformMacros.h"

namespace engine {

// One per target scheduled for updates, in one of the three priority lists.
struct _listEntry {
    _listEntry* prev;
    _listEntry* next;
    CCObject* target;  // retained
    int priority;
    bool paused;
    bool markedForDeletion;
};

// Finds a target's list entry without walking the lists; the list head is kept as well because
// DL_DELETE may have to change it.
struct _hashUpdateEntry {
    _listEntry** list;  // the list the entry is in
    _listEntry* entry;
    CCObject* target;
    UT_hash_handle hh;
};

// The timers of one target.
struct _hashSelectorEntry {
    std::vector<CCTimer*> timers;  // each holds one reference
    CCObject* target;              // retained
    // Position of the update loop in timers; unscheduleSelector moves it back when an erase shifts
    // the later timers down.
    int timerIndex;
    // Set while this timer's update is on the stack, null otherwise.
    CCTimer* currentTimer;
    // True once an extra reference was taken on currentTimer because it left the list during its
    // own call; the update loop releases it.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

// Only space reserved up front; a target may have more timers than this.
constexpr size_t kInitialTimerCapacity = 10;

// An update entry of the target, in no list yet.
_listEntry* newListEntry(CCObject* target, int priority, bool paused) {
    _listEntry* entry = new _listEntry();
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    entry->markedForDeletion = false;
    entry->prev = entry->next = nullptr;
    return entry;
}

// Files the target's entry and its list under the target, which the record retains.
void recordUpdateEntry(_hashUpdateEntry*& table, _listEntry** list, _listEntry* entry, CCObject* target) {
    _hashUpdateEntry* record = new _hashUpdateEntry();
    record->target = target;
    record->list = list;
    record->entry = entry;
    // One reference covers the list entry and the record together; removeUpdateFromHash gives it
    // back.
    target->retain();
    // The table is passed by reference because adding the first record changes its head pointer.
    HASH_ADD_PTR(table, target, record);
}

// Marks the target's timers and its update entry, whichever it has.
void setTargetPaused(_hashSelectorEntry* timers, _hashUpdateEntry* updates, CCObject* target, bool paused) {
    _hashSelectorEntry* element = nullptr;
    // The key is the pointer value itself, so uthash is given the address of the variable that
    // holds it.
    HASH_FIND_PTR(timers, &target, element);
    if (element) element->paused = paused;

    _hashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(updates, &target, record);
    if (record) record->entry->paused = paused;
}

}  // namespace

// ---------------------------------------------------------------- CCTimer

CCTimer* CCTimer::timerWithTarget(CCObject* target, SEL_SCHEDULE selector) {
    // An interval of 0 makes the timer fire on each update after its first. The result is
    // autoreleased, so a caller that keeps it must retain it.
    CCTimer* timer = new CCTimer();
    if (!timer->initWithTarget(target, selector, 0.0f, kCCRepeatForever, 0.0f)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

CCTimer* CCTimer::timerWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds) {
    CCTimer* timer = new CCTimer();
    if (!timer->initWithTarget(target, selector, seconds, kCCRepeatForever, 0.0f)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool CCTimer::initWithTarget(CCObject* target, SEL_SCHEDULE selector) {
    return initWithTarget(target, selector, 0, kCCRepeatForever, 0.0f);
}

bool CCTimer::initWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                             float delay) {
    // The timer takes no reference to the target; for scheduled timers the selector entry holds
    // it.
    m_pTarget = target;
    m_pfnSelector = selector;
    rearm(seconds, repeat, delay);
    return true;
}

// Puts the timer back to its unstarted state. It may run inside the timer's own callback, and
// m_bRearmed then tells fire that the counters already belong to a new schedule.
void CCTimer::rearm(float seconds, unsigned int repeat, float delay) {
    // -1 marks a timer that has not seen its first update yet.
    m_fElapsed = -1;
    m_fInterval = seconds;
    m_fDelay = delay;
    m_bUseDelay = delay > 0.0f;
    m_uRepeat = repeat;
    m_bRunForever = repeat == kCCRepeatForever;
    m_uTimesExecuted = 0;
    m_bRearmed = true;
}

bool CCTimer::isInFinalCall() const {
    // m_uTimesExecuted counts finished calls and leaves out the current one. With a repeat of 2
    // there are three calls, and during the third the test is 2 + 1 > 2.
    return m_bFiring && !m_bRunForever && m_uTimesExecuted + 1 > m_uRepeat;
}

// Returns false when the callback rearmed this timer. The caller must then leave the elapsed time
// and the count alone, or it would spoil the new schedule.
bool CCTimer::fire(float elapsed) {
    m_bRearmed = false;
    if (m_pTarget && m_pfnSelector) {
        m_bFiring = true;
        (m_pTarget->*m_pfnSelector)(elapsed);
        m_bFiring = false;
    }
    return !m_bRearmed;
}

void CCTimer::update(float dt) {
    if (m_fElapsed == -1) {
        // The frame in which the timer was scheduled is not counted.
        m_fElapsed = 0;
        m_uTimesExecuted = 0;
        return;
    }
    m_fElapsed += dt;

    if (m_bRunForever && !m_bUseDelay) {
        if (m_fElapsed >= m_fInterval) {
            if (!fire(m_fElapsed)) return;
            // The overshoot is dropped, not carried over. With an interval of 0.5 and steps of 0.2
            // the callback gets 0.6, and the next call comes another 0.6 later.
            m_fElapsed = 0;
        }
        return;
    }

    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            if (!fire(m_fElapsed)) return;
            // Time past the delay counts towards the first interval: a delay of 1.0 reached at
            // 1.25 leaves 0.25. The call made at the end of the delay also counts as one
            // execution.
            m_fElapsed -= m_fDelay;
            m_uTimesExecuted++;
            m_bUseDelay = false;
        }
    } else if (m_fElapsed >= m_fInterval) {
        if (!fire(m_fElapsed)) return;
        m_fElapsed = 0;
        m_uTimesExecuted++;
    }

    // A timer already taken off its list (by its own callback) must not remove a newer
    // timer of the same selector.
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_bScheduled && m_pScheduler) {
        // Usually reached inside CCScheduler::update, where this timer is the current one and is
        // retained by unscheduleSelector, so it outlives its removal here.
        m_pScheduler->unscheduleSelector(m_pfnSelector, m_pTarget);
    }
}

// ---------------------------------------------------------------- CCScheduler

CCScheduler::CCScheduler() = default;

CCScheduler::~CCScheduler() { unscheduleAll(); }

// Drops a target's timers and its table entry. It must not run on the entry that update is still
// iterating; callers set m_bCurrentTargetSalvaged for that one.
void CCScheduler::removeHashElement(_hashSelectorEntry* element) {
    CCObject* target = element->target;
    for (CCTimer* timer : element->timers) {
        timer->m_bScheduled = false;
        timer->release();
    }
    HASH_DEL(m_pHashForTimers, element);
    delete element;
    // Comes last because it may destroy the target; the pointer was copied since the entry is
    // already deleted.
    target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kCCRepeatForever, 0.0f, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval,
                                   unsigned int repeat, float delay, bool paused) {
    CCAssert(selector, "Argument selector must be non-null");
    CCAssert(target, "Argument target must be non-null");

    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (!element) {
        element = new _hashSelectorEntry();
        element->target = target;
        element->timerIndex = 0;
        element->currentTimer = nullptr;
        element->currentTimerSalvaged = false;
        // The paused argument takes effect only here, for a target without timers; an existing
        // entry keeps its own state.
        element->paused = paused;
        element->timers.reserve(kInitialTimerCapacity);
        target->retain();
        HASH_ADD_PTR(m_pHashForTimers, target, element);
    }

    for (CCTimer* timer : element->timers) {
        if (timer->getSelector() == selector) {
            // Asked again from its own final call: the new request replaces the finished one.
            if (timer->isInFinalCall()) {
                timer->rearm(interval, repeat, delay);
            } else {
                // A pending timer changes only its interval: elapsed time, repeat and delay stay,
                // and the new repeat and delay arguments are ignored.
                timer->setInterval(interval);
            }
            return;
        }
    }

    CCTimer* timer = new CCTimer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    timer->m_pScheduler = this;
    timer->m_bScheduled = true;
    element->timers.push_back(timer);  // the list takes the creator's reference
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (!target || !selector) return;

    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (!element) return;

    auto& timers = element->timers;
    for (size_t i = 0; i < timers.size(); ++i) {
        CCTimer* timer = timers[i];
        if (timer->getSelector() != selector) continue;

        // The timer being called survives until its call returns.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            timer->retain();
            element->currentTimerSalvaged = true;
        }
        timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        timer->m_bScheduled = false;
        timer->release();

        // Keep the update loop on the timer that moved into the freed place.
        if (element->timerIndex >= static_cast<int>(i)) element->timerIndex--;

        if (timers.empty()) {
            if (m_pCurrentTarget == element) {
                // The update loop still needs this entry to reach the next target, so it removes
                // the entry itself, unless a new timer has been added by then.
                m_bCurrentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

// Inserts before the first entry of greater priority, so the list stays ascending and equals keep
// their scheduling order: 2 added to 1, 2, 5 goes just before the 5.
void CCScheduler::priorityIn(_listEntry** list, CCObject* target, int priority, bool paused) {
    _listEntry* entry = newListEntry(target, priority, paused);

    _listEntry* element = nullptr;
    for (element = *list; element; element = element->next) {
        if (priority < element->priority) break;
    }
    if (element) {
        DL_PREPEND_ELEM(*list, element, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    recordUpdateEntry(m_pHashForUpdates, list, entry, target);
}

void CCScheduler::appendIn(_listEntry** list, CCObject* target, bool paused) {
    _listEntry* entry = newListEntry(target, 0, paused);
    DL_APPEND(*list, entry);

    recordUpdateEntry(m_pHashForUpdates, list, entry, target);
}

// The sign of the priority picks the list. A target has at most one entry over the three lists,
// and a repeated request ignores the new priority and paused arguments.
void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    _hashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, record);
    if (record) {
        // Already scheduled (perhaps marked for deletion this frame): keep it as it was.
        record->entry->markedForDeletion = false;
        return;
    }

    if (priority == 0) {
        appendIn(&m_pUpdates0List, target, paused);
    } else if (priority < 0) {
        priorityIn(&m_pUpdatesNegList, target, priority, paused);
    } else {
        priorityIn(&m_pUpdatesPosList, target, priority, paused);
    }
}

void CCScheduler::removeUpdateFromHash(_listEntry* entry) {
    _hashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &entry->target, record);
    if (!record) return;

    // The entry is unlinked before it is freed, and the target is released last because that may
    // destroy it.
    DL_DELETE(*record->list, record->entry);
    delete record->entry;
    CCObject* target = record->target;
    HASH_DEL(m_pHashForUpdates, record);
    delete record;
    target->release();
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    if (!target) return;

    _hashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, record);
    if (!record) return;

    // During an update the entry is only marked: the walk skips it from then on, and the target
    // stays retained until the closing sweep.
    if (m_bUpdateHashLocked) {
        record->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(record->entry);
    }
}

void CCScheduler::unscheduleAll() { unscheduleAllWithMinPriority(kCCPrioritySystem); }

void CCScheduler::unscheduleAllWithMinPriority(int minPriority) {
    _hashSelectorEntry* element = nullptr;
    _hashSelectorEntry* next = nullptr;
    for (element = m_pHashForTimers; element; element = next) {
        // Read beforehand, since unscheduling may free the element.
        next = static_cast<_hashSelectorEntry*>(element->hh.next);
        // Timers carry no priority, so targets with timers lose them whatever minPriority is, and
        // their update entry with them.
        unscheduleAllForTarget(element->target);
    }

    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
            if (entry->priority >= minPriority) unscheduleUpdateForTarget(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) { unscheduleUpdateForTarget(entry->target); }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (entry->priority >= minPriority) unscheduleUpdateForTarget(entry->target);
    }
}

void CCScheduler::unscheduleAllForTarget(CCObject* target) {
    if (!target) return;

    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element) {
        auto& timers = element->timers;
        if (element->currentTimer && !element->currentTimerSalvaged &&
            std::find(timers.begin(), timers.end(), element->currentTimer) != timers.end()) {
            // The loop below drops the list's reference while this timer's update may still be on
            // the stack.
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        for (CCTimer* timer : timers) {
            timer->m_bScheduled = false;
            timer->release();
        }
        timers.clear();

        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }

    // The update entry has its own record and reference, so it is handled whether or not the
    // target had timers.
    unscheduleUpdateForTarget(target);
}

void CCScheduler::pauseTarget(CCObject* target) {
    setTargetPaused(m_pHashForTimers, m_pHashForUpdates, target, true);
}

void CCScheduler::resumeTarget(CCObject* target) {
    setTargetPaused(m_pHashForTimers, m_pHashForUpdates, target, false);
}

bool CCScheduler::isTargetPaused(CCObject* target) {
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    // The timers' state answers first; the update entry is asked only when the target has no
    // timers, and an unknown target counts as not paused.
    if (element) return element->paused;

    _hashUpdateEntry* record = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, record);
    return record ? record->entry->paused : false;
}

void CCScheduler::update(float dt) {
    // Stays set through the timer callbacks too, so an update unscheduled from a timer is also
    // just marked.
    m_bUpdateHashLocked = true;

    // Scaled once for updates and timers alike: a scale of 0.5 turns 0.02 into 0.01.
    if (m_fTimeScale != 1.0f) dt *= m_fTimeScale;

    // Per-frame updates: negative priorities, then 0, then positive.
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
    }

    // Timers, target by target in order of first scheduling.
    for (_hashSelectorEntry* element = m_pHashForTimers; element;) {
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;

        // Timers of a paused target receive no time, so they resume where they stopped without
        // catching up.
        if (!element->paused) {
            // The size is read again on each pass because callbacks may add or erase timers. One
            // added to this target now is reached in the same pass, but its first update only
            // starts its clock.
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers.size());
                 ++element->timerIndex) {
                element->currentTimer = element->timers[static_cast<size_t>(element->timerIndex)];
                element->currentTimerSalvaged = false;

                element->currentTimer->update(dt);

                if (element->currentTimerSalvaged) element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }

        // Taken after the callbacks, so targets they added or removed are accounted for, and
        // before the current element may be freed.
        element = static_cast<_hashSelectorEntry*>(element->hh.next);

        // The emptiness check keeps a target that was unscheduled and then scheduled again within
        // the same callback.
        if (m_bCurrentTargetSalvaged && m_pCurrentTarget->timers.empty()) {
            removeHashElement(m_pCurrentTarget);
        }
    }

    // Entries unscheduled during the frame leave now.
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }

    m_bUpdateHashLocked = false;
    m_pCurrentTarget = nullptr;
}

}  // namespace engine
