/*
 * Turns a text into textured quads, one per byte, cut from a grid of equal cells. The init methods
 * end in setString, which makes room in the atlas, stores the text, has updateAtlasValues write
 * the quads, and then sets the content size and the number of quads to draw. The atlas must exist
 * before setString runs, so the base class is initialised first.
 */
#include "engine/label_nodes/CCLabelAtlas.h"

#include <cstring>

#include "engine/CCDirector.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

CCLabelAtlas* CCLabelAtlas::create(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
    CCLabelAtlas* label = new CCLabelAtlas();
    if (!label->initWithString(text, texture, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

CCLabelAtlas* CCLabelAtlas::create(const char* text, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
    CCLabelAtlas* label = new CCLabelAtlas();
    if (!label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool CCLabelAtlas::initWithString(const char* text, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    if (!charMapFile) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(charMapFile);
    return texture && initWithString(text, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    if (!text) text = "";
    const unsigned int length = static_cast<unsigned int>(std::strlen(text));
    // The text length becomes the starting capacity, so the first setString normally has no need
    // to resize.
    if (!CCAtlasNode::initWithTexture(texture, itemWidth, itemHeight, length)) return false;
    // Must be set before setString, which already maps characters to cells with it.
    m_uMapStartChar = startCharMap;
    setString(text);
    return true;
}

void CCLabelAtlas::setString(const char* label) {
    if (!label) label = "";
    const unsigned int n = static_cast<unsigned int>(std::strlen(label));
    // Room is made before anything is written, because updateAtlasValues fills n quads. The
    // capacity is not reduced for a shorter text.
    if (n > m_pTextureAtlas->getCapacity()) {
        // Longer than the atlas can ever hold: the label keeps its text.
        if (!m_pTextureAtlas->resizeCapacity(n)) return;
    }
    m_sString.assign(label, n);
    updateAtlasValues();

    setContentSize(CCSize(static_cast<float>(n * m_uItemWidth), static_cast<float>(m_uItemHeight)));
    m_uQuadsToDraw = n;
}

void CCLabelAtlas::updateAtlasValues() {
    const unsigned int n = static_cast<unsigned int>(m_sString.size());
    CCTexture2D* texture = m_pTextureAtlas->getTexture();
    // Without a texture there is nothing to map to, and zero items per row would divide by zero
    // below.
    if (!texture || m_uItemsPerRow == 0) return;

    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    float itemWidthInPixels = static_cast<float>(m_uItemWidth);
    float itemHeightInPixels = static_cast<float>(m_uItemHeight);
    // The texture size is in pixels, so the cell size is scaled to pixels as well unless the node
    // ignores the content scale. Quad positions further down use the unscaled size.
    if (!m_bIgnoreContentScaleFactor) {
        const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
        itemWidthInPixels *= scale;
        itemHeightInPixels *= scale;
    }

    ccV3F_C4B_T2F_Quad* quads = m_pTextureAtlas->getQuads();
    const ccColor4B color = {_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    for (unsigned int i = 0; i < n; ++i) {
        // Cell index, kept to one byte. With start character 48, '7' (55) gives 7; at 4 items per
        // row that is column 3, row 1. A character below the start wraps round: 46 gives 254.
        const unsigned char a =
            static_cast<unsigned char>(static_cast<unsigned char>(m_sString[i]) - m_uMapStartChar);
        const unsigned int column = a % m_uItemsPerRow;
        const unsigned int row = a / m_uItemsPerRow;

        // Cell edges as fractions of the texture. For 16 pixel cells in a 64 by 64 texture, column
        // 3 and row 1 give left 0.75, right 1, top 0.25 and bottom 0.5.
        const float left = column * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        const float x0 = static_cast<float>(i * m_uItemWidth);
        const float x1 = static_cast<float>((i + 1) * m_uItemWidth);
        const float y1 = static_cast<float>(m_uItemHeight);

        ccV3F_C4B_T2F_Quad& quad = quads[i];
        // The upper corners take the smaller vertical texture coordinate, as rows are counted from
        // the top of the texture while y grows upwards.
        quad.tl = {{x0, y1, 0}, color, {left, top}};
        quad.bl = {{x0, 0, 0}, color, {left, bottom}};
        quad.tr = {{x1, y1, 0}, color, {right, top}};
        quad.br = {{x1, 0, 0}, color, {right, bottom}};
    }
    // The total is raised but not lowered here. Going from 5 characters to 3 leaves 5 quads in the
    // atlas, and setString puts 3 in m_uQuadsToDraw.
    if (n > 0 && m_pTextureAtlas->getTotalQuads() < n) {
        m_pTextureAtlas->increaseTotalQuadsWith(n - m_pTextureAtlas->getTotalQuads());
    }
}

}  // namespace engine
