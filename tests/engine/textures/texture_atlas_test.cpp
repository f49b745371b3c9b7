#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "texture_test_util.h"

using namespace engine;
using lftest::nearColor;
using lftest::pixelAt;
using lftest::RGBA;

namespace {

// A quad over the pixels (x0, y0)-(x1, y1) showing texture columns u0 to u1.
ccV3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1, float u0, float u1,
                            ccColor4B colour = {255, 255, 255, 255}) {
    ccV3F_C4B_T2F_Quad q;
    q.tl = {{x0, y1, 0}, colour, {u0, 0}};
    q.bl = {{x0, y0, 0}, colour, {u0, 1}};
    q.tr = {{x1, y1, 0}, colour, {u1, 0}};
    q.br = {{x1, y0, 0}, colour, {u1, 1}};
    return q;
}

float firstX(const ccV3F_C4B_T2F_Quad& q) { return q.bl.vertices.x; }

class TextureAtlasTest : public texture_test::TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        // Two texels: red on the left, blue on the right.
        const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
        texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 2, 1, CCSize(2, 1)));
        texture->setAliasTexParameters();
    }
    void TearDown() override {
        CCTextureAtlas::setUseGLExtensions(true);
        CC_SAFE_RELEASE(texture);
        TextureGLTest::TearDown();
    }

    // Draws the atlas with the vertex-colour program and no blending.
    void draw(CCTextureAtlas* atlas, int n = -1, unsigned int start = 0) {
        CCGLProgram* program =
            CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
        program->use();
        program->setUniformsForBuiltins();
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        if (n < 0)
            atlas->drawQuads();
        else
            atlas->drawNumberOfQuads(static_cast<unsigned int>(n), start);
    }

    CCTexture2D* texture = nullptr;
};

const RGBA kRed{255, 0, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kClear{0, 0, 0, 0};

}  // namespace

// Quad i draws vertices 4i, 4i+1, 4i+2 and 4i+3, 4i+2, 4i+1.
TEST_F(TextureAtlasTest, IndexPattern) {
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture, 2);
    ASSERT_NE(atlas, nullptr);
    const unsigned int expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (unsigned int i = 0; i < 12; ++i) EXPECT_EQ(atlas->indexAt(i), expected[i]) << i;
    EXPECT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(atlas->indexAt(12), 8u);
    EXPECT_EQ(atlas->indexAt(17), 9u);
}

// Inserting, updating, removing and resizing keep the quads in order and the count right.
TEST_F(TextureAtlasTest, QuadBookkeeping) {
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture, 8);
    ASSERT_NE(atlas, nullptr);
    const ccV3F_C4B_T2F_Quad a = makeQuad(1, 0, 2, 1, 0, 1);
    const ccV3F_C4B_T2F_Quad b = makeQuad(2, 0, 3, 1, 0, 1);
    const ccV3F_C4B_T2F_Quad x = makeQuad(9, 0, 10, 1, 0, 1);
    atlas->insertQuad(&a, 0);
    atlas->insertQuad(&b, 1);
    atlas->insertQuad(&x, 0);
    ASSERT_EQ(atlas->getTotalQuads(), 3u);
    EXPECT_EQ(firstX(atlas->getQuads()[0]), 9.f);
    EXPECT_EQ(firstX(atlas->getQuads()[1]), 1.f);
    EXPECT_EQ(firstX(atlas->getQuads()[2]), 2.f);

    atlas->removeQuadAtIndex(0);
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
    EXPECT_EQ(firstX(atlas->getQuads()[0]), 1.f);

    atlas->updateQuad(&x, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6u);

    EXPECT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getCapacity(), 4u);
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
    EXPECT_EQ(firstX(atlas->getQuads()[1]), 2.f);
    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getTotalQuads(), 2u);

    // Growing zeroes the new room.
    EXPECT_TRUE(atlas->resizeCapacity(5));
    EXPECT_EQ(firstX(atlas->getQuads()[4]), 0.f);
    atlas->removeAllQuads();
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    atlas->increaseTotalQuadsWith(3);
    EXPECT_EQ(atlas->getTotalQuads(), 3u);
}

// 16-bit indices reach 16384 quads: that capacity works up to its last quad, one more is
// refused both when made and when grown.
TEST_F(TextureAtlasTest, CapacityLimitOfSixteenBitIndices) {
    CCTextureAtlas::setUseGLExtensions(false);
    CCTextureAtlas* refused = new CCTextureAtlas();
    EXPECT_FALSE(refused->initWithTexture(texture, CCTextureAtlas::kMaxCapacity + 1));
    refused->release();

    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture, CCTextureAtlas::kMaxCapacity);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getIndexType(), static_cast<GLenum>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(atlas->getMaxCapacity(), CCTextureAtlas::kMaxCapacity);
    EXPECT_EQ(static_cast<const GLushort*>(atlas->getIndices())[6 * 16383 + 3], 65535);
    EXPECT_FALSE(atlas->resizeCapacity(CCTextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(atlas->getCapacity(), CCTextureAtlas::kMaxCapacity);

    const ccV3F_C4B_T2F_Quad last = makeQuad(40, 0, 50, 10, 0.6f, 1.f);
    atlas->updateQuad(&last, 16383);
    draw(atlas, 1, 16383);
    EXPECT_EQ(pixelAt(45, 5), kBlue);

    CCTextureAtlas* small = CCTextureAtlas::createWithTexture(texture, 4);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->resizeCapacity(20000));
    EXPECT_EQ(small->getCapacity(), 4u);
}

// With GL_OES_element_index_uint, indices are 32-bit: quads past vertex 65535 draw where
// they are, not over the first ones, all in one call, up to the larger limit.
TEST_F(TextureAtlasTest, ThirtyTwoBitIndicesReachPastSixteenBits) {
    if (!CCConfiguration::sharedConfiguration()->supportsElementIndexUint()) {
        GTEST_SKIP() << "driver lacks GL_OES_element_index_uint";
    }
    EXPECT_EQ(CCTextureAtlas::getMaxCapacityForNewAtlas(), CCTextureAtlas::kMaxCapacityUintIndices);
    CCTextureAtlas* refused = new CCTextureAtlas();
    EXPECT_FALSE(refused->initWithTexture(texture, CCTextureAtlas::kMaxCapacityUintIndices + 1));
    EXPECT_EQ(refused->getCapacity(), 0u);
    refused->release();

    const unsigned int capacity = 20000;
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture, capacity);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getIndexType(), static_cast<GLenum>(GL_UNSIGNED_INT));
    EXPECT_EQ(atlas->getMaxCapacity(), CCTextureAtlas::kMaxCapacityUintIndices);
    EXPECT_EQ(static_cast<const GLuint*>(atlas->getIndices())[6 * (capacity - 1) + 3], 4 * capacity - 1);

    // Wrapped 16-bit indices would draw the last quad with the vertices of quad 3615.
    const ccV3F_C4B_T2F_Quad first = makeQuad(0, 0, 10, 10, 0.f, 0.4f);
    const ccV3F_C4B_T2F_Quad last = makeQuad(40, 0, 50, 10, 0.6f, 1.f);
    atlas->updateQuad(&first, 0);
    atlas->updateQuad(&last, capacity - 1);
    EXPECT_EQ(atlas->getTotalQuads(), capacity);
    const unsigned int drawsBefore = g_uNumberOfDraws;
    draw(atlas);
    EXPECT_EQ(g_uNumberOfDraws, drawsBefore + 1);
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(45, 5), kBlue);

    // Growing past 16384 quads works too; the moved last quad lands at its new place.
    CCTextureAtlas* small = CCTextureAtlas::createWithTexture(texture, 4);
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(small->resizeCapacity(capacity));
    const ccV3F_C4B_T2F_Quad moved = makeQuad(60, 20, 70, 30, 0.6f, 1.f);
    small->updateQuad(&moved, capacity - 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(small, 1, capacity - 1);
    EXPECT_EQ(pixelAt(65, 25), kBlue);
    EXPECT_EQ(pixelAt(45, 5), kClear);
    EXPECT_FALSE(small->resizeCapacity(CCTextureAtlas::kMaxCapacityUintIndices + 1));
    EXPECT_EQ(small->getCapacity(), capacity);
}

// The atlas draws the same pixels through vertex-array objects and through plain buffers
// and attribute pointers.
class TextureAtlasPathTest : public TextureAtlasTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TextureAtlasPathTest, DrawsItsQuadsWithOneCallAndUploadsOnlyChanges) {
    const bool extensions = GetParam();
    CCTextureAtlas::setUseGLExtensions(extensions);
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture, 2);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->usesVAO(), extensions);
    const bool uintIndices = extensions && CCConfiguration::sharedConfiguration()->supportsElementIndexUint();
    EXPECT_EQ(atlas->getIndexType(), static_cast<GLenum>(uintIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT));

    const ccV3F_C4B_T2F_Quad red = makeQuad(0, 0, 10, 10, 0.f, 0.4f);
    const ccV3F_C4B_T2F_Quad blue = makeQuad(20, 0, 30, 10, 0.6f, 1.f);
    atlas->updateQuad(&red, 0);
    atlas->updateQuad(&blue, 1);

    const unsigned int drawsBefore = g_uNumberOfDraws;
    draw(atlas);
    EXPECT_EQ(g_uNumberOfDraws, drawsBefore + 1);
    EXPECT_EQ(atlas->getVertexUploads(), 1u);
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(25, 5), kBlue);
    EXPECT_EQ(pixelAt(15, 5), kClear);

    // Nothing changed: no upload.
    draw(atlas);
    EXPECT_EQ(atlas->getVertexUploads(), 1u);

    // A moved quad is uploaded once and drawn where it went.
    glClear(GL_COLOR_BUFFER_BIT);
    const ccV3F_C4B_T2F_Quad moved = makeQuad(60, 20, 70, 30, 0.6f, 1.f);
    atlas->updateQuad(&moved, 1);
    draw(atlas);
    EXPECT_EQ(atlas->getVertexUploads(), 2u);
    EXPECT_EQ(pixelAt(25, 5), kClear);
    EXPECT_EQ(pixelAt(65, 25), kBlue);

    // A run from the second quad only; vertex colours tint.
    glClear(GL_COLOR_BUFFER_BIT);
    draw(atlas, 1, 1);
    EXPECT_EQ(pixelAt(5, 5), kClear);
    EXPECT_EQ(pixelAt(65, 25), kBlue);

    // Growing re-specifies the buffers; the quads still draw.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(atlas->resizeCapacity(40));
    const ccV3F_C4B_T2F_Quad tinted = makeQuad(100, 0, 110, 10, 0.f, 0.4f, {255, 255, 255, 128});
    atlas->insertQuad(&tinted, 0);
    draw(atlas);
    EXPECT_PRED3(nearColor, pixelAt(105, 5), (RGBA{255, 0, 0, 128}), 1);
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(65, 25), kBlue);

    // Uploads write into the storage the buffer has: fewer quads than the last upload, then
    // more again, each draw shows exactly the quads the atlas holds.
    glClear(GL_COLOR_BUFFER_BIT);
    atlas->removeQuadAtIndex(0);
    draw(atlas);
    EXPECT_EQ(pixelAt(105, 5), kClear);
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(65, 25), kBlue);
    glClear(GL_COLOR_BUFFER_BIT);
    const ccV3F_C4B_T2F_Quad third = makeQuad(120, 20, 130, 30, 0.6f, 1.f);
    atlas->insertQuad(&third, atlas->getTotalQuads());
    draw(atlas);
    EXPECT_EQ(pixelAt(125, 25), kBlue);
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(105, 5), kClear);

    // Nothing to draw binds and draws nothing.
    lftest::GLCallCounter counter;
    const unsigned int drawsNow = g_uNumberOfDraws;
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_EQ(counter.total(), 0u);
    EXPECT_EQ(g_uNumberOfDraws, drawsNow);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureAtlasPathTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& testCase) {
                             return testCase.param ? std::string("WithExtensions") : std::string("PlainGL");
                         });
