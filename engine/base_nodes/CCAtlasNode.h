#pragma once

#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCTextureAtlas;
class CCTexture2D;

// Base of nodes that build their own quads from a grid of equal cells cut from one texture
// (the character-atlas label). Subclasses fill the atlas in updateAtlasValues.
class CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol {
public:
    CCAtlasNode();
    ~CCAtlasNode() override;

    static CCAtlasNode* create(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                               unsigned int itemsToRender);
    // False when a cell has no width or height, when the texture is narrower or lower than
    // one cell, or when the atlas cannot be made.
    bool initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                         unsigned int itemsToRender);

    virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    virtual void setTextureAtlas(CCTextureAtlas* textureAtlas);
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quadsToDraw) { m_uQuadsToDraw = quadsToDraw; }
    // Builds the quads; nothing here.
    virtual void updateAtlasValues() {}
    CCTexture2D* getTexture() override;
    // The atlas takes the texture; blending and colour mode follow its premultiplied flag.
    void setTexture(CCTexture2D* texture) override;

    void draw() override;

    void setOpacity(GLubyte opacity) override;
    const ccColor3B& getColor() override;
    void setColor(const ccColor3B& color) override;
    void setOpacityModifyRGB(bool opacityModifyRGB) override;
    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }

    void setIgnoreContentScaleFactor(bool ignoreContentScaleFactor) {
        m_bIgnoreContentScaleFactor = ignoreContentScaleFactor;
    }

    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned int getItemWidth() const { return m_uItemWidth; }
    unsigned int getItemHeight() const { return m_uItemHeight; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    unsigned int m_uItemsPerRow = 0;
    unsigned int m_uItemsPerColumn = 0;
    unsigned int m_uItemWidth = 0;
    unsigned int m_uItemHeight = 0;
    ccColor3B m_tColorUnmodified = {0, 0, 0};
    CCTextureAtlas* m_pTextureAtlas = nullptr;
    bool m_bIsOpacityModifyRGB = false;
    ccBlendFunc m_tBlendFunc = {0, 0};
    unsigned int m_uQuadsToDraw = 0;
    GLint m_nUniformColor = 0;
    bool m_bIgnoreContentScaleFactor = false;
};

}  // namespace engine
