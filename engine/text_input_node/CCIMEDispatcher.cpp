/*
 * Keeps a list of text receivers and a pointer to the one that holds the keyboard. Receivers enter
 * and leave the list from the CCIMEDelegate constructor and destructor, and their attach and
 * detach calls are forwarded to the shared dispatcher. Typed text and deletions go to the attached
 * receiver, keyboard events to the registered ones. The list does not own its entries.
 */
#include "engine/text_input_node/CCIMEDispatcher.h"

#include <algorithm>

namespace engine {

// CCIMEDelegate ------------------------------------------------------------------------

CCIMEDelegate::CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->addDelegate(this); }

CCIMEDelegate::~CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool CCIMEDelegate::attachWithIME() {
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME() {
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

// CCIMEDispatcher ----------------------------------------------------------------------

bool CCIMEDispatcher::isRegistered(CCIMEDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher() {
    // Never deleted, so a receiver destroyed during static teardown can still unregister itself.
    static CCIMEDispatcher* instance = new CCIMEDispatcher();
    return instance;
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* delegate) {
    if (!delegate) return;
    // A second registration is ignored, so each receiver hears an event once and a single erase
    // removes it.
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end()) return;
    m_delegates.push_back(delegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate) {
    if (!delegate) return;
    auto found = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (found == m_delegates.end()) return;
    // Cleared without didDetachWithIME: this runs from the base destructor, when the derived
    // receiver is already gone.
    if (m_pDelegateWithIme == delegate) m_pDelegateWithIme = nullptr;
    m_delegates.erase(found);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate) {
    if (!delegate) return false;
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) return false;
    // Attaching again succeeds without a second didAttachWithIME.
    if (m_pDelegateWithIme == delegate) return true;
    // The current receiver must let go first.
    if (m_pDelegateWithIme) {
        // Both sides are asked before anything changes, so a refusal leaves the current receiver
        // attached.
        if (!m_pDelegateWithIme->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        CCIMEDelegate* old = m_pDelegateWithIme;
        // Cleared before the callback, which therefore sees no receiver attached.
        m_pDelegateWithIme = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    // Set before the callback, so the receiver already counts as attached inside didAttachWithIME.
    m_pDelegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate) {
    // A receiver that does not hold the keyboard gets false and no callback.
    if (!delegate || m_pDelegateWithIme != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    m_pDelegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* text, int len) {
    if (!text || len <= 0) return;
    if (m_pDelegateWithIme) m_pDelegateWithIme->insertText(text, len);
}

void CCIMEDispatcher::dispatchDeleteBackward() {
    if (m_pDelegateWithIme) m_pDelegateWithIme->deleteBackward();
}

const char* CCIMEDispatcher::getContentText() {
    const char* text = m_pDelegateWithIme ? m_pDelegateWithIme->getContentText() : nullptr;
    return text ? text : "";
}

// Receivers may leave the list from their callbacks: each call walks a copy and skips those
// that left.
void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    const std::vector<CCIMEDelegate*> delegates = m_delegates;
    for (CCIMEDelegate* delegate : delegates) {
        // The copied pointer may belong to a destroyed receiver, so it is only compared until the
        // live list confirms it. Receivers added during the walk miss this event.
        if (isRegistered(delegate)) delegate->keyboardWillShow(info);
    }
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info) {
    const std::vector<CCIMEDelegate*> delegates = m_delegates;
    for (CCIMEDelegate* delegate : delegates) {
        if (isRegistered(delegate)) delegate->keyboardDidShow(info);
    }
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
    const std::vector<CCIMEDelegate*> delegates = m_delegates;
    for (CCIMEDelegate* delegate : delegates) {
        if (isRegistered(delegate)) delegate->keyboardWillHide(info);
    }
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info) {
    const std::vector<CCIMEDelegate*> delegates = m_delegates;
    for (CCIMEDelegate* delegate : delegates) {
        if (isRegistered(delegate)) delegate->keyboardDidHide(info);
    }
}

}  // namespace engine
