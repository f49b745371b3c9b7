/*
 * Checks the atlas label and the TTF label through the values they report and through pixels read
 * back from GL. The atlas texture built here gives each cell its own red value, so a single pixel
 * tells which cell was drawn. The TTF tests use the render count to tell setters that draw the
 * text again from those that do not. Tests that look at pixels clear the target first, then visit
 * the label, then read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sprite_nodes/sprite_test_util.h"
#include "engine/CCDirector.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

using namespace engine;
using lftest::pixelAt;
using lftest::RGBA;

namespace {

class LabelTest : public sprite_test::SpriteGLTest {
protected:
    // Ten cells of 12 x 32 side by side; cell k is opaque with red 20 k.
    CCTexture2D* cellTexture() {
        // RGBA bytes, row by row. The integer division picks the cell: x = 35 gives 35 / 12 = 2,
        // so red is 40. The last cell reaches 180, which still fits a byte.
        std::vector<unsigned char> bytes;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 120; ++x)
                bytes.insert(bytes.end(), {static_cast<unsigned char>(20 * (x / 12)), 0, 0, 255});
        }
        CCImage* image = new CCImage();
        EXPECT_TRUE(image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()),
                                             CCImage::kFmtRawData, 120, 32, 8));
        CCTexture2D* texture = new CCTexture2D();
        EXPECT_TRUE(texture->initWithImage(image));
        image->release();
        // Without smoothing, neighbouring cells do not blend at their borders, so the tests can
        // compare colours exactly.
        texture->setAliasTexParameters();
        // The caller gets a texture it does not own and must not release.
        texture->autorelease();
        return texture;
    }
};

}  // namespace

// The map start character is the first cell; '0' (48) from '.' (46) is column 2.
TEST_F(LabelTest, AtlasLabelMapsCharactersToCells) {
    // '/' is 47 and '7' is 55, so the three characters take columns 1 and 9 besides column 2.
    CCLabelAtlas* label = CCLabelAtlas::create("0/7", cellTexture(), 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "0/7");
    EXPECT_EQ(label->getItemsPerRow(), 10u);
    // Three characters of 12 points each.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 36);
    const ccV3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // Column 2 spans texels 24 to 36 of the 120 in a row.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 24 / 120.f);
    EXPECT_FLOAT_EQ(quads[0].tr.texCoords.u, 36 / 120.f);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.u, 12 / 120.f);
    EXPECT_FLOAT_EQ(quads[2].br.vertices.x, 36);
    EXPECT_FLOAT_EQ(quads[2].tl.vertices.y, 32);

    // A transparent background lets the alpha at x = 40 prove that nothing is drawn past the
    // text's right edge at 36.
    clearTo(0, 0, 0, 0);
    label->visit();
    // The samples sit in the middle of each 12 wide cell; columns 2, 1 and 9 give red 40, 20 and
    // 180.
    EXPECT_EQ(pixelAt(6, 16), (RGBA{40, 0, 0, 255}));
    EXPECT_EQ(pixelAt(18, 16), (RGBA{20, 0, 0, 255}));
    EXPECT_EQ(pixelAt(30, 16), (RGBA{180, 0, 0, 255}));
    EXPECT_EQ(pixelAt(40, 16).a, 0);

    // A longer text grows the atlas; the content width follows.
    label->setString("012345");
    // Only a lower bound, since the atlas may grow by more than the text needs; the quad counts
    // are exact.
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 6u);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 6u);
    EXPECT_EQ(label->getQuadsToDraw(), 6u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 72);
    label->setString("");
    EXPECT_EQ(label->getQuadsToDraw(), 0u);

    // A cell larger than the texture fails.
    EXPECT_EQ(CCLabelAtlas::create("1", cellTexture(), 200, 32, '.'), nullptr);
    CCLabelBMFont::purgeCachedData();
}

TEST_F(LabelTest, TTFLabelDefaultsAndRendering) {
    // With no text there is nothing to render, so the count stays 0 and the texture rect is empty.
    CCLabelTTF* plain = CCLabelTTF::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 12);
    EXPECT_EQ(plain->getHorizontalAlignment(), kCCTextAlignmentLeft);
    EXPECT_EQ(plain->getVerticalAlignment(), kCCVerticalTextAlignmentTop);
    EXPECT_STREQ(plain->getString(), "");
    EXPECT_EQ(plain->getRenderCount(), 0u);
    EXPECT_FLOAT_EQ(plain->getTextureRect().size.width, 0);

    CCLabelTTF* label = CCLabelTTF::create("Hi", "Helvetica", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getRenderCount(), 1u);
    EXPECT_GT(label->getContentSize().width, 0);
    // Setting the same text again must not cost another render.
    label->setString("Hi");
    EXPECT_EQ(label->getRenderCount(), 1u);
    label->setString("Hello");
    EXPECT_EQ(label->getRenderCount(), 2u);
    // Text comes out premultiplied: blended with ONE.
    EXPECT_EQ(label->getBlendFunc().src, static_cast<GLenum>(GL_ONE));

    // The white text shows on black.
    clearTo(0, 0, 0, 1);
    // Anchoring at the lower left corner makes the text fill the rectangle that starts at (10,
    // 10), the one read back below.
    label->setAnchorPoint(CCPoint(0, 0));
    label->setPosition(CCPoint(10, 10));
    label->visit();
    const std::vector<uint8_t> pixels =
        lftest::readPixels(10, 10, static_cast<int>(label->getContentSize().width),
                           static_cast<int>(label->getContentSize().height));
    int bright = 0;
    // Four bytes per pixel; each comparison adds 0 or 1. The threshold stays low so that the exact
    // glyph shapes do not matter.
    for (size_t i = 0; i < pixels.size(); i += 4) bright += pixels[i] > 200 && pixels[i + 1] > 200;
    EXPECT_GT(bright, 20);

    // The first call renders again, and repeating it with equal values does not. The stroke call
    // passes false last, and the count stays at 3 although the stroke is new.
    label->enableShadow(CCSize(2, -2), 0.5f, 1.f, true);
    EXPECT_EQ(label->getRenderCount(), 3u);
    label->enableShadow(CCSize(2, -2), 0.5f, 1.f, true);
    EXPECT_EQ(label->getRenderCount(), 3u);
    label->enableStroke(ccc3(255, 0, 0), 1.f, false);
    EXPECT_EQ(label->getRenderCount(), 3u);
}

// With content scale 2 the text renders at twice the size into twice the pixels; the rect
// stays in points.
TEST_F(LabelTest, TTFLabelRendersAtTheContentScale) {
    // Set before the label is created, because creation already renders the text.
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    CCLabelTTF* label = CCLabelTTF::create("Box", "Helvetica", 15, CCSize(100, 40), kCCTextAlignmentCenter);
    ASSERT_NE(label, nullptr);
    // The prepared definition is in pixels: font size 15 becomes 30 and the 100 x 40 box becomes
    // 200 x 80.
    const ccFontDefinition definition = label->_prepareTextDefinition(true);
    EXPECT_EQ(definition.m_fontSize, 30);
    EXPECT_FLOAT_EQ(definition.m_dimensions.width, 200);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 200u);
    EXPECT_EQ(label->getTexture()->getPixelsHigh(), 80u);
    EXPECT_FLOAT_EQ(label->getTextureRect().size.width, 100);
    EXPECT_FLOAT_EQ(label->getTextureRect().size.height, 40);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 100);

    ccFontDefinition fromDefinition;
    fromDefinition.m_fontName = "Helvetica";
    fromDefinition.m_fontSize = 10;
    fromDefinition.m_stroke.m_strokeEnabled = true;
    fromDefinition.m_stroke.m_strokeSize = 2;
    CCLabelTTF* defined = CCLabelTTF::createWithFontDefinition("x", fromDefinition);
    ASSERT_NE(defined, nullptr);
    // Text and definition are applied together, with one render rather than one for each.
    EXPECT_EQ(defined->getRenderCount(), 1u);
    // The stroke width scales as well: 2 points become 4 pixels.
    EXPECT_FLOAT_EQ(defined->_prepareTextDefinition(true).m_stroke.m_strokeSize, 4);
}
