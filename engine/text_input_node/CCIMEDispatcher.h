#pragma once

#include <cstddef>
#include <vector>

#include "engine/text_input_node/CCIMEDelegate.h"

namespace engine {

// Passes typed text (from SDL's text input) and keyboard events to the engine's text
// receivers: text to the one attached to the keyboard, keyboard events to all, in order.
class CCIMEDispatcher {
public:
    static CCIMEDispatcher* sharedDispatcher();

    void dispatchInsertText(const char* text, int len);
    void dispatchDeleteBackward();
    // The text of the attached receiver, or "".
    const char* getContentText();

    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

    void addDelegate(CCIMEDelegate* delegate);
    void removeDelegate(CCIMEDelegate* delegate);
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    bool detachDelegateWithIME(CCIMEDelegate* delegate);

    CCIMEDelegate* getAttachedDelegate() const { return m_pDelegateWithIme; }
    size_t getDelegateCount() const { return m_delegates.size(); }

private:
    CCIMEDispatcher() = default;
    bool isRegistered(CCIMEDelegate* delegate) const;

    std::vector<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pDelegateWithIme = nullptr;
};

}  // namespace engine
