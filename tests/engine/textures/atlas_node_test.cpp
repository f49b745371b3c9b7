/*
 * Tests the atlas node through a small subclass that shows one cell of its texture. The fixture
 * makes the same picture twice, as a premultiplied texture from a PNG and as a straight one from
 * raw bytes, and drawing either must give the same colours. To draw, a test clears to blue, picks
 * a cell, updates the quad, draws and reads one pixel. Nodes and textures come from new and are
 * released by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base_nodes/CCAtlasNode.h"
#include "engine/platform/CCImage.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "texture_test_util.h"

using namespace engine;
using lftest::nearColor;
using lftest::pixelAt;
using lftest::RGBA;
using texture_test::dataPath;

namespace {

// Colour channels only: the framebuffer's alpha differs between the two blend functions.
bool nearRGB(const RGBA& a, const RGBA& b, int tolerance) {
    return nearColor(RGBA{a.r, a.g, a.b, 0}, RGBA{b.r, b.g, b.b, 0}, tolerance);
}

// Shows one cell of its texture over (x0, y0)-(x1, y1).
class OneCellNode : public CCAtlasNode {
public:
    // Cells are numbered along each row from the top left of the texture.
    unsigned int cell = 0;
    float x0 = 0, y0 = 0, x1 = 10, y1 = 10;

    // Writes the quad into the atlas, where it stays until the next call, so this must run again
    // after the cell, the corners or the texture change.
    void updateAtlasValues() override {
        CCTexture2D* texture = getTexture();
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        // The remainder is the column and the whole-number quotient below is the row. Cell 4 of a
        // 4 x 2 texture with 1 x 1 cells is column 0, row 1, giving left 0, right 0.25, top 0.5
        // and bottom 1.
        const float left = (cell % m_uItemsPerRow) * m_uItemWidth / w;
        const float right = left + m_uItemWidth / w;
        const float top = (cell / m_uItemsPerRow) * m_uItemHeight / h;
        const float bottom = top + m_uItemHeight / h;
        // White vertices leave the texture's colour as it is, so a tint can come only from the
        // node's own colour.
        const ccColor4B white = {255, 255, 255, 255};
        ccV3F_C4B_T2F_Quad quad;
        // v grows downwards while y grows upwards, so the upper corners pair y1 with the smaller
        // v.
        quad.tl = {{x0, y1, 0}, white, {left, top}};
        quad.bl = {{x0, y0, 0}, white, {left, bottom}};
        quad.tr = {{x1, y1, 0}, white, {right, top}};
        quad.br = {{x1, y0, 0}, white, {right, bottom}};
        m_pTextureAtlas->updateQuad(&quad, 0);
    }
};

class AtlasNodeTest : public texture_test::TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        // quad.png: the bottom row's first pixel is red at alpha 128. Decoded PNGs are
        // premultiplied; the same bytes as raw data are straight.
        CCImage* png = new CCImage();
        ASSERT_TRUE(png->initWithImageFile(dataPath("quad.png").c_str()));
        premultiplied = new CCTexture2D();
        ASSERT_TRUE(premultiplied->initWithImage(png));
        // A cell here is one texel stretched over 10 x 10 units; smoothing would blend in its
        // neighbours.
        premultiplied->setAliasTexParameters();
        png->release();

        const unsigned char straightBytes[] = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0,  255,
                                               255, 255, 255, 255, 255, 255, 0,   0,   128, 0,  255,
                                               0,   64,  0,   0,   255, 0,   255, 255, 255, 128};
        CCImage* raw = new CCImage();
        // The call takes a pointer to non-const bytes, hence the cast. The 32 bytes are 4 x 2
        // pixels of 4 channels.
        ASSERT_TRUE(raw->initWithImageData(const_cast<unsigned char*>(straightBytes), sizeof(straightBytes),
                                           CCImage::kFmtRawData, 4, 2, 8));
        straight = new CCTexture2D();
        ASSERT_TRUE(straight->initWithImage(raw));
        straight->setAliasTexParameters();
        raw->release();
        // The blend tests mean something only if the two textures really differ in this flag.
        ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
        ASSERT_FALSE(straight->hasPremultipliedAlpha());
    }
    // gtest runs this even after a failed SetUp, so either pointer may still be null, which the
    // macro allows. The textures go before the base class tears down its part.
    void TearDown() override {
        CC_SAFE_RELEASE(premultiplied);
        CC_SAFE_RELEASE(straight);
        TextureGLTest::TearDown();
    }

    // Draws the half-transparent red cell over opaque blue.
    RGBA drawOverBlue(OneCellNode* node) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        // The first pixel of the second row, bytes 16 to 19 of the raw data: red at alpha 128.
        node->cell = 4;
        node->updateAtlasValues();
        node->draw();
        // The middle of the default square from (0, 0) to (10, 10).
        return pixelAt(5, 5);
    }

    // The caller owns the returned node and must release it. A failed init releases the half-built
    // node here and gives null.
    static OneCellNode* makeNode(CCTexture2D* texture, unsigned int w, unsigned int h, unsigned int quads) {
        OneCellNode* node = new OneCellNode();
        if (!node->initWithTexture(texture, w, h, quads)) {
            node->release();
            return nullptr;
        }
        return node;
    }

    CCTexture2D* premultiplied = nullptr;
    CCTexture2D* straight = nullptr;
};

}  // namespace

// Half-transparent red over blue gives about half of each, whether the texture is
// premultiplied (drawn with ONE) or straight (drawn with SRC_ALPHA); the blend follows the
// texture both ways when it is replaced.
TEST_F(AtlasNodeTest, BlendFollowsThePremultipliedFlag) {
    // Red is 255 * 128 / 255 = 128 and the blue keeps 127. Alpha is not compared: with the source
    // alpha at 128 it ends near 64 + 127 = 191 with SRC_ALPHA and at 255 with ONE.
    const RGBA expected{128, 0, 127, 255};

    OneCellNode* node = makeNode(straight, 1, 1, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_PRED3(nearRGB, drawOverBlue(node), expected, 2);

    node->setTexture(premultiplied);
    EXPECT_EQ(node->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(node->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_TRUE(node->isOpacityModifyRGB());
    EXPECT_PRED3(nearRGB, drawOverBlue(node), expected, 2);

    node->setTexture(straight);
    EXPECT_EQ(node->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_PRED3(nearRGB, drawOverBlue(node), expected, 2);
    node->release();

    OneCellNode* fromPremultiplied = makeNode(premultiplied, 1, 1, 1);
    ASSERT_NE(fromPremultiplied, nullptr);
    EXPECT_EQ(fromPremultiplied->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_PRED3(nearRGB, drawOverBlue(fromPremultiplied), expected, 2);

    // The node's colour and opacity tint through "u_color".
    fromPremultiplied->setColor(ccc3(0, 0, 0));
    // Black removes the red but not the texel's alpha, so the blue is still cut to 127.
    EXPECT_PRED3(nearRGB, drawOverBlue(fromPremultiplied), (RGBA{0, 0, 127, 255}), 2);
    fromPremultiplied->release();
}

// Cells are counted from the texture's content size; cells that cannot fit fail the init.
TEST_F(AtlasNodeTest, CellsAndInitFailures) {
    const std::vector<unsigned char> zeros(120 * 32 * 4, 0);
    CCTexture2D* strip = new CCTexture2D();
    ASSERT_TRUE(
        strip->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 120, 32, CCSize(120, 32)));

    OneCellNode* node = makeNode(strip, 12, 32, 3);
    ASSERT_NE(node, nullptr);
    // 120 / 12 = 10 cells in a row, and 32 / 32 = 1 row.
    EXPECT_EQ(node->getItemsPerRow(), 10u);
    EXPECT_EQ(node->getItemsPerColumn(), 1u);
    EXPECT_EQ(node->getQuadsToDraw(), 3u);
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 3u);
    node->release();

    struct Case {
        const char* what;
        CCTexture2D* texture;
        unsigned int w, h, quads;
    };
    // Each case breaks one condition, several by the smallest step: 121 against a width of 120, 33
    // against a height of 32, one quad over the limit. A cell too large would make zero cells per
    // row or column, and a subclass that divides by the row count would divide by zero.
    const Case failures[] = {
        {"item width 0", strip, 0, 32, 1},
        {"item height 0", strip, 12, 0, 1},
        {"texture narrower than a cell", strip, 121, 32, 1},
        {"texture lower than a cell", strip, 12, 33, 1},
        {"no texture", nullptr, 12, 32, 1},
        {"capacity beyond the atlas's limit", strip, 12, 32, CCTextureAtlas::kMaxCapacityUintIndices + 1},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(makeNode(c.texture, c.w, c.h, c.quads), nullptr) << c.what;
    }
    // Only the test's own reference is left, so neither the released node nor the failed ones kept
    // hold of the texture.
    EXPECT_EQ(strip->retainCount(), 1u);
    strip->release();
}

// With premultiplied colours the node stores its colour times the opacity and reports the
// colour as set.
TEST_F(AtlasNodeTest, OpacityModifiesStoredColour) {
    OneCellNode* node = makeNode(premultiplied, 1, 1, 1);
    ASSERT_NE(node, nullptr);
    node->setOpacity(128);
    node->setColor(ccc3(255, 0, 0));
    // The qualified call reads the stored value, 255 * 128 / 255 = 128, while the node's own
    // getColor() reports the 255 that was set.
    EXPECT_TRUE(ccc3BEqual(node->CCNodeRGBA::getColor(), ccc3(128, 0, 0)));
    EXPECT_TRUE(ccc3BEqual(node->getColor(), ccc3(255, 0, 0)));

    // Full opacity brings back 255, which works because the colour as set is kept apart; scaling
    // the stored 128 could not recover it.
    node->setOpacity(255);
    EXPECT_TRUE(ccc3BEqual(node->CCNodeRGBA::getColor(), ccc3(255, 0, 0)));

    node->setOpacity(64);
    // Switching the mode off must also rewrite the stored colour, which opacity 64 had reduced,
    // back to the full one.
    node->setOpacityModifyRGB(false);
    EXPECT_TRUE(ccc3BEqual(node->getColor(), ccc3(255, 0, 0)));
    EXPECT_TRUE(ccc3BEqual(node->CCNodeRGBA::getColor(), ccc3(255, 0, 0)));
    node->release();
}
