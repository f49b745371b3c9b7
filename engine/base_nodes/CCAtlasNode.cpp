/*
 * Draws a run of textured quads from one atlas in a single colour, and works out how many equal
 * cells fit in its texture. initWithTexture makes the atlas first, because the blend mode, the
 * colour mode and the cell counts are all read from its texture. The colour mode decides whether
 * setColor scales the colour by the opacity, so the colour as asked for is kept beside the shown
 * one. draw sends the shown colour and opacity as a uniform, then has the atlas draw its first
 * m_uQuadsToDraw quads.
 */
#include "engine/base_nodes/CCAtlasNode.h"

#include "engine/CCDirector.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

namespace engine {

CCAtlasNode::CCAtlasNode() = default;

CCAtlasNode::~CCAtlasNode() { CC_SAFE_RELEASE(m_pTextureAtlas); }

CCAtlasNode* CCAtlasNode::create(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender) {
    CCAtlasNode* node = new CCAtlasNode();
    if (!node->initWithTexture(texture, tileWidth, tileHeight, itemsToRender)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender) {
    // A cell without size, or a texture without room for one cell, would divide by zero
    // when the cells are counted and leave no cell to show.
    if (texture == nullptr || tileWidth == 0 || tileHeight == 0) return false;
    if (!CCNodeRGBA::init()) return false;

    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    m_tBlendFunc.src = CC_BLEND_SRC;
    m_tBlendFunc.dst = CC_BLEND_DST;

    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;

    updateBlendFunc();
    updateOpacityModifyRGB();

    // Needs the atlas in place. A count of zero means the texture is smaller than one cell; the
    // atlas is then let go and its pointer nulled, so the destructor does not release it again.
    calculateMaxItems();
    if (m_uItemsPerRow == 0 || m_uItemsPerColumn == 0) {
        CC_SAFE_RELEASE_NULL(m_pTextureAtlas);
        return false;
    }
    m_uQuadsToDraw = itemsToRender;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
    m_nUniformColor = m_pShaderProgram ? glGetUniformLocation(m_pShaderProgram->getProgram(), "u_color") : -1;
    return true;
}

void CCAtlasNode::calculateMaxItems() {
    CCTexture2D* texture = m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
    if (texture == nullptr || m_uItemWidth == 0 || m_uItemHeight == 0) {
        m_uItemsPerRow = 0;
        m_uItemsPerColumn = 0;
        return;
    }
    CCSize size = m_bIgnoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops a partial cell: a texture 128 wide and 64 high with cells of 20 by 16 gives 6
    // per row and 4 per column.
    m_uItemsPerColumn = static_cast<unsigned int>(size.height / static_cast<float>(m_uItemHeight));
    m_uItemsPerRow = static_cast<unsigned int>(size.width / static_cast<float>(m_uItemWidth));
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* textureAtlas) {
    // Retained before the old one is released, so setting the atlas already held does not destroy
    // it.
    CC_SAFE_RETAIN(textureAtlas);
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = textureAtlas;
}

CCTexture2D* CCAtlasNode::getTexture() { return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr; }

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    if (m_pTextureAtlas == nullptr) return;
    m_pTextureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void CCAtlasNode::updateBlendFunc() {
    // Both ways: a premultiplied texture set after a straight one needs (ONE, ...) again.
    CCTexture2D* texture = getTexture();
    if (texture != nullptr && texture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = CC_BLEND_SRC;
        m_tBlendFunc.dst = CC_BLEND_DST;
    } else {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* texture = getTexture();
    m_bIsOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

void CCAtlasNode::draw() {
    if (m_pShaderProgram == nullptr || m_pTextureAtlas == nullptr) return;
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    // The shader gets fractions: 255 becomes 1 and 51 becomes 0.2.
    const GLfloat colors[4] = {_displayedColor.r / 255.f, _displayedColor.g / 255.f,
                               _displayedColor.b / 255.f, _displayedOpacity / 255.f};
    m_pShaderProgram->setUniformLocationWith4fv(m_nUniformColor, colors, 1);

    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

const ccColor3B& CCAtlasNode::getColor() {
    if (m_bIsOpacityModifyRGB) return m_tColorUnmodified;
    return CCNodeRGBA::getColor();
}

// Keeps the colour as given for getColor and for later opacity changes, and passes on a scaled one
// when m_bIsOpacityModifyRGB is set: 200 at opacity 128 is 200 * 128 / 255, cut to 100. Scaling
// from the kept colour stops rounding losses from adding up over a fade.
void CCAtlasNode::setColor(const ccColor3B& color) {
    ccColor3B shown = color;
    m_tColorUnmodified = color;
    if (m_bIsOpacityModifyRGB) {
        shown.r = static_cast<GLubyte>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<GLubyte>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<GLubyte>(shown.b * _displayedOpacity / 255);
    }
    CCNodeRGBA::setColor(shown);
}

void CCAtlasNode::setOpacity(GLubyte opacity) {
    // Goes first, as setColor reads _displayedOpacity for its scaling.
    CCNodeRGBA::setOpacity(opacity);
    // Premultiplied colours carry the opacity.
    if (m_bIsOpacityModifyRGB) setColor(m_tColorUnmodified);
}

void CCAtlasNode::setOpacityModifyRGB(bool opacityModifyRGB) {
    // Read before the flag changes, since getColor picks its source by the flag; setColor then
    // applies the same colour under the new rule.
    const ccColor3B oldColor = getColor();
    m_bIsOpacityModifyRGB = opacityModifyRGB;
    setColor(oldColor);
}

}  // namespace engine
