/*
 * Exercises label, sprite and toggle items mostly by calling them directly; only the test of a
 * toggle in a menu sends taps through a CCMenu. Listener notes callbacks in the shared log and,
 * for toggles, keeps the index seen at that moment. Watched nodes log their destruction, and
 * frame() drains the autorelease pool, so the log shows whether an item still owns its label or
 * image. Items whose zoom must run are put in a scene first, since actions step with the frames.
 */
#include <gtest/gtest.h>

#include "engine/cocoa/CCArray.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;

namespace {

class Listener : public CCObject {
public:
    void pressed(CCObject* sender) {
        lftest::note("pressed");
        // The sender is the activated item itself. Reading the index inside the callback shows
        // whether the toggle moves on before or after it calls its target.
        if (auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender))
            indexes.push_back(toggle->getSelectedIndex());
    }
    std::vector<unsigned int> indexes;
};

CCNodeRGBA* box(float width, float height) {
    CCNodeRGBA* node = CCNodeRGBA::create();
    node->setContentSize(CCSize(width, height));
    return node;
}

// A node that notes its destruction.
class Watched : public CCNodeRGBA {
public:
    // After autorelease the pool holds the sole reference, so a node that no item takes is
    // destroyed, and logged, when the pool drains.
    static Watched* make(const std::string& name, float width = 30, float height = 20) {
        Watched* node = new Watched();
        node->init();
        node->m_name = name;
        node->setContentSize(CCSize(width, height));
        node->autorelease();
        return node;
    }
    ~Watched() override { lftest::note(m_name + ":dealloc"); }
    std::string m_name;
};

class MenuItemTest : public lftest::SceneFixture {
protected:
    // Runs the item in a scene so its actions step with the frames.
    void stage(CCNode* node) {
        CCScene* scene = CCScene::create();
        scene->addChild(node);
        show(scene);
    }
    Listener listener;
};

TEST_F(MenuItemTest, ADisabledItemIgnoresActivation) {
    CCMenuItem* item = CCMenuItem::create(&listener, menu_selector(Listener::pressed));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    item->activate();
    item->setEnabled(false);
    item->activate();
    // Two activations but one note: the second came while the item was disabled.
    EXPECT_EQ(takeLog(), (Log{"pressed"}));
    // Clearing the target leaves an enabled item with nothing to call, so activating it adds no
    // note.
    item->setTarget(nullptr, nullptr);
    item->setEnabled(true);
    item->activate();
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(MenuItemTest, RectIsTheBoxInTheParentsSpace) {
    CCMenuItem* item = CCMenuItem::create();
    item->setContentSize(CCSize(100, 40));
    item->setPosition(CCPoint(10, 20));
    // The anchor is the centre, so the origin is the position less half the size: 10 - 50 = -40
    // and 20 - 20 = 0.
    const CCRect r = item->rect();
    EXPECT_FLOAT_EQ(r.origin.x, -40);
    EXPECT_FLOAT_EQ(r.origin.y, 0);
    EXPECT_FLOAT_EQ(r.size.width, 100);
    EXPECT_FLOAT_EQ(r.size.height, 40);
}

TEST_F(MenuItemTest, ALabelPressedTwiceQuicklyComesBackToItsRestingScale) {
    CCMenuItemLabel* item = CCMenuItemLabel::create(box(80, 30), &listener, menu_selector(Listener::pressed));
    EXPECT_EQ(item->getContentSize().width, 80);
    stage(item);

    item->selected();
    // A frame of 0 s starts the action's clock; the next 0.1 s then covers the whole zoom.
    frame(0.0);
    frame(0.1);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    item->unselected();
    frame(0.0);
    frame(0.05);       // half-way back
    item->selected();  // pressed again during the zoom back
    frame(0.0);
    frame(0.1);
    // The second press came at a scale of about 1.1. Taken as the resting scale, that would have
    // grown to 1.32.
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f) << "1.2 times the resting scale, not of the scale in between";
    item->unselected();
    // unselected has just started a zoom back. activate has to end it and set the scale directly,
    // or the action would go on changing the scale afterwards.
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f) << "activation restores the resting scale at once";
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    EXPECT_EQ(takeLog(), (Log{"pressed"}));
}

TEST_F(MenuItemTest, DisablingALabelItemGreysItsLabelAndEnablingRestoresIt) {
    CCNodeRGBA* label = box(50, 20);
    label->setColor(ccRED);
    CCMenuItemLabel* item = CCMenuItemLabel::create(label);
    item->setEnabled(false);
    EXPECT_TRUE(ccc3BEqual(label->getColor(), ccc3(126, 126, 126)));
    // The label is already grey here. If this second call saved the colour again, enabling would
    // restore 126 grey instead of red.
    item->setEnabled(false);
    EXPECT_TRUE(ccc3BEqual(label->getColor(), ccc3(126, 126, 126)));
    item->setEnabled(true);
    EXPECT_TRUE(ccc3BEqual(label->getColor(), ccRED));
}

TEST_F(MenuItemTest, SettingTheLabelAlreadyInPlaceChangesNothing) {
    Watched* label = Watched::make("label", 70, 25);
    CCMenuItemLabel* item = CCMenuItemLabel::create(label);
    item->retain();
    item->setLabel(label);
    // The frame drops the label's first reference, leaving the item as its owner. Had setLabel let
    // go of the label, its dealloc note would appear now.
    frame();
    EXPECT_TRUE(takeLog().empty()) << "the label survives";
    EXPECT_EQ(item->getLabel(), label);
    EXPECT_EQ(label->getParent(), item);
    EXPECT_EQ(item->getChildrenCount(), 1u);

    // A new label takes the place and the size of the old one.
    Watched* other = Watched::make("other", 90, 35);
    item->setLabel(other);
    frame();
    EXPECT_EQ(takeLog(), (Log{"label:dealloc"}));
    EXPECT_EQ(item->getContentSize().width, 90);
    EXPECT_EQ(item->getChildrenCount(), 1u);
    // This is the last reference to the item, so the item goes at once and takes its label with
    // it.
    item->release();
    EXPECT_EQ(takeLog(), (Log{"other:dealloc"}));
}

TEST_F(MenuItemTest, SpriteItemShowsOneImageForItsState) {
    CCNode* normal = box(60, 30);
    CCNode* pressed = box(60, 30);
    CCMenuItemSprite* item = CCMenuItemSprite::create(normal, pressed);
    EXPECT_EQ(item->getContentSize().width, 60);
    EXPECT_EQ(normal->getTag(), 1);
    EXPECT_EQ(pressed->getTag(), 2);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());

    item->selected();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    item->unselected();
    EXPECT_TRUE(normal->isVisible());

    // Without a disabled image, a disabled item still shows its normal image.
    item->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());

    CCNode* disabled = box(60, 30);
    item->setDisabledImage(disabled);
    // The image arrives while the item is already disabled, so setDisabledImage itself has to
    // switch what is shown.
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    item->setEnabled(true);
    EXPECT_FALSE(disabled->isVisible());
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(MenuItemTest, ImagesAlreadyInARoleAreLeftAlone) {
    Watched* normal = Watched::make("normal");
    Watched* pressed = Watched::make("pressed");
    Watched* disabled = Watched::make("disabled");
    CCMenuItemSprite* item = CCMenuItemSprite::create(normal, pressed, disabled);
    item->retain();
    item->setSelectedImage(normal);  // the normal image cannot take a second role
    // From here each image is set to the role it already fills, so nothing may be removed: the log
    // stays empty and the child count stays 3.
    item->setSelectedImage(pressed);
    item->setDisabledImage(disabled);
    item->setNormalImage(normal);
    frame();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(item->getSelectedImage(), pressed);
    EXPECT_EQ(item->getDisabledImage(), disabled);
    EXPECT_EQ(item->getChildrenCount(), 3u);

    // Null clears the role, and as the item was the image's last owner, the image is destroyed.
    item->setSelectedImage(nullptr);
    frame();
    EXPECT_EQ(takeLog(), (Log{"pressed:dealloc"}));
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    item->release();
    frame();
    takeLog();
}

TEST_F(MenuItemTest, AToggleCyclesThroughItsItemsAndTheCallbackSeesTheNewIndex) {
    CCMenuItem* a = CCMenuItemLabel::create(box(10, 10));
    CCMenuItem* b = CCMenuItemLabel::create(box(20, 15));
    CCMenuItem* c = CCMenuItemLabel::create(box(30, 25));
    CCMenuItemToggle* toggle =
        CCMenuItemToggle::createWithTarget(&listener, menu_selector(Listener::pressed), a, b, c, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getContentSize().width, 10);
    // Three items and four activations from index 0 give 1, 2, 0, 1, with the wrap after index 2.
    for (int i = 0; i < 4; ++i) toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(listener.indexes, (std::vector<unsigned int>{1, 2, 0, 1}));

    // The size and the centre follow the item on show.
    EXPECT_EQ(toggle->getContentSize().width, 20);
    EXPECT_EQ(toggle->getContentSize().height, 15);
    // Half of b's size of 20 by 15 gives the centre (10, 7.5).
    EXPECT_FLOAT_EQ(b->getPosition().x, 10);
    EXPECT_FLOAT_EQ(b->getPosition().y, 7.5f);
    EXPECT_EQ(toggle->getChildByTag(kCurrentItem), b);
    // Just the item on show is a child. The toggle holds a and c apart from its children, yet the
    // setEnabled call below reaches them as well.
    EXPECT_EQ(toggle->getChildrenCount(), 1u);

    toggle->selected();
    EXPECT_TRUE(b->isSelected());
    toggle->unselected();
    EXPECT_FALSE(b->isSelected());
    toggle->setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(c->isEnabled());
}

TEST_F(MenuItemTest, AddedSubItemsJoinTheCycleWithoutChangingTheItemOnShow) {
    CCMenuItem* a = CCMenuItemLabel::create(box(10, 10));
    CCMenuItem* b = CCMenuItemLabel::create(box(20, 20));
    CCMenuItemToggle* toggle = CCMenuItemToggle::create(a);
    toggle->setTarget(&listener, menu_selector(Listener::pressed));
    toggle->addSubItem(b);
    EXPECT_EQ(toggle->getChildByTag(kCurrentItem), a);
    toggle->activate();
    EXPECT_EQ(toggle->getChildByTag(kCurrentItem), b);

    CCArray* items = CCArray::create(a, b, nullptr);
    CCMenuItemToggle* fromArray = CCMenuItemToggle::createWithTarget(nullptr, nullptr, items);
    EXPECT_EQ(fromArray->getSubItems()->count(), 2u);
    fromArray->setSelectedIndex(5);  // out of range: ignored
    EXPECT_EQ(fromArray->getSelectedIndex(), 0u);
}

TEST_F(MenuItemTest, AnEmptyToggleActivatesWithoutAnItemToShow) {
    CCMenuItemToggle* empty = CCMenuItemToggle::create();
    empty->setTarget(&listener, menu_selector(Listener::pressed));
    empty->activate();
    empty->selected();
    empty->unselected();
    empty->setEnabled(false);
    empty->setEnabled(true);
    EXPECT_EQ(empty->selectedItem(), nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    // Activation calls the target even with no item to show, while selecting and enabling leave no
    // note.
    EXPECT_EQ(takeLog(), (Log{"pressed"}));

    // The cast picks the form that takes an array rather than the one that takes the items one by
    // one.
    CCMenuItemToggle* alsoEmpty = CCMenuItemToggle::createWithTarget(
        &listener, menu_selector(Listener::pressed), static_cast<CCArray*>(nullptr));
    alsoEmpty->activate();
    // The first item added later shows on the next activation.
    CCMenuItem* first = CCMenuItemLabel::create(box(10, 10));
    alsoEmpty->addSubItem(first);
    // With a single item, moving on from index 0 wraps back to 0, and the activation still has to
    // make that item a child.
    alsoEmpty->activate();
    EXPECT_EQ(alsoEmpty->selectedItem(), first);
    EXPECT_EQ(alsoEmpty->getChildByTag(kCurrentItem), first);
}

TEST_F(MenuItemTest, AToggleInAMenuFlipsOnEachTap) {
    CCMenuItem* off = CCMenuItemLabel::create(box(100, 40));
    CCMenuItem* on = CCMenuItemLabel::create(box(100, 40));
    CCMenuItemToggle* toggle =
        CCMenuItemToggle::createWithTarget(&listener, menu_selector(Listener::pressed), off, on, nullptr);
    CCMenu* menu = CCMenu::create(toggle, nullptr);
    stage(menu);
    // Nothing here sets a position, so (240, 160) is where the menu puts its item by default. With
    // two items the second tap wraps to 0, hence 1, 0, 1.
    tap(1, 240, 160);
    tap(1, 240, 160);
    tap(1, 240, 160);
    EXPECT_EQ(listener.indexes, (std::vector<unsigned int>{1, 0, 1}));
}

}  // namespace

namespace {

TEST_F(MenuItemTest, LabelItemsShowRealTextLabels) {
    CCLabelTTF* text = CCLabelTTF::create("Play", "", 24);
    ASSERT_NE(text, nullptr);
    text->setColor(ccRED);
    CCMenuItemLabel* item = CCMenuItemLabel::create(text, &listener, menu_selector(Listener::pressed));
    const float shortWidth = item->getContentSize().width;
    EXPECT_GT(shortWidth, 0);
    EXPECT_FLOAT_EQ(shortWidth, text->getContentSize().width);

    item->setString("Play again");
    EXPECT_STREQ(text->getString(), "Play again");
    // Text widths depend on the font, so the longer text is only required to be wider, not to have
    // an exact width.
    EXPECT_GT(item->getContentSize().width, shortWidth) << "the item's size follows its text";

    item->setEnabled(false);
    EXPECT_TRUE(ccc3BEqual(text->getColor(), ccc3(126, 126, 126)));
    item->setEnabled(true);
    EXPECT_TRUE(ccc3BEqual(text->getColor(), ccRED));
}

}  // namespace
