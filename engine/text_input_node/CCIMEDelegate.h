#pragma once

#include "engine/cocoa/CCGeometry.h"

namespace engine {

// The keyboard's frames before and after it moves, in design coordinates, and how long the
// move takes.
struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration = 0.f;
};

// An engine-side receiver of typed text. It joins the input method dispatcher when made and
// leaves when destroyed; only the receiver attached to the keyboard gets text.
class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    // Asks to become the keyboard's receiver; false when refused.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    CCIMEDelegate();

    friend class CCIMEDispatcher;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 bytes.
    virtual void insertText(const char* text, int len) {
        (void)text;
        (void)len;
    }
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
};

}  // namespace engine
