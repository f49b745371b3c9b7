/*
 * Holds the text of an edit box, edits it at its end with input from the IME, and reports changes
 * to an optional delegate. The attach and detach callbacks, not openKeyboard and closeKeyboard
 * themselves, switch the editing state and announce begin and end. Lengths are limited in UTF-8
 * characters, while the text is stored and cut in bytes.
 */
#include "engine/text_input_node/CCEditBoxImplLinux.h"

#include "engine/platform/CCEGLView.h"

namespace engine {

EditBoxImplLinux::EditBoxImplLinux(const CCRect& frame, EditBoxDelegateLinux* delegate)
    : m_frame(frame), m_pDelegate(delegate) {}

EditBoxImplLinux::~EditBoxImplLinux() {
    if (m_bEditState) closeKeyboard();
}

int EditBoxImplLinux::utf8Length(const std::string& text) {
    int count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;  // continuation bytes do not start a character
    }
    return count;
}

bool EditBoxImplLinux::shouldChangeCharacters(int replacedLength, int replacementLength) const {
    // A negative maximum means no limit. With a maximum of 5 and 3 characters present, inserting 3
    // gives 6 and is refused.
    if (m_nMaxLength < 0) return true;
    return utf8Length(m_text) + replacementLength - replacedLength <= m_nMaxLength;
}

bool EditBoxImplLinux::openKeyboard() {
    if (!attachWithIME()) return false;
    CCEGLView::sharedOpenGLView()->setIMEKeyboardState(true);
    return true;
}

void EditBoxImplLinux::closeKeyboard() {
    detachWithIME();
    CCEGLView::sharedOpenGLView()->setIMEKeyboardState(false);
}

void EditBoxImplLinux::didAttachWithIME() {
    m_bEditState = true;
    if (m_pDelegate) m_pDelegate->editBoxEditingDidBegin(this);
}

void EditBoxImplLinux::didDetachWithIME() {
    // The state changes first, so the delegate finds editing already over in both calls.
    m_bEditState = false;
    if (m_pDelegate) {
        m_pDelegate->editBoxEditingDidEnd(this);
        m_pDelegate->editBoxReturn(this);
    }
}

// Replaces the text without applying the limit or telling the delegate.
void EditBoxImplLinux::setText(const char* text) { m_text = text ? text : ""; }

void EditBoxImplLinux::insertText(const char* text, int len) {
    if (!text || len <= 0) return;
    std::string inserted(text, static_cast<size_t>(len));
    // Return ends editing, as the keyboard's return key does.
    const size_t newline = inserted.find('\n');
    const bool finished = newline != std::string::npos;
    // The newline and what follows it are dropped: "ab\ncd" inserts "ab" and ends editing.
    if (finished) inserted.erase(newline);

    // Text that does not fit is refused whole, not shortened.
    if (!inserted.empty() && shouldChangeCharacters(0, utf8Length(inserted))) {
        m_text += inserted;
        textChanged();
    }
    // Closing comes last, so the delegate hears of the final text before editing ends.
    if (finished) closeKeyboard();
}

void EditBoxImplLinux::deleteBackward() {
    if (m_text.empty()) return;
    // Steps back to the first byte of the last character. For "a" and a two-byte character, end
    // goes from 2 to 1, and the erase leaves "a".
    size_t end = m_text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80) --end;
    m_text.erase(end);
    textChanged();
}

void EditBoxImplLinux::textChanged() {
    if (m_pDelegate) m_pDelegate->editBoxTextChanged(this, m_text);
}

}  // namespace engine
