/*
 * Runs the actions of many targets, with one hash record per target that holds its array of
 * actions and retains the target. addAction creates or finds the record and starts the action;
 * update then steps the actions of unpaused targets and removes those that are done. Steps may
 * call back to add or remove actions, so the record and the action in use are marked, and removing
 * them keeps them alive until update has finished with them. Emptied records go to a bounded spare
 * list for later targets.
 */
#include "engine/actions/CCActionManager.h"

#include <uthash.h>

#include "engine/actions/CCAction.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

// The actions of one target.
struct _hashElement {
    ccArray* actions;  // each holds one reference
    CCObject* target;  // retained for the record's whole life
    // The loop position of update, kept in the record so that a removal during a step can correct
    // it.
    unsigned int actionIndex;
    // Set only around a step; null tells the removal code that no action of this target needs
    // protecting.
    CCAction* currentAction;
    // True when the action was removed during its own step and holds one extra reference, which
    // update releases.
    bool currentActionSalvaged;
    bool paused;
    // The uthash macros used here expect the link field to have this name; the key is the target
    // pointer.
    UT_hash_handle hh;
    _hashElement* nextSpare;  // while kept for reuse
};

namespace {

// The array doubles when full: 4, 8, 16 and so on.
constexpr unsigned int kInitialActionCapacity = 4;
// Records kept for reuse once their target's last action ended; beyond these they are freed.
constexpr unsigned int kMaxSpareElements = 16;

}  // namespace

CCActionManager::~CCActionManager() {
    // Must come first, since it moves records to the spare list that the loop below frees.
    removeAllActions();
    while (_hashElement* spare = m_pSpareElements) {
        m_pSpareElements = spare->nextSpare;
        ccArrayFree(spare->actions);
        delete spare;
    }
}

// A node that runs a short action now and then (a jump, a tap's bounce) leaves the list and
// comes back each time: its record and action list wait among the spares, so steady play
// allocates nothing for them.
void CCActionManager::deleteHashElement(_hashElement* element) {
    // Kept in a local because the record is cleared or freed before the target is released. The
    // release comes last: it may destroy the target, and by then the record is out of the table.
    CCObject* target = element->target;
    HASH_DEL(m_pTargets, element);
    if (m_uSpareElementCount < kMaxSpareElements) {
        // Releases the actions but keeps the array and its capacity for the next target.
        if (element->actions) ccArrayRemoveAllObjects(element->actions);
        element->target = nullptr;
        element->nextSpare = m_pSpareElements;
        m_pSpareElements = element;
        ++m_uSpareElementCount;
    } else {
        ccArrayFree(element->actions);
        delete element;
    }
    target->release();
}

_hashElement* CCActionManager::newHashElement() {
    _hashElement* element = m_pSpareElements;
    // The empty parentheses zero the new record, so its actions pointer is null and the array is
    // made on the first add.
    if (!element) return new _hashElement();
    m_pSpareElements = element->nextSpare;
    --m_uSpareElementCount;
    // Saved across the reset below, which clears the pause flag, the hash links and the spare link
    // of the previous use.
    ccArray* actions = element->actions;
    *element = _hashElement();
    element->actions = actions;
    return element;
}

void CCActionManager::actionAllocWithHashElement(_hashElement* element) {
    if (!element->actions) {
        element->actions = ccArrayNew(kInitialActionCapacity);
    } else if (element->actions->num == element->actions->max) {
        // Done before each append, so there is always room for one more action.
        ccArrayDoubleCapacity(element->actions);
    }
}

void CCActionManager::removeActionAtIndex(unsigned int index, _hashElement* element) {
    CCAction* action = static_cast<CCAction*>(element->actions->arr[index]);
    // The action being stepped lives until its step returns.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }

    ccArrayRemoveObjectAtIndex(element->actions, index, true);

    // Step back so the loop in update visits the action that moved into the freed slot;
    // from 0 this wraps, and the loop's increment brings it back to 0.
    if (element->actionIndex >= index) element->actionIndex--;

    if (element->actions->num == 0) {
        // update still reads the record it is working on, so that one is only flagged and update
        // deletes it later.
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void CCActionManager::pauseTarget(CCObject* target) {
    _hashElement* element = nullptr;
    // The macro takes the address of the key and leaves null for an unknown target. Pausing a
    // target without actions is therefore not remembered.
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (element) element->paused = true;
}

void CCActionManager::resumeTarget(CCObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (element) element->paused = false;
}

bool CCActionManager::isTargetPaused(CCObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    return element ? element->paused : false;
}

void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused) {
    CC_REFUSE_UNLESS_VOID(action != nullptr, "CCActionManager::addAction", "action can't be null");
    CC_REFUSE_UNLESS_VOID(target != nullptr, "CCActionManager::addAction", "target can't be null");

    // The table compares addresses, so the node is converted to the same base pointer type that
    // the lookups use.
    CCObject* key = target;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &key, element);
    if (!element) {
        element = newHashElement();
        // The flag counts only for a new record; a target that already has one keeps its current
        // pause state.
        element->paused = paused;
        element->target = key;
        key->retain();
        // Reads the key from the record, so the target has to be stored before this.
        HASH_ADD_PTR(m_pTargets, target, element);
    }

    actionAllocWithHashElement(element);
    CCAssert(!ccArrayContainsObject(element->actions, action), "action already running on this target");
    ccArrayAppendObject(element->actions, action);

    // The action starts at once even when the target is paused; only its steps wait.
    action->startWithTarget(target);
}

void CCActionManager::removeAllActions() {
    for (_hashElement* element = m_pTargets; element;) {
        // Read first, because the call below may delete the record or move it to the spares.
        _hashElement* next = static_cast<_hashElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* target) {
    if (!target) return;

    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element) return;

    if (element->currentAction && !element->currentActionSalvaged &&
        ccArrayContainsObject(element->actions, element->currentAction)) {
        // If the action being stepped asked for this removal, clearing the array could free it in
        // the middle of its step.
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }

    // Actions removed this way are released without a call to stop(); in this class only update
    // stops an action, when it is done.
    ccArrayRemoveAllObjects(element->actions);
    if (m_pCurrentTarget == element) {
        m_bCurrentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;

    // The original target is used because update calls stop() on a finished action before removing
    // it, and the lookup must still work then.
    CCObject* target = static_cast<CCObject*>(action->getOriginalTarget());
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element) return;

    const unsigned int index = ccArrayGetIndexOfObject(element->actions, action);
    if (index != CC_INVALID_INDEX) removeActionAtIndex(index, element);
}

void CCActionManager::removeActionByTag(int tag, CCObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element) return;

    for (unsigned int i = 0; i < element->actions->num; ++i) {
        CCAction* action = static_cast<CCAction*>(element->actions->arr[i]);
        if (action->getTag() == tag && static_cast<CCObject*>(action->getOriginalTarget()) == target) {
            removeActionAtIndex(i, element);
            // Only the first match is removed. Leaving the loop also matters because taking out
            // the last action may delete the record that the loop reads.
            break;
        }
    }
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element || !element->actions) return nullptr;

    for (unsigned int i = 0; i < element->actions->num; ++i) {
        CCAction* action = static_cast<CCAction*>(element->actions->arr[i]);
        // The pointer is borrowed: the array holds the reference, so the caller must retain the
        // action to keep it past its removal.
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    // Counts entries in the array, paused ones included; a whole sequence counts as one.
    return element && element->actions ? element->actions->num : 0;
}

void CCActionManager::update(float dt) {
    for (_hashElement* element = m_pTargets; element;) {
        // Marks the record as in use, so that removals called from a step flag it instead of
        // deleting it.
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;

        if (!element->paused) {
            // The count is read again every turn: steps may add or remove actions.
            for (element->actionIndex = 0; element->actionIndex < element->actions->num;
                 element->actionIndex++) {
                element->currentAction = static_cast<CCAction*>(element->actions->arr[element->actionIndex]);
                if (!element->currentAction) continue;

                element->currentActionSalvaged = false;
                element->currentAction->step(dt);

                if (element->currentActionSalvaged) {
                    // Removed during its own step: drop the reference that kept it alive.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    element->currentAction->stop();
                    CCAction* finished = element->currentAction;
                    // Cleared before the removal, or removeActionAtIndex would take the action for
                    // one still being stepped and add a reference that nobody releases.
                    element->currentAction = nullptr;
                    // Moves the index back by one. With A and B in the array and A done at 0, the
                    // index wraps and returns to 0, where B now is.
                    removeAction(finished);
                }
                element->currentAction = nullptr;
            }
        }

        // Taken after the steps: records created meanwhile are visited in this pass.
        element = static_cast<_hashElement*>(element->hh.next);

        // The count is checked too, since a step may empty the list and then add a new action.
        // Deleting waits until the next pointer has been read from the record.
        if (m_bCurrentTargetSalvaged && m_pCurrentTarget->actions->num == 0) {
            deleteHashElement(m_pCurrentTarget);
        }
    }
    // From here on, a removal that empties a record deletes it at once.
    m_pCurrentTarget = nullptr;
}

}  // namespace engine
