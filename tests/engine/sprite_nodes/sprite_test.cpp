/*
 * Checks sprites in two ways: by reading the quad a sprite computes, with its corners, texture
 * coordinates and colours, and by drawing it and reading pixels back. Before each test the fixture
 * loads the frames of a plist into the shared frame cache and the sheet into the shared texture
 * cache, so tests can ask for frames by name. The drawing tests clear the target, visit a node and
 * then read pixels, in that order. The same sprites go through a plain node and a batch node and
 * must give the same pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "sprite_test_util.h"

using namespace engine;
using lftest::nearColor;
using lftest::pixelAt;
using lftest::RGBA;
using sprite_test::dataPath;

namespace {

const RGBA kBlue{0, 0, 255, 255};
const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};
const RGBA kYellow{255, 255, 0, 255};
const RGBA kMagenta{255, 0, 255, 255};
const RGBA kOrange{255, 128, 0, 255};

// Both alphas are replaced by 0, so only a colour channel can exceed the tolerance; tests that
// care about coverage read the alpha on its own.
bool nearRGB(const RGBA& a, const RGBA& b, int tolerance) {
    return nearColor(RGBA{a.r, a.g, a.b, 0}, RGBA{b.r, b.g, b.b, 0}, tolerance);
}

class SpriteTest : public sprite_test::SpriteGLTest {
protected:
    // The base set-up comes first because loading the sheet makes a texture. If the assertion
    // fails here, gtest skips the test body, so the tests use sheet without checking it.
    void SetUp() override {
        SpriteGLTest::SetUp();
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
            dataPath("format3.plist").c_str());
        sheet = CCTextureCache::sharedTextureCache()->addImage(dataPath("sheet.png").c_str());
        ASSERT_NE(sheet, nullptr);
        // Nearest-texel sampling keeps colours pure up to a frame's edge; with smoothing, samples
        // one pixel inside an edge could mix in the neighbouring texels.
        sheet->setAliasTexParameters();
    }

    // A texture of raw straight-alpha pixels: the same half-transparent red as "half.png".
    CCTexture2D* straightHalfRed() {
        // 64 pixels of 4 bytes make the 256 bytes that an 8 x 8 image with 8 bits per channel
        // needs.
        std::vector<unsigned char> bytes;
        for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), {255, 0, 0, 128});
        CCImage* image = new CCImage();
        EXPECT_TRUE(image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()),
                                             CCImage::kFmtRawData, 8, 8, 8));
        CCTexture2D* texture = new CCTexture2D();
        EXPECT_TRUE(texture->initWithImage(image));
        image->release();
        // The pool now holds the reference from new, so callers must not release the texture, and
        // must have something else retain it if it is to outlive the pool.
        texture->autorelease();
        return texture;
    }

    // Borrowed from the texture cache, so no test releases it.
    CCTexture2D* sheet = nullptr;
};

void expectCorner(const ccV3F_C4B_T2F& v, float x, float y) {
    EXPECT_FLOAT_EQ(v.vertices.x, x);
    EXPECT_FLOAT_EQ(v.vertices.y, y);
}

void expectColor(const ccColor4B& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

}  // namespace

// A trimmed frame sits inside its untrimmed content at its offset.
TEST_F(SpriteTest, TrimmedFramePlacement) {
    // The 60 x 40 rect is centred in the 100 x 100 content and then shifted by (10, -5): x = (100
    // - 60) / 2 + 10 = 30 and y = (100 - 40) / 2 - 5 = 25. The far corner is then (30 + 60, 25 +
    // 40) = (90, 65).
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(sheet, CCRect(0, 0, 60, 40), false,
                                                            CCPoint(10, -5), CCSize(100, 100));
    CCSprite* sprite = CCSprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(sprite->getContentSize().height, 100);
    EXPECT_FLOAT_EQ(sprite->getOffsetPosition().x, 30);
    EXPECT_FLOAT_EQ(sprite->getOffsetPosition().y, 25);
    expectCorner(sprite->getQuad().bl, 30, 25);
    expectCorner(sprite->getQuad().tr, 90, 65);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
}

// Texture coordinates of a rotated frame turn a quarter; row 0 is the top of the image.
TEST_F(SpriteTest, RotatedFrameTextureCoordinates) {
    // The pixel values don't matter, as nothing is drawn. A side of 256 makes every expected
    // coordinate an exact binary fraction.
    std::vector<unsigned char> zeros(256 * 256 * 4, 0);
    CCTexture2D* big = new CCTexture2D();
    ASSERT_TRUE(
        big->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 256, 256, CCSize(256, 256)));
    CCSprite* sprite = CCSprite::createWithTexture(big, CCRect(0, 0, 1, 1));
    big->release();
    ASSERT_NE(sprite, nullptr);

    sprite->setTextureRect(CCRect(10, 20, 30, 50), true, CCSize(30, 50));
    // The rect gives the size as shown, 30 x 50, but a rotated frame lies on its side in the
    // texture, 50 wide and 30 high. So right is 10 + 50 = 60 and bottom is 20 + 30 = 50. The
    // stored top left corner shows at the bottom left of the sprite.
    const float left = 10 / 256.f, right = 60 / 256.f, top = 20 / 256.f, bottom = 50 / 256.f;
    const ccV3F_C4B_T2F_Quad& q = sprite->getQuad();
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, bottom);

    // The same rect without rotation keeps its sides: right is 10 + 30 = 40 and bottom is 20 + 50
    // = 70. The sprite's bottom left takes the larger v because v grows downwards.
    sprite->setTextureRect(CCRect(10, 20, 30, 50), false, CCSize(30, 50));
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.u, 10 / 256.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.v, 70 / 256.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.texCoords.u, 40 / 256.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.texCoords.v, 20 / 256.f);
}

// Premultiplied textures multiply colour by opacity; straight ones keep it.
TEST_F(SpriteTest, ColourFollowsThePremultipliedFlag) {
    CCSprite* premultiplied = CCSprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(premultiplied, nullptr);
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    premultiplied->setColor(ccc3(255, 100, 128));
    premultiplied->setOpacity(128);
    // Each channel is scaled by 128 / 255: 255 gives 128, 100 gives 50.2 and so 50, 128 gives
    // 64.25 and so 64. As the colour already carries the opacity, the source factor is GL_ONE;
    // GL_SRC_ALPHA would apply it twice.
    expectColor(premultiplied->getQuad().tl.colors, 128, 50, 64, 128);
    EXPECT_EQ(premultiplied->getBlendFunc().src, static_cast<GLenum>(GL_ONE));

    CCSprite* straight = CCSprite::createWithTexture(straightHalfRed());
    ASSERT_NE(straight, nullptr);
    straight->setColor(ccc3(255, 100, 128));
    straight->setOpacity(128);
    expectColor(straight->getQuad().br.colors, 255, 100, 128, 128);
    EXPECT_EQ(straight->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_FALSE(straight->isOpacityModifyRGB());
}

// The factories answer null for a missing frame, file or texture, while create() without arguments
// gives a usable sprite on a shared white texture.
TEST_F(SpriteTest, CreationFailuresAndTheWhiteTexture) {
    EXPECT_EQ(CCSprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(CCSprite::create(dataPath("no_such.png").c_str()), nullptr);
    EXPECT_EQ(CCSprite::createWithTexture(nullptr), nullptr);

    CCSprite* a = CCSprite::create();
    CCSprite* b = CCSprite::create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 2u);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("cc_2x2_white_image"), a->getTexture());
    // A null texture is accepted here, unlike in createWithTexture: the sprite falls back to the
    // cached white one.
    b->setTexture(nullptr);
    EXPECT_EQ(b->getTexture(), a->getTexture());
}

// Frames of the sheet land where their rect, offset and rotation say, drawn alone or batched.
TEST_F(SpriteTest, SheetFramesLandWhereTheFrameSays) {
    // Builds a fresh set of three sprites for each parent, since a node can have only one parent
    // at a time.
    auto build = [](CCNode* parent) {
        CCSprite* quads = CCSprite::createWithSpriteFrameName("quads.png");
        CCSprite* trim = CCSprite::createWithSpriteFrameName("trim.png");
        CCSprite* red = CCSprite::createWithSpriteFrameName("red.png");
        quads->setPosition(CCPoint(100, 100));
        trim->setPosition(CCPoint(200, 100));
        red->setPosition(CCPoint(300, 100));
        red->setRotation(90);  // turns clockwise: 16 wide becomes 16 high
        red->setScale(2);
        parent->addChild(quads);
        parent->addChild(trim);
        parent->addChild(red);
    };
    auto check = [](const char* how) {
        // Adds the way of drawing to each failure message, as both passes run the same checks.
        SCOPED_TRACE(how);
        // Rotated frame: shown 8x16 centred on (100, 100).
        EXPECT_PRED3(nearRGB, pixelAt(97, 93), kBlue, 2);
        EXPECT_PRED3(nearRGB, pixelAt(102, 93), kYellow, 2);
        EXPECT_PRED3(nearRGB, pixelAt(97, 106), kGreen, 2);
        EXPECT_PRED3(nearRGB, pixelAt(102, 106), kMagenta, 2);
        // The frame covers x 96 to 104 and y 92 to 108, so 94 and 109 lie just outside, while the
        // four samples above fall one in each quarter.
        EXPECT_EQ(pixelAt(94, 100).a, 0);
        EXPECT_EQ(pixelAt(100, 109).a, 0);
        // Trimmed frame: 32x32 content from (184, 84); the 16x8 image at offset (12, 10).
        EXPECT_PRED3(nearRGB, pixelAt(204, 98), kOrange, 2);
        // The image covers x 196 to 212 and y 94 to 102. This sample is one pixel inside the lower
        // left corner; the four below each miss a different side.
        EXPECT_PRED3(nearRGB, pixelAt(197, 95), kOrange, 2);
        EXPECT_EQ(pixelAt(194, 98).a, 0);
        EXPECT_EQ(pixelAt(213, 98).a, 0);
        EXPECT_EQ(pixelAt(204, 103).a, 0);
        EXPECT_EQ(pixelAt(204, 92).a, 0);
        // Turned and scaled: 16 wide x 32 high around (300, 100).
        EXPECT_PRED3(nearRGB, pixelAt(300, 115), kRed, 2);
        // The sprite covers x 292 to 308 and y 84 to 116, so this sample is one pixel inside the
        // corner and the next two are just past the right and top edges.
        EXPECT_PRED3(nearRGB, pixelAt(293, 85), kRed, 2);
        EXPECT_EQ(pixelAt(310, 100).a, 0);
        EXPECT_EQ(pixelAt(300, 118).a, 0);
    };

    CCNode* alone = CCNode::create();
    build(alone);
    // Clearing to alpha 0 lets check() tell an untouched pixel from a drawn one.
    clearTo(0, 0, 0, 0);
    alone->visit();
    check("alone");

    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    ASSERT_NE(batch, nullptr);
    build(batch);
    clearTo(0, 0, 0, 0);
    // The counter keeps running across tests, so only the difference counts: three sprites on one
    // texture must cost a single draw.
    const unsigned int drawsBefore = g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(g_uNumberOfDraws - drawsBefore, 1u);
    check("batched");
}

// Half-transparent red over blue gives the same mix whether the texture is premultiplied
// (drawn with ONE) or straight (drawn with SRC_ALPHA); so does opacity on an opaque sprite.
TEST_F(SpriteTest, PremultipliedAndStraightBlendAlike) {
    // Red gives 255 * 128 / 255 = 128, and the blue below keeps 255 * 127 / 255 = 127.
    const RGBA expected{128, 0, 127, 255};
    auto drawOverBlue = [](CCNode* node) {
        clearTo(0, 0, 1, 1);
        node->setPosition(CCPoint(50, 50));
        node->visit();
        return pixelAt(50, 50);
    };

    CCSprite* premultiplied = CCSprite::createWithSpriteFrameName("half.png");
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_PRED3(nearRGB, drawOverBlue(premultiplied), expected, 2);

    CCSprite* straight = CCSprite::createWithTexture(straightHalfRed());
    EXPECT_PRED3(nearRGB, drawOverBlue(straight), expected, 2);

    CCSprite* faded = CCSprite::createWithSpriteFrameName("red.png");
    // Opacity 128 on opaque red gives the premultiplied colour (128, 0, 0, 128), the same as a
    // texel of the half-transparent image.
    faded->setOpacity(128);
    EXPECT_PRED3(nearRGB, drawOverBlue(faded), expected, 2);

    CCSprite* tinted = CCSprite::createWithSpriteFrameName("red.png");
    // The tint halves red but leaves alpha at 255, so none of the blue shows through.
    tinted->setColor(ccc3(128, 255, 255));
    EXPECT_PRED3(nearRGB, drawOverBlue(tinted), (RGBA{128, 0, 0, 255}), 2);

    // The same through batches of either kind of texture.
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    // The child stays at the batch's origin, so moving the batch to (50, 50) puts the child's
    // centre on the sampled pixel.
    batch->addChild(CCSprite::createWithSpriteFrameName("half.png"));
    EXPECT_PRED3(nearRGB, drawOverBlue(batch), expected, 2);

    // Kept in a variable because the batch and its child must share one texture object; a second
    // call would make another one.
    CCTexture2D* straightTexture = straightHalfRed();
    CCSpriteBatchNode* straightBatch = CCSpriteBatchNode::createWithTexture(straightTexture);
    straightBatch->addChild(CCSprite::createWithTexture(straightTexture));
    EXPECT_PRED3(nearRGB, drawOverBlue(straightBatch), expected, 2);
}
