#pragma once

#include <string>

#include "engine/cocoa/CCGeometry.h"
#include "engine/text_input_node/CCIMEDelegate.h"

namespace engine {

class EditBoxImplLinux;

// What the engine-side edit box hears from its platform half.
class EditBoxDelegateLinux {
public:
    virtual ~EditBoxDelegateLinux() = default;
    virtual void editBoxEditingDidBegin(EditBoxImplLinux* editBox) { (void)editBox; }
    virtual void editBoxEditingDidEnd(EditBoxImplLinux* editBox) { (void)editBox; }
    virtual void editBoxTextChanged(EditBoxImplLinux* editBox, const std::string& text) {
        (void)editBox;
        (void)text;
    }
    virtual void editBoxReturn(EditBoxImplLinux* editBox) { (void)editBox; }
};

// The platform half of an edit box. A desktop has no native text field to lay over the GL
// view: the box takes SDL's text input through the input method dispatcher while its
// keyboard is open, and keeps the text, the length limit and the editing state itself.
class EditBoxImplLinux : public CCIMEDelegate {
public:
    EditBoxImplLinux(const CCRect& frame, EditBoxDelegateLinux* delegate);
    ~EditBoxImplLinux() override;

    // Starts taking text (SDL text input on); false when another receiver keeps it.
    bool openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return m_bEditState; }

    void setText(const char* text);
    const std::string& getText() const { return m_text; }
    // Characters (not bytes); negative means no limit.
    void setMaxLength(int maxLength) { m_nMaxLength = maxLength; }
    int getMaxLength() const { return m_nMaxLength; }

    void setPosition(const CCPoint& position) { m_frame.origin = position; }
    void setContentSize(const CCSize& size) { m_frame.size = size; }
    const CCRect& getFrame() const { return m_frame; }

    // Whether replacing `replacedLength` characters by `replacementLength` stays in the limit.
    bool shouldChangeCharacters(int replacedLength, int replacementLength) const;

    // Characters of a UTF-8 text.
    static int utf8Length(const std::string& text);

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_text.c_str(); }

private:
    void textChanged();

    CCRect m_frame;
    EditBoxDelegateLinux* m_pDelegate;  // not owned
    std::string m_text;
    int m_nMaxLength = -1;
    bool m_bEditState = false;
};

}  // namespace engine
