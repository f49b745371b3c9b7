/*
 * Builds a tree of engine nodes once, in the constructor, and afterwards only visits it to draw.
 * The card or overlay layout places boxes, labels and the picture under one root in design points,
 * scaled by a unit taken from the screen's height. While placing buttons the card layout also
 * records their frames, and buttonAt() searches that list instead of the nodes. Nodes are drawn in
 * the order they are added, so backgrounds go in before what lies on them.
 */
#include "platform/ScreenPanel.h"

#include <algorithm>
#include <cfloat>

#include "engine/base_nodes/CCNode.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"

using namespace engine;

namespace razorbill {

namespace {

const char* const kFont = "DejaVu Sans";
const char* const kBoldFont = "DejaVu Sans Bold";
const ccColor4B kBackdrop = {0, 0, 0, 150};
const ccColor4B kCardColor = {255, 255, 255, 255};
const ccColor4B kBarColor = {247, 247, 247, 255};
const ccColor4B kHairline = {200, 199, 204, 255};
const ccColor4B kButtonColor = {235, 235, 240, 255};
const ccColor4B kHudColor = {0, 0, 0, 204};
const ccColor3B kTextColor = {30, 30, 30};
const ccColor3B kGreyText = {120, 120, 125};
const ccColor3B kTintColor = {0, 122, 255};
const ccColor3B kHudText = {255, 255, 255};

// At most `count` characters (UTF-8 sequences), the rest replaced by an ellipsis.
std::string shortened(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (characters++ == count) return text.substr(0, at) + "\xE2\x80\xA6";
    }
    return text;
}

CCLabelTTF* label(const std::string& text, const char* font, float size, const ccColor3B& color) {
    CCLabelTTF* made = CCLabelTTF::create(text.c_str(), font, size);
    if (made) made->setColor(color);
    return made;
}

// A colour layer is positioned by its bottom-left corner, unlike labels and sprites, which are
// positioned by their centre.
CCLayerColor* box(CCNode* parent, const ccColor4B& color, const CCRect& frame) {
    CCLayerColor* layer = CCLayerColor::create(color, frame.size.width, frame.size.height);
    if (!layer) return nullptr;
    layer->setPosition(frame.origin);
    parent->addChild(layer);
    return layer;
}

// The picture as a sprite fitted into the box, centred in it; enlarged only when asked.
void addPicture(CCNode* parent, CCImage* picture, const CCRect& frame, bool enlarge) {
    if (!picture || frame.size.width <= 0 || frame.size.height <= 0) return;
    CCTexture2D* texture = new CCTexture2D();
    if (texture->initWithImage(picture)) {
        if (CCSprite* sprite = CCSprite::createWithTexture(texture)) {
            const CCSize size = sprite->getContentSize();
            // The smaller ratio keeps the whole picture inside: 200x100 in a 100x100 box gives
            // 0.5. A 50x50 picture there stays at 1, or becomes 2 when enlarging is allowed. The
            // floor of 1 avoids a division by zero.
            const float scale =
                std::min({frame.size.width / std::max(size.width, 1.f),
                          frame.size.height / std::max(size.height, 1.f), enlarge ? FLT_MAX : 1.f});
            sprite->setScale(scale);
            sprite->setPosition(ccp(frame.getMidX(), frame.getMidY()));
            parent->addChild(sprite);
        }
    }
    // Gives up the reference from new; the sprite holds its own, and without a sprite the texture
    // goes here.
    texture->release();
}

}  // namespace

ScreenPanel::ScreenPanel(const PanelContent& content, const CCSize& visible) {
    root_ = CCNode::create();
    // create() returns an autoreleased node, so the panel retains it until its destructor releases
    // it.
    root_->retain();
    // The sizes below are written for a screen 320 points high; at a height of 640 the unit is 2
    // and everything doubles.
    unit_ = visible.height / 320.f;
    if (content.style == PanelContent::kHud) {
        layoutHud(content, visible);
    } else {
        layoutCard(content, visible);
    }
}

ScreenPanel::~ScreenPanel() { root_->release(); }

void ScreenPanel::draw() { root_->visit(); }

int ScreenPanel::buttonAt(const CCPoint& point) const {
    // The first frame holding the point wins, in the order the buttons were placed: left, right,
    // then the rows from the bottom up.
    for (const Hit& hit : hits_)
        if (hit.frame.containsPoint(point)) return hit.id;
    return -1;
}

void ScreenPanel::addButton(const PanelButton& button, const CCRect& frame, bool bold, bool boxed,
                            float fontSize) {
    // No text means neither a drawing nor a hit frame; in a row the button's place simply stays
    // empty.
    if (button.text.empty()) return;
    if (boxed) box(root_, kButtonColor, frame);
    if (CCLabelTTF* text =
            label(shortened(button.text, 14), bold ? kBoldFont : kFont, fontSize * unit_, kTintColor)) {
        const float width = text->getContentSize().width;
        // In the navigation bar a button's text starts at the frame's left edge.
        const float x = boxed ? frame.getMidX() : frame.getMinX() + width / 2;
        text->setPosition(ccp(x, frame.getMidY()));
        root_->addChild(text);
    }
    // Recorded even when the label could not be made, so the button can still be pressed.
    hits_.push_back({button.id, frame});
}

void ScreenPanel::layoutCard(const PanelContent& content, const CCSize& visible) {
    const float u = unit_;
    box(root_, kBackdrop, CCRect(0, 0, visible.width, visible.height));
    // The second limit keeps the card from stretching on wide screens: 480x320 gives min(393.6,
    // 464) = 393.6, while 568x320 gives min(465.8, 464) = 464.
    const float width = std::min(visible.width * 0.82f, visible.height * 1.45f);
    const float height = visible.height * 0.88f;
    const CCRect card((visible.width - width) / 2, (visible.height - height) / 2, width, height);
    box(root_, kCardColor, card);

    // Navigation bar: Cancel-like button at the left, title, main action at the right.
    const float barHeight = 34 * u;
    const float barBottom = card.getMaxY() - barHeight;
    box(root_, kBarColor, CCRect(card.getMinX(), barBottom, width, barHeight));
    // The line lies just under the bar and is at least one design point thick, however small the
    // unit.
    box(root_, kHairline,
        CCRect(card.getMinX(), barBottom - std::max(0.5f * u, 1.f), width, std::max(0.5f * u, 1.f)));
    if (CCLabelTTF* title = label(shortened(content.title, 28), kBoldFont, 15 * u, kTextColor)) {
        title->setPosition(ccp(card.getMidX(), barBottom + barHeight / 2));
        root_->addChild(title);
    }
    const float side = width * 0.24f;
    if (!content.left.text.empty()) {
        addButton(content.left, CCRect(card.getMinX() + 12 * u, barBottom, side, barHeight), false, false,
                  14);
    }
    if (!content.right.text.empty()) {
        // Placed by hand because addButton() aligns unboxed text to the left of its frame, while
        // this text has to end 12 units before the card's right edge.
        if (CCLabelTTF* text = label(shortened(content.right.text, 14), kBoldFont, 14 * u, kTintColor)) {
            const float textWidth = text->getContentSize().width;
            text->setPosition(ccp(card.getMaxX() - 12 * u - textWidth / 2, barBottom + barHeight / 2));
            root_->addChild(text);
        }
        hits_.push_back({content.right.id, CCRect(card.getMaxX() - side, barBottom, side, barHeight)});
    }

    // From here top moves down past the subtitle and bottom moves up past the button rows; the
    // picture and the lines get the space left between them.
    float top = barBottom - 8 * u;
    if (!content.subtitle.empty()) {
        if (CCLabelTTF* subtitle = label(content.subtitle, kFont, 11 * u, kGreyText)) {
            subtitle->setPosition(ccp(card.getMidX(), top - subtitle->getContentSize().height / 2));
            top -= subtitle->getContentSize().height + 6 * u;
            root_->addChild(subtitle);
        }
    }

    // Button rows along the bottom.
    const float rowHeight = 30 * u;
    const float gap = 6 * u;
    float bottom = card.getMinY() + 10 * u;
    // Rows are listed top first but stacked from the bottom, hence the reverse walk. The row
    // listed last is the one drawn bold.
    for (auto row = content.rows.rbegin(); row != content.rows.rend(); ++row) {
        // An empty row takes no height, and skipping it keeps the division by the row's size below
        // valid.
        if (row->empty()) continue;
        const float inner = width - 24 * u;
        // The gaps come off first, then the rest is shared evenly: on a 480x320 screen three
        // buttons get (369.6 - 12) / 3 = 119.2 each.
        const float each = (inner - gap * (row->size() - 1)) / row->size();
        for (std::size_t i = 0; i < row->size(); ++i) {
            // A row of many buttons in a smaller face, so each text keeps clear of its edges.
            addButton((*row)[i], CCRect(card.getMinX() + 12 * u + i * (each + gap), bottom, each, rowHeight),
                      row == content.rows.rbegin(), true, row->size() > 3 ? 12 : 14);
        }
        bottom += rowHeight + gap;
    }

    // The picture at the right of the text, the text wrapped at its left.
    const float left = card.getMinX() + 16 * u;
    float textWidth = width - 32 * u;
    if (content.picture) {
        const float pictureWidth = width * 0.3f;
        const CCRect frame(card.getMaxX() - 16 * u - pictureWidth, bottom + 4 * u, pictureWidth,
                           top - bottom - 8 * u);
        // A frame without height, when the rows leave no room, draws no picture, yet the text is
        // still narrowed below.
        addPicture(root_, content.picture, frame, false);
        textWidth -= pictureWidth + 12 * u;
    }
    for (const std::string& line : content.lines) {
        // A height of 0 leaves the label as tall as its wrapped text, which is measured next.
        CCLabelTTF* text =
            CCLabelTTF::create(line.c_str(), kFont, 12 * u, CCSize(textWidth, 0), kCCTextAlignmentLeft);
        if (!text) continue;
        const float lineHeight = text->getContentSize().height;
        // What does not fit above the buttons is left out, as a phone's screen would scroll it.
        if (top - lineHeight < bottom) break;
        text->setColor(kTextColor);
        // Anchored at its top-left corner, so that top is the line's upper edge.
        text->setAnchorPoint(ccp(0, 1));
        text->setPosition(ccp(left, top));
        root_->addChild(text);
        top -= lineHeight + 5 * u;
    }
}

// Records no hit frames, so buttonAt() gives -1 everywhere and a tap on the overlay presses
// nothing.
void ScreenPanel::layoutHud(const PanelContent& content, const CCSize& visible) {
    const float u = unit_;
    const CCSize size(110 * u, 100 * u);
    const CCRect frame((visible.width - size.width) / 2, (visible.height - size.height) / 2, size.width,
                       size.height);
    box(root_, kHudColor, frame);
    CCLabelTTF* text = label(content.title, kBoldFont, 13 * u, kHudText);
    if (content.picture) {
        // The mark fills its part of the box at any screen size.
        addPicture(root_, content.picture,
                   CCRect(frame.getMinX(), frame.getMinY() + 34 * u, size.width, size.height - 42 * u), true);
        if (text) text->setPosition(ccp(frame.getMidX(), frame.getMinY() + 20 * u));
    } else if (text) {
        text->setPosition(ccp(frame.getMidX(), frame.getMidY()));
    }
    if (text) root_->addChild(text);
}

}  // namespace razorbill
