/*
 * Follows typed text from its source to its receiver: the shared dispatcher sends inserts and
 * deletes to the one attached receiver and keyboard events to every receiver, and an edit box gets
 * SDL events through the view. The receiver and the edit box delegate append an entry to a log for
 * each callback, so comparing lists checks content and order together. The dispatcher outlives the
 * tests, so they rely on receivers leaving it when they are destroyed.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/linux/EAGLView.h"
#include "engine/text_input_node/CCEditBoxImplLinux.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

// A receiver that logs what reaches it.
class Receiver : public CCIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Builds the string from the given length, so the text need not end in a zero.
    void insertText(const char* text, int len) override { log.push_back("insert:" + std::string(text, len)); }
    void deleteBackward() override { log.push_back("delete"); }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo&) override { log.push_back("willShow"); }
    void keyboardDidShow(CCIMEKeyboardNotificationInfo&) override { log.push_back("didShow"); }
    void keyboardWillHide(CCIMEKeyboardNotificationInfo&) override { log.push_back("willHide"); }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { log.push_back("didHide"); }
    std::vector<std::string> log;
};

class EditBoxLog : public EditBoxDelegateLinux {
public:
    void editBoxEditingDidBegin(EditBoxImplLinux*) override { log.push_back("began"); }
    void editBoxEditingDidEnd(EditBoxImplLinux*) override { log.push_back("ended"); }
    void editBoxTextChanged(EditBoxImplLinux*, const std::string& text) override {
        log.push_back("text:" + text);
    }
    void editBoxReturn(EditBoxImplLinux*) override { log.push_back("return"); }
    std::vector<std::string> log;
};

CCIMEDispatcher* ime() { return CCIMEDispatcher::sharedDispatcher(); }

TEST(IMEDispatcherTest, TextGoesOnlyToTheAttachedReceiverAndNeverEmpty) {
    Receiver idle;
    Receiver typing;
    // Sent while both receivers exist but neither is attached, so it must reach no one; the log
    // check below would show a stray "insert:a".
    ime()->dispatchInsertText("a", 1);
    EXPECT_TRUE(typing.attachWithIME());
    ime()->dispatchInsertText("hello", 5);
    // Both a zero length and a null text are dropped before they reach the receiver.
    ime()->dispatchInsertText("x", 0);
    ime()->dispatchInsertText(nullptr, 3);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(typing.log, (std::vector<std::string>{"insert:hello", "delete"}));
    EXPECT_TRUE(idle.log.empty());

    // Keyboard events reach every receiver, in the order they joined.
    CCIMEKeyboardNotificationInfo info;
    ime()->dispatchKeyboardDidShow(info);
    EXPECT_EQ(idle.log, (std::vector<std::string>{"didShow"}));
    EXPECT_EQ(typing.log.back(), "didShow");
    EXPECT_TRUE(typing.detachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
}

TEST(IMEDispatcherTest, WithoutReceiversEveryDispatchIsHarmless) {
    // Fails if a receiver from an earlier test is still registered, since the calls below would
    // then not test the empty case.
    ASSERT_EQ(ime()->getDelegateCount(), 0u);
    CCIMEKeyboardNotificationInfo info;
    ime()->dispatchInsertText("abc", 3);
    ime()->dispatchDeleteBackward();
    ime()->dispatchKeyboardWillShow(info);
    ime()->dispatchKeyboardDidHide(info);
    EXPECT_STREQ(ime()->getContentText(), "");
}

TEST(IMEDispatcherTest, ADestroyedReceiverLeavesTheKeyboard) {
    {
        // The inner scope destroys the receiver while it is still attached. If the dispatcher kept
        // the pointer, the insert after the scope would call a dead object.
        Receiver gone;
        gone.attachWithIME();
        EXPECT_EQ(ime()->getAttachedDelegate(), &gone);
    }
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
    ime()->dispatchInsertText("a", 1);
}

TEST(EditBoxTest, MaximumLengthCountsCharacters) {
    EditBoxImplLinux box(CCRect(0, 0, 100, 30), nullptr);
    box.setMaxLength(5);
    box.setText("abcd");
    // The arguments are the characters removed and the characters added. With 4 present and a
    // limit of 5, adding 1 gives 5 and fits, adding 2 gives 6 and does not, and replacing 1 by 2
    // gives 4 - 1 + 2 = 5.
    EXPECT_TRUE(box.shouldChangeCharacters(0, 1));
    EXPECT_FALSE(box.shouldChangeCharacters(0, 2));
    EXPECT_TRUE(box.shouldChangeCharacters(1, 2)) << "a replacement frees what it replaces";
    // A negative maximum means no limit.
    box.setMaxLength(-1);
    EXPECT_TRUE(box.shouldChangeCharacters(0, 1000));
    box.setText("\xe4\xb8\xad\xe6\x96\x87");  // two Chinese characters in six bytes
    EXPECT_EQ(EditBoxImplLinux::utf8Length(box.getText()), 2);
}

TEST(EditBoxTest, SDLTextInputTypesIntoTheOpenBox) {
    EAGLView* view = lftest::HeadlessGL::view();
    ASSERT_NE(view, nullptr);
    // Declared before the box, so it is destroyed after it and the box's delegate pointer stays
    // valid throughout.
    EditBoxLog events;
    EditBoxImplLinux box(CCRect(0, 0, 100, 30), &events);
    box.setMaxLength(4);
    ASSERT_TRUE(box.openKeyboard());
    EXPECT_TRUE(box.isEditing());
    EXPECT_TRUE(view->isKeyboardShown());

    // Hands an event straight to the view instead of going through SDL's queue, so the result is
    // known at once. It carries the view's own window ID, as a real event would.
    auto typeText = [view](const char* text) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(view->window());
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        return view->handleEvent(event);
    };
    auto pressKey = [view](SDL_Keycode key) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(view->window());
        event.key.keysym.sym = key;
        return view->handleEvent(event);
    };

    EXPECT_TRUE(typeText("ab"));
    EXPECT_TRUE(typeText("\xc3\xa9"));  // one character, two bytes
    // The box holds 3 characters, so 2 more would make 5 against a limit of 4. The text is refused
    // whole, yet the event counts as handled and no text change is logged.
    EXPECT_TRUE(typeText("xy"));        // would pass the limit: refused
    // Backspace removes the last character with both of its bytes; removing one byte would leave
    // broken UTF-8.
    EXPECT_TRUE(pressKey(SDLK_BACKSPACE));
    EXPECT_EQ(box.getText(), "ab");
    EXPECT_TRUE(pressKey(SDLK_RETURN));
    EXPECT_FALSE(box.isEditing());
    EXPECT_FALSE(view->isKeyboardShown());
    EXPECT_FALSE(typeText("z")) << "no text input while the keyboard is closed";
    // Return closes the box first, so "ended" comes before "return".
    EXPECT_EQ(events.log, (std::vector<std::string>{"began", "text:ab", "text:ab\xc3\xa9", "text:ab", "ended",
                                                    "return"}));
}

}  // namespace
