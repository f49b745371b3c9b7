/*
 * Plays touches on a 480 x 320 window and checks which menu items light up, which call their
 * listener and which touches fall through to the layer below. The listener and the play layer
 * write to one log, and takeLog empties it, so an exact log also proves that nobody else was
 * called. Touch positions have y running down while items are placed with y running up: GL y is
 * 320 minus the view y. A test first builds its items, puts them on stage with showMenu, and only
 * then sends touches.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;

namespace {

// The object menu items call: logs the name of the item it was called with.
class Listener : public CCObject {
public:
    void pressed(CCObject* sender) {
        // Written before the callback runs, so the entry is there even when the callback takes the
        // menu apart.
        lftest::note("pressed:" + std::to_string(static_cast<CCNode*>(sender)->getTag()));
        if (onPressed) onPressed(sender);
    }
    // Empty unless a test sets it to act in the middle of an activation.
    std::function<void(CCObject*)> onPressed;
};

// A box of the given size standing in for an image or a label.
CCNodeRGBA* box(float width, float height) {
    CCNodeRGBA* node = CCNodeRGBA::create();
    node->setContentSize(CCSize(width, height));
    return node;
}

class MenuTest : public lftest::SceneFixture {
protected:
    void SetUp() override {
        lftest::SceneFixture::SetUp();
        // Exact conversions, so that touches on the very edges land where they are aimed (the
        // director, and with it the projection, is new for every test).
        director->setProjection(kCCDirectorProjection2D);
    }

    // A 100 x 40 item with the tag, centred at the offset from the window's centre.
    CCMenuItemSprite* item(int tag, float dx, float dy) {
        // The two images are separate nodes, because selecting an item hides one and shows the
        // other. The item calls back into the fixture's own listener.
        CCMenuItemSprite* made =
            CCMenuItemSprite::create(box(100, 40), box(100, 40), &listener, menu_selector(Listener::pressed));
        made->setTag(tag);
        made->setPosition(CCPoint(dx, dy));
        return made;
    }

    // Runs a scene holding the menu, with a standard play layer underneath.
    CCMenu* showMenu(CCMenu* menu) {
        CCScene* scene = CCScene::create();
        scene->addChild(menu);
        show(scene);
        play = lftest::RecordingDelegate::make("play");
        // Whatever the menu doesn't claim shows up as "play:" lines in the log. Each call adds
        // another play delegate and points play at the newest.
        dispatcher->addStandardDelegate(play, 0);
        return menu;
    }

    Listener listener;
    lftest::RecordingDelegate* play = nullptr;
};

// The window's centre is (240, 160) in view coordinates as well as in GL ones.

TEST_F(MenuTest, AMenuCoversTheWindowAndRegistersAsASwallowingHandlerAt128) {
    // The argument list ends with nullptr, which tells create where the items stop.
    CCMenu* menu = showMenu(CCMenu::create(item(1, 0, 0), nullptr));
    EXPECT_EQ(menu->getPosition().x, 240);
    EXPECT_EQ(menu->getPosition().y, 160);
    EXPECT_EQ(menu->getContentSize().width, 480);
    CCTouchHandler* handler = dispatcher->findHandler(menu);
    ASSERT_NE(handler, nullptr);
    // Must hold before the cast to CCTargetedTouchHandler two lines down.
    ASSERT_TRUE(handler->isTargeted());
    EXPECT_EQ(handler->getPriority(), -128);
    EXPECT_TRUE(static_cast<CCTargetedTouchHandler*>(handler)->isSwallowsTouches());
    // A list that begins with its terminator still gives a menu, just one without children.
    EXPECT_EQ(CCMenu::create(static_cast<CCMenuItem*>(nullptr), nullptr)->getChildrenCount(), 0u);
}

TEST_F(MenuTest, LiftingOverTheItemActivatesIt) {
    CCMenuItemSprite* one = item(1, 0, 0);
    showMenu(CCMenu::create(one, nullptr));

    down(1, 240, 160);
    EXPECT_TRUE(one->isSelected());
    EXPECT_FALSE(one->getNormalImage()->isVisible());
    EXPECT_TRUE(one->getSelectedImage()->isVisible());
    EXPECT_TRUE(takeLog().empty()) << "nothing before the lift";
    // GL (250, 155) is still inside the item's 190..290 by 140..180, so the selection holds.
    move(1, 250, 165);
    up(1, 250, 165);
    EXPECT_EQ(takeLog(), (Log{"pressed:1"})) << "the play layer never saw the swallowed touch";
    EXPECT_FALSE(one->isSelected());
    EXPECT_TRUE(one->getNormalImage()->isVisible());
}

TEST_F(MenuTest, SlidingOffAndLiftingOutsideActivatesNothing) {
    CCMenuItemSprite* one = item(1, 0, 0);
    CCMenu* menu = showMenu(CCMenu::create(one, nullptr));
    down(1, 240, 160);
    // GL (400, 20) is off the item. The selection goes at the move, not at the lift, while the
    // menu goes on tracking the finger.
    move(1, 400, 300);
    EXPECT_FALSE(one->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    up(1, 400, 300);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);

    // Sliding back on selects it again.
    down(1, 240, 160);
    move(1, 400, 300);
    // The menu kept its claim while the finger was away, so coming back needs no new press.
    move(1, 241, 161);
    EXPECT_TRUE(one->isSelected());
    up(1, 241, 161);
    EXPECT_EQ(takeLog(), (Log{"pressed:1"}));
}

// Offsets of 50 and -50 put the items at GL y 190..230 and 90..130, so no point belongs to both.
// The item under the finger at the lift counts, not the one where the touch began.
TEST_F(MenuTest, StartingOnOneItemAndLiftingOnAnotherActivatesTheOther) {
    CCMenuItemSprite* a = item(1, 0, 50);
    CCMenuItemSprite* b = item(2, 0, -50);
    showMenu(CCMenu::create(a, b, nullptr));
    down(1, 240, 110);  // GL y 210: item a
    EXPECT_TRUE(a->isSelected());
    move(1, 240, 210);  // GL y 110: item b
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    up(1, 240, 210);
    EXPECT_EQ(takeLog(), (Log{"pressed:2"}));
}

TEST_F(MenuTest, TouchesOutsideEveryItemPassOnToTheLayerBelow) {
    showMenu(CCMenu::create(item(1, 0, 0), nullptr));
    tap(1, 20, 20);
    // The trailing number is 0 for a lone finger and 1 for a second one held beside it.
    EXPECT_EQ(takeLog(), (Log{"play:Began:0", "play:Ended:0"}));
}

TEST_F(MenuTest, DisabledMenusDisabledItemsAndHiddenParentsClaimNothing) {
    CCMenuItemSprite* one = item(1, 0, 0);
    CCMenuItemSprite* off = item(2, 0, 100);
    off->setEnabled(false);
    CCMenu* menu = showMenu(CCMenu::create(one, off, nullptr));

    // Offset 100 puts the item's centre at GL y 260, which is view y 60.
    tap(1, 240, 60);  // the disabled item
    EXPECT_EQ(takeLog(), (Log{"play:Began:0", "play:Ended:0"}));
    EXPECT_FALSE(off->isSelected());

    menu->setEnabled(false);
    // Aimed at the enabled item, so only the menu's own flag can be the reason for the refusal.
    tap(1, 240, 160);
    EXPECT_EQ(takeLog(), (Log{"play:Began:0", "play:Ended:0"}));
    menu->setEnabled(true);

    menu->getParent()->setVisible(false);
    // The menu's own flag stays true, so the refusal shows that visibility is checked up through
    // the parents.
    EXPECT_TRUE(menu->isVisible());
    tap(1, 240, 160);
    EXPECT_EQ(takeLog(), (Log{"play:Began:0", "play:Ended:0"}));
    menu->getParent()->setVisible(true);

    // With the flags restored the same tap activates, so the refusals left nothing behind in the
    // menu.
    tap(1, 240, 160);
    EXPECT_EQ(takeLog(), (Log{"pressed:1"}));
}

TEST_F(MenuTest, ASecondFingerIsNotClaimedWhileOneIsTracked) {
    CCMenuItemSprite* a = item(1, 0, 50);
    CCMenuItemSprite* b = item(2, 0, -50);
    showMenu(CCMenu::create(a, b, nullptr));
    down(1, 240, 110);
    // Lands on item b, but the menu is busy with finger 1, so the touch goes to the play layer.
    down(2, 240, 210);
    EXPECT_FALSE(b->isSelected());
    up(2, 240, 210);
    up(1, 240, 110);
    // Finger 1 lifts last, hence its activation comes after both lines of finger 2.
    EXPECT_EQ(takeLog(), (Log{"play:Began:1", "play:Ended:1", "pressed:1"}));
}

// Edges count as inside. The two misses lie half a point beyond: 290.5 is past the right edge at
// 290, and view y 139.5 is GL y 180.5, past the top at 180.
TEST_F(MenuTest, TouchesOnTheRightAndTopEdgesHitTheItem) {
    CCMenuItemSprite* one = item(1, 0, 0);  // GL x 190..290, y 140..180
    CCMenu* menu = showMenu(CCMenu::create(one, nullptr));
    struct Case {
        float x, y;  // view coordinates
        bool hit;
    } cases[] = {
        {290, 160, true},  // right edge
        {240, 140, true},  // top edge (GL y 180)
        {190, 180, true},  // bottom-left corner
        {290.5f, 160, false}, {240, 139.5f, false},
    };
    for (const Case& c : cases) {
        // Asks the hit test directly with a touch built by hand, so no dispatcher or menu state is
        // involved.
        CCTouch touch;
        touch.setTouchInfo(0, c.x, c.y);
        EXPECT_EQ(menu->itemForTouch(&touch) == one, c.hit) << c.x << ", " << c.y;
    }
}

// The heights 40, 60 and 40 with two gaps of 5 make 150, so the column starts at 75. Centres
// follow from the top: 75 - 20 = 55, then 75 - 45 - 30 = 0, then 30 - 65 - 20 = -55. The menu is
// never put on stage, so the layout rests on the item sizes alone.
TEST_F(MenuTest, AlignedItemsFormAColumnAroundTheOrigin) {
    CCMenuItemSprite* a = CCMenuItemSprite::create(box(10, 40), nullptr);
    CCMenuItemSprite* b = CCMenuItemSprite::create(box(10, 60), nullptr);
    CCMenuItemSprite* c = CCMenuItemSprite::create(box(10, 40), nullptr);
    CCMenu* menu = CCMenu::create(a, b, c, nullptr);
    menu->alignItemsVerticallyWithPadding(5);
    EXPECT_FLOAT_EQ(a->getPosition().y, 55);
    EXPECT_FLOAT_EQ(b->getPosition().y, 0);
    EXPECT_FLOAT_EQ(c->getPosition().y, -55);
    EXPECT_FLOAT_EQ(a->getPosition().x, 0);
    // The z order follows the place in the argument list, counted from 0.
    EXPECT_EQ(a->getZOrder(), 0);
    EXPECT_EQ(c->getZOrder(), 2);
}

TEST_F(MenuTest, RemovingTheTrackedItemLeavesTrackingWithNothingToActivate) {
    // Every way of taking an item out of a menu, including the base's one-argument form.
    const std::pair<const char*, std::function<void(CCMenu*, CCMenuItem*)>> removals[] = {
        {"removeFromParent", [](CCMenu*, CCMenuItem* one) { one->removeFromParent(); }},
        {"removeChild(item)", [](CCMenu* menu, CCMenuItem* one) { menu->removeChild(one); }},
        {"removeChild(item, true)", [](CCMenu* menu, CCMenuItem* one) { menu->removeChild(one, true); }},
        {"removeChildByTag", [](CCMenu* menu, CCMenuItem*) { menu->removeChildByTag(1); }},
    };
    for (const auto& [name, remove] : removals) {
        SCOPED_TRACE(name);
        // Tag 1 is what removeChildByTag looks for. A fresh menu per removal keeps the cases
        // apart.
        CCMenuItemSprite* one = item(1, 0, 0);
        CCMenuItemSprite* other = item(2, 0, 100);
        CCMenu* menu = showMenu(CCMenu::create(one, other, nullptr));
        down(1, 240, 160);
        ASSERT_EQ(menu->getSelectedItem(), one);
        one->retain();  // kept to see it leave
        remove(menu, one);
        EXPECT_EQ(one->getParent(), nullptr);
        one->release();
        EXPECT_EQ(menu->getChildrenCount(), 1u);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        // The finger is still down, so the menu keeps its claim until the lift returns it to
        // waiting.
        EXPECT_EQ(menu->getState(), kCCMenuStateTrackingTouch);
        up(1, 240, 160);
        EXPECT_TRUE(takeLog().empty());
        EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
        // The menu still works for the item left.
        tap(2, 240, 60);
        EXPECT_EQ(takeLog(), (Log{"pressed:2"}));
    }
}

TEST_F(MenuTest, EmptyingTheMenuWhileTrackingForgetsTheItem) {
    CCMenu* menu = showMenu(CCMenu::create(item(1, 0, 0), item(2, 0, 100), nullptr));
    down(1, 240, 160);
    ASSERT_NE(menu->getSelectedItem(), nullptr);
    menu->removeAllChildren();
    // Running a frame before the next touch means a leftover pointer to the item would be used by
    // the move and the lift.
    frame();  // the items are gone for good
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    move(1, 250, 160);
    up(1, 250, 160);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(MenuTest, LeavingTheStageWhileTrackingUnselectsWithoutActivating) {
    CCMenuItemSprite* one = item(1, 0, 0);
    CCMenu* menu = showMenu(CCMenu::create(one, nullptr));
    // The scene's reference goes with the removal, and the menu is still read afterwards.
    menu->retain();
    down(1, 240, 160);
    // Leaving the stage has to undo three things at once: the item's selection, the tracking state
    // and the handler's registration.
    menu->removeFromParentAndCleanup(false);
    EXPECT_FALSE(one->isSelected());
    EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    EXPECT_EQ(dispatcher->findHandler(menu), nullptr);
    up(1, 240, 160);
    EXPECT_EQ(takeLog(), (Log{"play:Ended:0"})) << "no longer claimed: the end goes on to the play layer";
    menu->release();
}

TEST_F(MenuTest, AListenerThatRemovesTheMenuOnActivationIsSafe) {
    CCMenuItemSprite* one = item(1, 0, 0);
    CCMenu* menu = showMenu(CCMenu::create(one, nullptr));
    // Runs inside the menu's own handling of the lift, so the menu and the item are removed while
    // their methods are still on the call stack. The frame after the tap gives any delayed release
    // its turn.
    listener.onPressed = [menu](CCObject*) { menu->removeFromParent(); };
    tap(1, 240, 160);
    frame();
    EXPECT_EQ(takeLog(), (Log{"pressed:1"}));
}

}  // namespace

namespace {

// Follows a left click from the SDL event through the window to the menu. Both points of the first
// click are on the item, (250, 150) being GL (250, 170); the second click misses and reaches the
// play layer as touch 0.
TEST_F(MenuTest, AMouseClickInTheWindowPressesTheButton) {
    showMenu(CCMenu::create(item(1, 0, 0), nullptr));
    EAGLView* window = EAGLView::sharedEGLView();
    ASSERT_NE(window, nullptr);
    auto mouse = [window](Uint32 type, int x, int y) {
        SDL_Event event;
        // Clears the whole event, since only some of its fields are filled in below.
        SDL_zero(event);
        event.type = type;
        event.button.windowID = SDL_GetWindowID(window->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        return window->handleEvent(event);
    };
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, 250, 150));
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, 255, 152));
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, 20, 20));
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, 20, 20));
    EXPECT_EQ(takeLog(), (Log{"pressed:1", "play:Began:0", "play:Ended:0"}));
}

}  // namespace
