/*
 * Lays out text as sprites in one batch node, working from the bottom line upwards because y grows
 * upwards. setString hides the existing sprites, and createFontChars then shows, reuses or adds
 * one for each character that has a frame and sets the label's size. The setters for colour,
 * opacity and offset store their value and pass the label's own text back to setString to lay it
 * out again. Frames found in the shared cache are retained in knownFrames until the label is
 * destroyed.
 */
#include "EngineExtension/CCLabelSpriteFrame.h"

#include <algorithm>

#include "EngineExtension/CreateInitialised.h"
#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

namespace engine {

CCLabelSpriteFrame::CCLabelSpriteFrame() {
    // Null marks a character not yet found; both the lookup and the destructor rely on that.
    std::fill(std::begin(knownFrames), std::end(knownFrames), nullptr);
}

CCLabelSpriteFrame::~CCLabelSpriteFrame() {
    // Balances the retain made when the frame was found.
    for (CCSpriteFrame* frame : knownFrames) CC_SAFE_RELEASE(frame);
}

CCLabelSpriteFrame* CCLabelSpriteFrame::create(const char* text, const char* framePrefix,
                                               const char* textureFile) {
    return create(text, framePrefix, textureFile, nullptr);
}

CCLabelSpriteFrame* CCLabelSpriteFrame::create(const char* text, const char* framePrefix,
                                               const char* textureFile, const char* frameSuffix) {
    return createInitialised<CCLabelSpriteFrame>(&CCLabelSpriteFrame::initWithString, text, framePrefix,
                                                 textureFile, frameSuffix);
}

bool CCLabelSpriteFrame::initWithString(const char* text, const char* prefix, const char* textureFile,
                                        const char* suffix) {
    // The batch draws with this one texture, so the characters' frames must come from it.
    if (!initWithFile(textureFile, kDefaultCapacity)) return false;
    displayedOpacity = realOpacity = 255;
    displayedColor = realColor = ccWHITE;
    setContentSize(CCSizeZero);
    setAnchorPoint(ccp(0.5f, 0.5f));
    framePrefix = prefix ? prefix : "";
    frameSuffix = suffix ? suffix : "";
    // No extra space between characters and one unit between lines, until setCharacterOffset
    // changes it.
    characterOffset = ccp(0, 1);
    // Comes last because the layout reads the prefix, suffix, offset, colour and opacity set
    // above.
    setString(text);
    return true;
}

// A null text counts as empty. The setters pass in labelText's own buffer, which the pointer
// comparison detects, so the string is not assigned from itself.
void CCLabelSpriteFrame::setString(const char* text) {
    // The same text is stored again without a new buffer when it fits the old one.
    if (text != labelText.c_str()) labelText.assign(text ? text : "");
    // Surplus sprites stay as hidden children for later use: going from "12345" to "42" leaves
    // tags 2 to 4 hidden.
    if (CCArray* children = getChildren()) {
        for (CCObject* child : *children) static_cast<CCNode*>(child)->setVisible(false);
    }
    createFontChars();
}

void CCLabelSpriteFrame::setCharacterOffset(const CCPoint& offset) {
    if (offset.equals(characterOffset)) return;
    characterOffset = offset;
    setString(labelText.c_str());
}

CCSpriteFrame* CCLabelSpriteFrame::frameForCharacter(unsigned char character) {
    // An unsigned char runs from 0 to 255, so it always fits the 256 entries.
    if (CCSpriteFrame* known = knownFrames[character]) return known;
    frameName.assign(framePrefix);
    frameName.append(frameSuffix);
    frameName.push_back(static_cast<char>(character));
    frameName.append(".png");
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str());
    // A missing frame is not remembered; it is looked up again next time and found once its sheet
    // is loaded. The retain keeps a found frame alive even if the shared cache drops it.
    if (frame) {
        frame->retain();
        knownFrames[character] = frame;
    }
    return frame;
}

void CCLabelSpriteFrame::createFontChars() {
    if (labelText.empty()) return;
    const char* text = labelText.c_str();
    const int length = static_cast<int>(labelText.size());

    // Lines end at each line feed; the piece after the last one is a line only when not empty.
    int lineCount = 0;
    // Spaces count as characters, line feeds do not: "AB\nC" has two lines and three characters.
    int characters = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n')
            ++lineCount;
        else
            ++characters;
    }
    const bool lastPiece = text[length - 1] != '\n';
    if (lastPiece) ++lineCount;

    float y = -1.f;
    float widestLine = 0.f;
    float totalHeight = 0.f;
    // Starts past the last index and drops by each line's length, so tags follow reading order
    // although lines are walked backwards. In "AB\nC" the line "C" gets base 2, then "AB" gets
    // base 0.
    int tagBase = characters;
    // Walk the lines from the bottom (last) to the top (first).
    int lineEnd = lastPiece ? length : length - 1;  // one past the line's last character
    for (int line = lineCount - 1; line >= 0; --line) {
        int lineStart = lineEnd;
        while (lineStart > 0 && text[lineStart - 1] != '\n') --lineStart;
        const int lineLength = lineEnd - lineStart;
        tagBase -= lineLength;
        float x = 0.f;
        float lineWidth = 0.f;
        float lineHeight = 0.f;
        float widestCharacter = 0.f;
        for (int i = 0; i < lineLength; ++i) {
            // Without the cast, bytes above 127 could become negative indexes where char is
            // signed.
            const unsigned char character = static_cast<unsigned char>(text[lineStart + i]);
            CCSpriteFrame* frame = character == ' ' ? nullptr : frameForCharacter(character);
            if (!frame) {
                x += widestCharacter;
                lineWidth += widestCharacter;
                continue;
            }
            const int tag = tagBase + i;
            auto* sprite = static_cast<CCSprite*>(getChildByTag(tag));
            if (sprite) {
                sprite->setDisplayFrame(frame);
                sprite->setVisible(true);
                // Clears the opacity left from an earlier text; realOpacity is applied below when
                // it differs.
                sprite->setOpacity(255);
            } else {
                sprite = CCSprite::createWithSpriteFrame(frame);
                addChild(sprite, 0, tag);
            }
            sprite->setColor(realColor);
            if (realOpacity != 255) sprite->setOpacity(realOpacity);
            // Anchored at the left middle, so x is the character's left edge and characters of
            // different heights share a centre line.
            sprite->setAnchorPoint(ccp(0, 0.5f));
            const CCSize size = sprite->getContentSize();
            // The first sprite placed fixes the centre line: a height of 30 gives y 15, which puts
            // its lower edge at 0.
            if (y <= 0) y = size.height / 2;
            sprite->setPosition(ccp(x, y));
            widestCharacter = std::max(widestCharacter, size.width);
            lineHeight = std::max(lineHeight, size.height);
            x += size.width + characterOffset.x;
            lineWidth += size.width;
            // The spacing after the last character is left out of the width: three characters 10
            // wide with an offset of 2 make 34, though x ends at 36.
            if (i + 1 < lineLength) lineWidth += characterOffset.x;
        }
        widestLine = std::max(widestLine, lineWidth);
        totalHeight += lineHeight;
        if (line != 0) totalHeight += characterOffset.y;
        y += lineHeight + characterOffset.y;
        lineEnd = lineStart - 1;  // skip the line feed before this line
    }
    setContentSize(CCSize(widestLine, totalHeight));
}

void CCLabelSpriteFrame::setOpacityModifyRGB(bool value) {
    opacityModifyRGB = value;
    if (CCArray* children = getChildren()) {
        for (CCObject* child : *children) {
            if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->setOpacityModifyRGB(value);
        }
    }
}

void CCLabelSpriteFrame::setOpacity(GLubyte opacity) {
    displayedOpacity = realOpacity = opacity;
    if (cascadeOpacityEnabled) updateDisplayedOpacity(rgba::parentOpacityOf(this));
    // Laying out again puts the new realOpacity on the visible sprites.
    setString(labelText.c_str());
}

void CCLabelSpriteFrame::updateDisplayedOpacity(GLubyte parentOpacity) {
    // realOpacity is left as it is, so each change of the parent is mixed from the label's own
    // value and does not build up.
    displayedOpacity = rgba::mixOpacity(realOpacity, parentOpacity);
    if (CCArray* children = getChildren()) {
        for (CCObject* child : *children) {
            if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(child))
                rgba->updateDisplayedOpacity(displayedOpacity);
        }
    }
}

void CCLabelSpriteFrame::setColor(const ccColor3B& color) {
    displayedColor = realColor = color;
    if (cascadeColorEnabled) updateDisplayedColor(rgba::parentColorOf(this));
    // The layout gives realColor to each sprite it shows.
    setString(labelText.c_str());
}

void CCLabelSpriteFrame::updateDisplayedColor(const ccColor3B& parentColor) {
    // As with opacity, the label's own colour stays intact and only the displayed one, passed on
    // to the children, takes in the parent's.
    displayedColor = rgba::mixColor(realColor, parentColor);
    if (CCArray* children = getChildren()) {
        for (CCObject* child : *children) {
            if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->updateDisplayedColor(displayedColor);
        }
    }
}

}  // namespace engine
