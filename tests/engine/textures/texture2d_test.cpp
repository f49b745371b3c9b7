/*
 * Checks how CCTexture2D turns raw bytes, images and rendered text into GL textures, and which
 * inputs it refuses. Each test creates a texture, calls one of its init methods, compares the
 * reported size, format and flags, and releases it; the image and text tests also draw the texture
 * and read the framebuffer back. A refused init is recognised by a false result together with a GL
 * name of 0. Some settings outlive a texture: the default alpha format belongs to the class, the
 * content scale factor to the shared director, and the unpack alignment to the GL context. A test
 * therefore has to set or read them at the right moment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/platform/CCImage.h"
#include "engine/textures/CCTexture2D.h"
#include "texture_test_util.h"

using namespace engine;
using lftest::nearColor;
using lftest::pixelAt;
using lftest::RGBA;
using texture_test::dataPath;

namespace {

class Texture2DTest : public texture_test::TextureGLTest {
protected:
    void TearDown() override {
        // The director is shared by the whole process, so a scale left at 2 would halve the point
        // sizes seen by later tests. Resetting it here also covers a test that an ASSERT ends
        // early.
        CCDirector::sharedDirector()->setContentScaleFactor(1.f);
        TextureGLTest::TearDown();
    }

    // A straight-alpha raw image of the given RGBA pixels, one row.
    static CCImage* rawImage(const std::vector<RGBA>& pixels, int width, int height) {
        // The caller owns the returned image and must release it. The pixel count has to equal
        // width times height, since the byte count is taken from the vector and the size from the
        // arguments.
        std::vector<unsigned char> bytes;
        for (const RGBA& p : pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        CCImage* image = new CCImage();
        // EXPECT is used because gtest's ASSERT macros return without a value and so compile only
        // in void functions.
        EXPECT_TRUE(image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()),
                                             CCImage::kFmtRawData, width, height, 8));
        return image;
    }

    // Reads state of the GL context, not of a texture: it reports what was set last, so call it
    // straight after the upload in question.
    static GLint unpackAlignment() {
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        return alignment;
    }
};

}  // namespace

// The unpack alignment is the largest the row length allows.
TEST_F(Texture2DTest, RawDataUploadsWithTheLargestRowAlignment) {
    struct Case {
        CCTexture2DPixelFormat format;
        unsigned int width;
        GLint alignment;
    };
    // GL accepts alignments of 1, 2, 4 and 8, and the expected one is the largest that divides the
    // row's bytes. RGB888 at width 3 has 9 bytes, giving 1; at width 4 it has 12, giving 4;
    // RGBA8888 at width 2 has 8, giving 8.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGB888, 3, 1},   {kCCTexture2DPixelFormat_RGBA8888, 2, 8},
        {kCCTexture2DPixelFormat_RGBA8888, 1, 4}, {kCCTexture2DPixelFormat_RGB565, 1, 2},
        {kCCTexture2DPixelFormat_A8, 3, 1},       {kCCTexture2DPixelFormat_AI88, 4, 8},
        {kCCTexture2DPixelFormat_RGB888, 4, 4},
    };
    const std::vector<unsigned char> zeros(64, 0);
    for (const Case& c : cases) {
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithData(zeros.data(), c.format, c.width, 1, CCSize(float(c.width), 1)));
        EXPECT_EQ(unpackAlignment(), c.alignment)
            << CCTexture2D::stringForFormat(c.format) << " x" << c.width;
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_NE(texture->getShaderProgram(), nullptr);
        texture->release();
    }
}

// Content smaller than the pixel size ends at max S/T; compressed formats cannot come from
// raw data and make no GL texture.
TEST_F(Texture2DTest, RawDataContentSizeAndCompressedFormats) {
    // 64 bytes are exactly 4x4 pixels of RGBA8888, so the buffer must grow if the texture does.
    const std::vector<unsigned char> zeros(64, 0);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(3, 2)));
    // The maximum is content divided by pixel size: 3/4 across and 2/4 down.
    EXPECT_FLOAT_EQ(texture->getMaxS(), 0.75f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 0.5f);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_FALSE(texture->hasMipmaps());
    texture->release();

    // At 8x8 these formats need 32 and 16 bytes, less than the buffer holds, so a refusal comes
    // from the format and not from short data.
    for (CCTexture2DPixelFormat format : {kCCTexture2DPixelFormat_PVRTC4, kCCTexture2DPixelFormat_PVRTC2}) {
        CCTexture2D* compressed = new CCTexture2D();
        EXPECT_FALSE(compressed->initWithData(zeros.data(), format, 8, 8, CCSize(8, 8)));
        EXPECT_EQ(compressed->getName(), 0u);
        compressed->release();
    }
}

// An image uploads in the default alpha format; drawn back, each format shows the colours
// its packing keeps.
TEST_F(Texture2DTest, ImagesUploadInEveryDefaultAlphaFormat) {
    // Alphas 127 and 128 lie on either side of the point where a one-bit alpha flips.
    const std::vector<RGBA> source = {
        {255, 255, 255, 255}, {200, 100, 50, 127}, {16, 32, 48, 128}, {0, 0, 0, 0}};
    struct Case {
        CCTexture2DPixelFormat format;
        std::vector<RGBA> drawn;
    };
    // Packing keeps the top bits and GL scales them back to 0..255. Red 200 in four bits is 12,
    // drawn as 12 * 17 = 204; in five bits it is 25, drawn as 25 * 255 / 31, about 206. For AI88
    // the first eight source bytes are read as luminance and alpha pairs, so the second source
    // pixel (200, 100, 50, 127) becomes the third and fourth texels.
    const std::vector<Case> cases = {
        {kCCTexture2DPixelFormat_RGBA8888, source},
        {kCCTexture2DPixelFormat_RGB888,
         {{255, 255, 255, 255}, {200, 100, 50, 255}, {16, 32, 48, 255}, {0, 0, 0, 255}}},
        {kCCTexture2DPixelFormat_RGB565,
         {{255, 255, 255, 255}, {206, 101, 49, 255}, {16, 32, 49, 255}, {0, 0, 0, 255}}},
        // Opaque white stays 0xFFFF.
        {kCCTexture2DPixelFormat_RGBA4444,
         {{255, 255, 255, 255}, {204, 102, 51, 119}, {17, 34, 51, 136}, {0, 0, 0, 0}}},
        // Alpha 127 loses its bit, 128 keeps it.
        {kCCTexture2DPixelFormat_RGB5A1,
         {{255, 255, 255, 255}, {206, 99, 49, 0}, {16, 33, 49, 255}, {0, 0, 0, 0}}},
        {kCCTexture2DPixelFormat_A8, {{0, 0, 0, 255}, {0, 0, 0, 127}, {0, 0, 0, 128}, {0, 0, 0, 0}}},
        // No conversion exists: the first bytes of the RGBA data go up as they are.
        {kCCTexture2DPixelFormat_I8,
         {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}},
        {kCCTexture2DPixelFormat_AI88,
         {{255, 255, 255, 255}, {255, 255, 255, 255}, {200, 200, 200, 100}, {50, 50, 50, 127}}},
    };
    for (const Case& c : cases) {
        // Must come before initWithImage, which takes its format from this class-wide setting.
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCImage* image = rawImage(source, 4, 1);
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithImage(image)) << CCTexture2D::stringForFormat(c.format);
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(texture->getPixelsWide(), 4u);
        EXPECT_EQ(texture->getContentSizeInPixels().width, 4.f);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        // Wipes the previous case's pixels, so a draw that does nothing cannot pass on them.
        glClear(GL_COLOR_BUFFER_BIT);
        // Four texels go onto four pixels, so column x of the framebuffer shows source pixel x.
        drawTexture(texture, 0, 0, 4, 1);
        for (int x = 0; x < 4; ++x) {
            EXPECT_PRED3(nearColor, pixelAt(x, 0), c.drawn[x], 3)
                << CCTexture2D::stringForFormat(c.format) << " pixel " << x << " drew " << pixelAt(x, 0);
        }
        texture->release();
        image->release();
    }
}

// Sizes that are not powers of two stay as they are; decoded PNGs are premultiplied; a
// null or empty image makes no texture.
TEST_F(Texture2DTest, ImageSizesAndFailures) {
    CCImage* png = new CCImage();
    ASSERT_TRUE(png->initWithImageFile(dataPath("quad.png").c_str()));
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithImage(png));
    EXPECT_EQ(texture->getPixelsWide(), 4u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    EXPECT_EQ(texture->getMaxS(), 1.f);
    EXPECT_EQ(texture->getMaxT(), 1.f);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();
    png->release();

    // One object takes both failing calls, so the name check after them covers the null image and
    // the empty one.
    CCTexture2D* none = new CCTexture2D();
    EXPECT_FALSE(none->initWithImage(nullptr));
    CCImage* empty = new CCImage();
    EXPECT_FALSE(none->initWithImage(empty));
    EXPECT_EQ(none->getName(), 0u);
    empty->release();
    none->release();
}

// Text renders through the image class into a premultiplied texture; an unknown vertical
// alignment fails before anything is made.
TEST_F(Texture2DTest, TextTextures) {
    ccFontDefinition definition;
    definition.m_fontSize = 24;
    definition.m_fontFillColor = ccc3(255, 255, 255);
    CCTexture2D* text = new CCTexture2D();
    ASSERT_TRUE(text->initWithString("Lanternfall", &definition));
    // Only loose lower bounds, because the exact size depends on the font that gets rendered.
    EXPECT_GT(text->getPixelsWide(), 40u);
    EXPECT_GT(text->getPixelsHigh(), 10u);
    EXPECT_TRUE(text->hasPremultipliedAlpha());
    drawTexture(text, 0, 0, float(text->getPixelsWide()), float(text->getPixelsHigh()));
    const std::vector<uint8_t> pixels =
        lftest::readPixels(0, 0, int(text->getPixelsWide()), int(text->getPixelsHigh()));
    int inked = 0;
    // Starts at 3 and steps by 4 to visit just the alpha byte of each RGBA pixel; each comparison
    // adds 0 or 1, so the sum counts pixels that are more than half opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) inked += pixels[i] > 128;
    EXPECT_GT(inked, 20);
    text->release();

    // The rest of the definition has just rendered successfully, so the alignment is the only new
    // setting that can cause the failure.
    definition.m_vertAlignment = static_cast<CCVerticalTextAlignment>(3);
    CCTexture2D* bad = new CCTexture2D();
    EXPECT_FALSE(bad->initWithString("x", &definition));
    EXPECT_EQ(bad->getName(), 0u);
    bad->release();

    // With dimensions given, the texture takes exactly that size instead of fitting the text.
    CCTexture2D* simple = new CCTexture2D();
    EXPECT_TRUE(simple->initWithString("Hi", "", 20, CCSize(100, 40), kCCTextAlignmentRight,
                                       kCCVerticalTextAlignmentBottom));
    EXPECT_EQ(simple->getPixelsWide(), 100u);
    EXPECT_EQ(simple->getPixelsHigh(), 40u);
    simple->release();
}

// Content size in points follows the director's content scale factor; ETC never loads.
TEST_F(Texture2DTest, ContentScaleAndETC) {
    const std::vector<unsigned char> zeros(64 * 32 * 4, 0);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(
        texture->initWithData(zeros.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 32, CCSize(64, 32)));
    // Changed after the upload on purpose: the size in points is worked out at the time of the
    // call, 64 / 2 = 32 by 32 / 2 = 16, while the size in pixels stays 64.
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    EXPECT_EQ(texture->getContentSize().width, 32.f);
    EXPECT_EQ(texture->getContentSize().height, 16.f);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 64.f);
    texture->release();

    CCTexture2D* etc = new CCTexture2D();
    EXPECT_FALSE(etc->initWithETCFile(dataPath("quad.png").c_str()));
    EXPECT_EQ(etc->getName(), 0u);
    etc->release();
}

// Uses plain TEST because these static lookups need no texture and no GL fixture.
TEST(Texture2DFormats, NamesAndBitsPerPixel) {
    EXPECT_STREQ(CCTexture2D::stringForFormat(kCCTexture2DPixelFormat_RGB5A1), "RGB5A1");
    EXPECT_STREQ(CCTexture2D::stringForFormat(kCCTexture2DPixelFormat_PVRTC2), "PVRTC2");
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_RGB888), 24u);
    // Sizes are in bits because a compressed pixel can take less than a byte.
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_PVRTC4), 4u);
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_AI88), 16u);
}
