/*
 * Lays out short texts as rows of sprites taken from a sheet and compares positions, sizes,
 * colours and drawn pixels with sums worked out by hand. The set-up loads a sheet whose frame
 * sizes are known, so each expected coordinate follows from the widths 10, 14 and 4 and the height
 * 20. A label comes from make() after that sheet is loaded, and its sprites are then found by tag,
 * which is the position of the character in the text with line breaks left out. A sprite's tag,
 * visibility and current frame together tell which character it shows.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EngineExtension/CCLabelSpriteFrame.h"
#include "engine/cocoa/CCArray.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "support/game_sheet_test.h"

using namespace engine;

namespace {

// Digits 10 x 20 (7 is 14 wide), colon and full stop 4 x 20, "x" has no frame.
class LabelSpriteFrameTest : public lftest::GameSheetTest {
protected:
    // The widths and the colour are changed before loadSheet(), so the sheet is built with them.
    // Unequal widths make a layout that assumes one fixed advance give wrong positions.
    void SetUp() override {
        GameSheetTest::SetUp();
        std::vector<lftest::FrameSpec> frames = lftest::digitFrames("T/time/", 10, 20);
        for (auto& frame : frames) {
            if (frame.name == "T/time/7.png") frame.width = 14;
            if (frame.name == "T/time/:.png" || frame.name == "T/time/..png") frame.width = 4;
            frame.r = 255, frame.g = 40, frame.b = 40;
        }
        // A second "1" under another prefix and with another size: a lookup that ignored the
        // prefix could pick it, and the 10 x 20 sums would no longer hold.
        frames.push_back({"T/record/1.png", 30, 40});
        loadSheet("T/Sheet", frames);
    }

    CCLabelSpriteFrame* make(const char* text) {
        CCLabelSpriteFrame* label = CCLabelSpriteFrame::create(text, "T/time/", "T/Sheet.pvr.ccz");
        EXPECT_NE(label, nullptr);
        return label;
    }

    // Null when no child has the tag, as for a space. The cast is unchecked and relies on the
    // label's children being sprites.
    static CCSprite* at(CCLabelSpriteFrame* label, int tag) {
        return static_cast<CCSprite*>(label->getChildByTag(tag));
    }

    // False for a null or hidden sprite, so a position without a character can be asked about
    // without a check first.
    static bool shows(CCSprite* sprite, const char* frameName) {
        return sprite && sprite->isVisible() &&
               sprite->isFrameDisplayed(
                   CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName));
    }
};

// With -3 added, a digit advances by 7 and a colon or full stop by 1: 0, 7, 14, then 15 after the
// colon. The y of 10 is half the height of 20, because the sprites are anchored at their left edge
// and vertical middle.
TEST_F(LabelSpriteFrameTest, LaysOutCharactersLeftToRightWithTheOffset) {
    CCLabelSpriteFrame* label = make("00:59.99");
    label->setCharacterOffset(ccp(-3, 0));
    ASSERT_EQ(label->getChildrenCount(), 8u);
    // Widths 10 10 4 10 10 4 10 10, each followed by -3 but the last.
    const float expectedX[] = {0, 7, 14, 15, 22, 29, 30, 37};
    for (int i = 0; i < 8; ++i) {
        CCSprite* sprite = at(label, i);
        ASSERT_NE(sprite, nullptr) << i;
        EXPECT_FLOAT_EQ(sprite->getPositionX(), expectedX[i]) << i;
        EXPECT_FLOAT_EQ(sprite->getPositionY(), 10.f) << i;
        EXPECT_EQ(sprite->getAnchorPoint().x, 0.f);
        EXPECT_EQ(sprite->getAnchorPoint().y, 0.5f);
    }
    // Six digits and two narrow characters make 60 + 8 = 68, and eight characters have seven gaps
    // of -3. The result, 47, is also the last x of 37 plus its width of 10.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 68.f - 7 * 3.f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 20.f);
    EXPECT_EQ(label->getAnchorPoint().x, 0.5f);
    EXPECT_STREQ(label->getString(), "00:59.99");
}

TEST_F(LabelSpriteFrameTest, NextTextReusesTheSpritesByPosition) {
    CCLabelSpriteFrame* label = make("00:59.99");
    std::map<int, CCSprite*> before;
    for (int i = 0; i < 8; ++i) before[i] = at(label, i);

    // Same length as before, so the pointers must stay the same while the frames change; position
    // 5 turns from a full stop into a colon.
    label->setString("01:00:00");
    EXPECT_EQ(label->getChildrenCount(), 8u);
    const char* frames[] = {"0", "1", ":", "0", "0", ":", "0", "0"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(at(label, i), before[i]) << i;
        EXPECT_TRUE(shows(at(label, i), (std::string("T/time/") + frames[i] + ".png").c_str())) << i;
    }

    // A shorter text hides the positions it does not use; a longer one adds only new ones.
    label->setString("7");
    EXPECT_TRUE(shows(at(label, 0), "T/time/7.png"));
    for (int i = 1; i < 8; ++i) EXPECT_FALSE(at(label, i)->isVisible()) << i;
    EXPECT_FLOAT_EQ(label->getContentSize().width, 14.f);
    // Nine characters over eight existing sprites: the hidden ones are used again and one is
    // created, which gives 9 children.
    label->setString("123456789");
    EXPECT_EQ(label->getChildrenCount(), 9u);
    EXPECT_EQ(at(label, 3), before[3]);
}

// A gap takes up a tag although it has no sprite, so the "2" is found at 3 and tag 2 gives null.
// Its width of 10 after x = 38 makes the total 48.
TEST_F(LabelSpriteFrameTest, SpacesAndUnknownCharactersAdvanceByTheWidestCharacterSoFar) {
    for (const char* text : {"71 2", "71x2"}) {
        CCLabelSpriteFrame* label = make(text);
        label->setCharacterOffset(ccp(0, 0));
        EXPECT_EQ(at(label, 2), nullptr) << text;  // no sprite for the gap
        ASSERT_NE(at(label, 3), nullptr) << text;
        // 7 (14) + 1 (10) + gap of the widest so far (14).
        EXPECT_FLOAT_EQ(at(label, 3)->getPositionX(), 38.f) << text;
        EXPECT_FLOAT_EQ(label->getContentSize().width, 48.f) << text;
    }
    // A gap at the start of a line advances by nothing.
    CCLabelSpriteFrame* leading = make(" 1");
    // No character has been measured before the space, so the widest so far is 0. The space still
    // uses tag 0.
    EXPECT_FLOAT_EQ(at(leading, 1)->getPositionX(), 0.f);
}

TEST_F(LabelSpriteFrameTest, LinesStackFromTheBottomWithTheLineOffset) {
    CCLabelSpriteFrame* label = make("12\n3");
    label->setCharacterOffset(ccp(0, 5));
    // Tags count characters without the break: "12" is 0 and 1, "3" is 2.
    ASSERT_NE(at(label, 2), nullptr);
    EXPECT_TRUE(shows(at(label, 2), "T/time/3.png"));
    EXPECT_FLOAT_EQ(at(label, 2)->getPositionY(), 10.f);
    // The bottom line has its middle at 10; the line above is one height (20) and one offset (5)
    // higher, at 35.
    EXPECT_FLOAT_EQ(at(label, 0)->getPositionY(), 10.f + 20.f + 5.f);
    EXPECT_FLOAT_EQ(at(label, 1)->getPositionX(), 10.f);
    // The width is that of the widest line, 10 + 10, and the height is two lines with one offset
    // between them, 20 + 5 + 20.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 20.f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 45.f);

    // An empty line between two breaks counts; a trailing break adds none.
    CCLabelSpriteFrame* gap = make("1\n\n2\n");
    gap->setCharacterOffset(ccp(0, 5));
    EXPECT_FLOAT_EQ(at(gap, 1)->getPositionY(), 10.f);
    // The empty line has no height of its own but is still followed by an offset: 10 + 20 + 5 + 0
    // + 5 = 40. The total height is then 20 + 5 + 0 + 5 + 20 = 50.
    EXPECT_FLOAT_EQ(at(gap, 0)->getPositionY(), 10.f + 20.f + 5.f + 0.f + 5.f);
    EXPECT_FLOAT_EQ(gap->getContentSize().height, 50.f);
}

TEST_F(LabelSpriteFrameTest, EmptyTextHidesEverythingAndKeepsTheSize) {
    CCLabelSpriteFrame* label = make("00:12.34");
    // Held by value, so the later comparison is with the size from before the text was emptied.
    const CCSize size = label->getContentSize();
    label->setString("");
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(at(label, i)->isVisible());
    EXPECT_TRUE(label->getContentSize().equals(size));
}

TEST_F(LabelSpriteFrameTest, ColourAndOpacityReachTheCharacters) {
    CCLabelSpriteFrame* label = make("12");
    label->setColor(ccc3(10, 20, 30));
    label->setOpacity(100);
    EXPECT_EQ(label->getOpacity(), 100);
    // Cascading is off, so the opacity found on the sprites below has to be set on them by the
    // label itself.
    EXPECT_FALSE(label->isCascadeOpacityEnabled());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(at(label, i)->getColor().g, 20);
        EXPECT_EQ(at(label, i)->getOpacity(), 100);
    }
}

TEST_F(LabelSpriteFrameTest, DrawsItsCharactersFromTheSheet) {
    CCLabelSpriteFrame* label = make("1:1");
    // With the anchor at the corner, the text covers x 100 to 124 (10 + 4 + 10) and y 100 to 120.
    // The points at x = 130 and y = 125 therefore lie just outside.
    label->setAnchorPoint(CCPointZero);
    label->setPosition(ccp(100, 100));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    label->visit();
    EXPECT_TRUE(lftest::nearColor(lftest::pixelAt(105, 100), {255, 40, 40, 255}));
    // Between the characters (offset (0, 1): no gap, the colon is 4 wide) and above them.
    EXPECT_TRUE(lftest::nearColor(lftest::pixelAt(112, 100), {255, 40, 40, 255}));
    EXPECT_TRUE(lftest::nearColor(lftest::pixelAt(105, 125), {0, 0, 0, 255}));
    EXPECT_TRUE(lftest::nearColor(lftest::pixelAt(130, 100), {0, 0, 0, 255}));
}

}  // namespace
