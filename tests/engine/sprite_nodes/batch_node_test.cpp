#include <gtest/gtest.h>

#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"
#include "sprite_test_util.h"

using namespace engine;
using sprite_test::dataPath;

namespace {

class BatchNodeTest : public sprite_test::SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        texture = CCTextureCache::sharedTextureCache()->addImage(dataPath("sheet.png").c_str());
        ASSERT_NE(texture, nullptr);
        batch = CCSpriteBatchNode::createWithTexture(texture);
        ASSERT_NE(batch, nullptr);
    }
    void TearDown() override {
        CCTextureAtlas::setUseGLExtensions(true);
        SpriteGLTest::TearDown();
    }

    CCSprite* sprite(int tag = 0) {
        CCSprite* s = CCSprite::createWithTexture(texture, CCRect(0, 0, 16, 8));
        s->setTag(tag);
        return s;
    }

    // Tags of the descendants in atlas order.
    std::vector<int> atlasOrder() {
        std::vector<int> tags;
        unsigned int i = 0;
        for (CCObject* object : *batch->getDescendants()) {
            CCSprite* s = static_cast<CCSprite*>(object);
            EXPECT_EQ(s->getAtlasIndex(), i++);
            tags.push_back(s->getTag());
        }
        return tags;
    }

    CCTexture2D* texture = nullptr;
    CCSpriteBatchNode* batch = nullptr;
};

}  // namespace

TEST_F(BatchNodeTest, AtlasGrowsByAThird) {
    CCTextureAtlas* atlas = batch->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 29u);
    for (int i = 0; i < 29; ++i) batch->addChild(sprite(i));
    EXPECT_EQ(atlas->getCapacity(), 29u);
    batch->addChild(sprite(29));
    EXPECT_EQ(atlas->getCapacity(), 40u);
    for (int i = 30; i < 41; ++i) batch->addChild(sprite(i));
    EXPECT_EQ(atlas->getCapacity(), 54u);
    EXPECT_EQ(atlas->getTotalQuads(), 41u);
}

TEST_F(BatchNodeTest, RemovalAndOrder) {
    CCSprite* a = sprite(1);
    batch->addChild(a);
    batch->addChild(sprite(2));
    batch->addChild(sprite(3));
    batch->removeChild(a, true);
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 3}));
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(a->getAtlasIndex(), CCSprite::kIndexNotInitialized);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);

    // Children of a batched sprite: z -1 before it, z 1 after it.
    CCSprite* parent = sprite(10);
    batch->addChild(parent);
    parent->addChild(sprite(11), 1);
    parent->addChild(sprite(9), -1);
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 3, 9, 10, 11}));

    // Equal z keep their order of addition; a lower z moves to the front.
    batch->addChild(sprite(20), 5);
    batch->addChild(sprite(21), 5);
    batch->addChild(sprite(0), -3);
    batch->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<int>{0, 2, 3, 9, 10, 11, 20, 21}));

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
}

TEST_F(BatchNodeTest, ReorderToTheSameZSetsNoFlag) {
    CCSprite* s = sprite();
    batch->addChild(s, 3);
    batch->visit();
    EXPECT_FALSE(batch->isReorderDirty());
    batch->reorderChild(s, 3);
    EXPECT_FALSE(batch->isReorderDirty());
    batch->reorderChild(s, 4);
    EXPECT_TRUE(batch->isReorderDirty());
}

TEST_F(BatchNodeTest, HiddenSpriteKeepsItsSlotAtTheOrigin) {
    CCSprite* s = sprite();
    s->setPosition(CCPoint(50, 50));
    batch->addChild(s);
    batch->visit();
    ccV3F_C4B_T2F_Quad quad = batch->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 42);
    s->setVisible(false);
    batch->visit();
    quad = batch->getTextureAtlas()->getQuads()[0];
    for (const ccV3F_C4B_T2F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        EXPECT_EQ(corner->vertices.x, 0);
        EXPECT_EQ(corner->vertices.y, 0);
    }
    EXPECT_TRUE(s->shouldBeHidden());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
}

TEST_F(BatchNodeTest, TransformChangesMarkOnceAndReachChildren) {
    CCSprite* parent = sprite();
    CCSprite* child = sprite();
    batch->addChild(parent);
    parent->addChild(child);
    batch->visit();
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(child->isDirty());
    parent->setPosition(CCPoint(10, 10));
    EXPECT_TRUE(parent->isDirty());
    EXPECT_TRUE(parent->isRecursiveDirty());
    EXPECT_TRUE(child->isDirty());
    parent->setPosition(CCPoint(20, 20));
    batch->visit();
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(child->isDirty());
    // The child's quad is placed through its parent's transform: the parent's corner is at
    // (12, 16), the child's centre on it.
    ccV3F_C4B_T2F_Quad quad = batch->getTextureAtlas()->getQuads()[child->getAtlasIndex()];
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 12 - 8);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 16 - 4);
}

// A childless batched sprite keeps its transform to the batch to itself: a child added later,
// first or again after its children were all removed, is still placed through it. Parent
// corner at (92, 56) after the move, the child's centre on it.
TEST_F(BatchNodeTest, ChildAddedLaterIsPlacedThroughItsParent) {
    const struct {
        const char* name;
        bool hadChildrenBefore;
    } cases[] = {{"first child", false}, {"child after all were removed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        batch->removeAllChildrenWithCleanup(true);
        CCSprite* parent = sprite();
        batch->addChild(parent);
        if (c.hadChildrenBefore) {
            parent->addChild(sprite());
            batch->visit();
            parent->removeAllChildrenWithCleanup(true);
        }
        parent->setPosition(CCPoint(100, 60));
        batch->visit();
        batch->visit();
        CCSprite* child = sprite();
        parent->addChild(child);
        batch->visit();
        const ccV3F_C4B_T2F_Quad& quad = batch->getTextureAtlas()->getQuads()[child->getAtlasIndex()];
        EXPECT_FLOAT_EQ(quad.bl.vertices.x, 92 - 8);
        EXPECT_FLOAT_EQ(quad.bl.vertices.y, 56 - 4);
        EXPECT_FLOAT_EQ(quad.tr.vertices.x, 92 + 8);
        EXPECT_FLOAT_EQ(quad.tr.vertices.y, 56 + 4);
    }
}

// A batched sprite's corners are written into the atlas only: its quad is the atlas's, a new
// colour or texture rectangle reaches the atlas without undoing the corners the batch wrote, and
// a sprite leaving the batch gets its own corners back with its colour.
TEST_F(BatchNodeTest, MovedSpriteQuadIsTheAtlasQuad) {
    CCSprite* moved = sprite();
    batch->addChild(sprite());
    batch->addChild(moved);
    batch->visit();
    moved->setPosition(CCPoint(100, 60));
    EXPECT_TRUE(moved->isDirty());
    batch->visit();
    EXPECT_FALSE(moved->isDirty());
    CCTextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_EQ(moved->getAtlasIndex(), 1u);
    const ccV3F_C4B_T2F_Quad& inAtlas = atlas->getQuads()[1];
    EXPECT_EQ(&moved->getQuad(), &inAtlas);
    // 16x8 centred on (100, 60).
    EXPECT_FLOAT_EQ(inAtlas.bl.vertices.x, 92);
    EXPECT_FLOAT_EQ(inAtlas.bl.vertices.y, 56);
    EXPECT_FLOAT_EQ(inAtlas.tr.vertices.x, 108);
    EXPECT_FLOAT_EQ(inAtlas.tr.vertices.y, 64);

    // The colour reaches the atlas at once, the corners stay.
    moved->setColor(ccc3(255, 0, 0));
    const ccV3F_C4B_T2F_Quad& coloured = atlas->getQuads()[1];
    EXPECT_EQ(coloured.tl.colors.g, 0);
    EXPECT_EQ(coloured.tl.colors.r, 255);
    EXPECT_FLOAT_EQ(coloured.bl.vertices.x, 92);
    EXPECT_FLOAT_EQ(coloured.tr.vertices.y, 64);

    // A new rectangle: its texture coordinates at once, its corners with the next frame.
    moved->setTextureRect(CCRect(16, 0, 8, 8));
    const float width = static_cast<float>(texture->getPixelsWide());
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.texCoords.u, 16 / width);
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].br.texCoords.u, 24 / width);
    EXPECT_TRUE(moved->isDirty());
    batch->visit();
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.x, 96);
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].tr.vertices.x, 104);
    EXPECT_EQ(atlas->getQuads()[1].tr.colors.g, 0);

    // Out of the batch: corners of its own rectangle, colour and texture coordinates kept.
    moved->retain();
    batch->removeChild(moved, false);
    const ccV3F_C4B_T2F_Quad& own = moved->getQuad();
    EXPECT_NE(&own, &atlas->getQuads()[0]);
    EXPECT_FLOAT_EQ(own.bl.vertices.x, 0);
    EXPECT_FLOAT_EQ(own.tr.vertices.x, 8);
    EXPECT_FLOAT_EQ(own.tr.vertices.y, 8);
    EXPECT_EQ(own.tr.colors.g, 0);
    EXPECT_FLOAT_EQ(own.bl.texCoords.u, 16 / width);
    moved->release();
}

// Many sprites are one draw; a frame where only positions change uploads the quads once
// and issues one draw, with no further GL state changes than the first frame.
TEST_F(BatchNodeTest, ManySpritesOneDrawOneUpload) {
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < 2000; ++i) {
        CCSprite* s = sprite();
        s->setPosition(CCPoint(static_cast<float>(i % 480), static_cast<float>(i % 320)));
        batch->addChild(s);
        sprites.push_back(s);
    }
    CCTextureAtlas* atlas = batch->getTextureAtlas();
    unsigned int draws = g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(g_uNumberOfDraws - draws, 1u);

    lftest::GLCallCounter counter;
    for (int frame = 0; frame < 3; ++frame) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setPosition(CCPoint(static_cast<float>((i + frame) % 480), 7.f * frame));
        }
        const unsigned int uploads = atlas->getVertexUploads();
        draws = g_uNumberOfDraws;
        counter.reset();
        batch->visit();
        EXPECT_EQ(atlas->getVertexUploads() - uploads, 1u);
        EXPECT_EQ(g_uNumberOfDraws - draws, 1u);
        // Program, texture and blend state are already current: no state calls at all.
        EXPECT_EQ(counter.delta().bindTexture, 0u);
        EXPECT_EQ(counter.delta().useProgram, 0u);
        EXPECT_EQ(counter.delta().blendFunc, 0u);
    }

    // A frame where nothing changed uploads nothing.
    const unsigned int uploads = atlas->getVertexUploads();
    batch->visit();
    EXPECT_EQ(atlas->getVertexUploads(), uploads);

    // An empty batch draws nothing.
    CCSpriteBatchNode* empty = CCSpriteBatchNode::createWithTexture(texture);
    draws = g_uNumberOfDraws;
    empty->visit();
    EXPECT_EQ(g_uNumberOfDraws, draws);
}

// The blend follows the texture's premultiplied flag both ways; a missing file makes no batch.
TEST_F(BatchNodeTest, BlendFollowsTheTextureAndMissingFilesFail) {
    ASSERT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(batch->getBlendFunc().src, static_cast<GLenum>(GL_ONE));

    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = 200;
    CCImage* image = new CCImage();
    ASSERT_TRUE(image->initWithImageData(bytes, sizeof(bytes), CCImage::kFmtRawData, 2, 2, 8));
    CCTexture2D* straight = new CCTexture2D();
    ASSERT_TRUE(straight->initWithImage(image));
    image->release();
    ASSERT_FALSE(straight->hasPremultipliedAlpha());

    batch->setTexture(straight);
    EXPECT_EQ(batch->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    batch->setTexture(texture);
    EXPECT_EQ(batch->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(batch->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    straight->release();

    EXPECT_EQ(CCSpriteBatchNode::create(dataPath("no_such_image.png").c_str()), nullptr);
    CCSpriteBatchNode* fromFile = CCSpriteBatchNode::create(dataPath("sheet.png").c_str(), 0);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getTextureAtlas()->getCapacity(), 29u);
    EXPECT_EQ(fromFile->getTexture(), texture);
}

// Growth stops at the atlas's 16-bit index limit rather than short of it; past the limit a
// sprite stays out of the batch instead of wrapping.
TEST_F(BatchNodeTest, AtlasLimitRefusesFurtherSprites) {
    CCTextureAtlas::setUseGLExtensions(false);
    // A third more than 13000 is beyond the limit: the atlas grows to the limit instead.
    CCSpriteBatchNode* full = CCSpriteBatchNode::createWithTexture(texture, 13000);
    ASSERT_NE(full, nullptr);
    for (unsigned int i = 0; i < CCTextureAtlas::kMaxCapacity; ++i) full->appendChild(sprite());
    EXPECT_EQ(full->getTextureAtlas()->getCapacity(), CCTextureAtlas::kMaxCapacity);
    EXPECT_EQ(full->getTextureAtlas()->getTotalQuads(), CCTextureAtlas::kMaxCapacity);
    CCSprite* extra = sprite();
    full->addChild(extra);
    EXPECT_EQ(extra->getBatchNode(), nullptr);
    EXPECT_EQ(full->getTextureAtlas()->getTotalQuads(), CCTextureAtlas::kMaxCapacity);
    EXPECT_EQ(full->getDescendants()->count(), CCTextureAtlas::kMaxCapacity);
}

// With 32-bit indices one batch grows past 16384 sprites and still draws them all with one
// call, the last one where it stands.
TEST_F(BatchNodeTest, ThirtyTwoBitIndicesHoldMoreSpritesInOneDraw) {
    if (!CCConfiguration::sharedConfiguration()->supportsElementIndexUint()) {
        GTEST_SKIP() << "driver lacks GL_OES_element_index_uint";
    }
    CCSpriteBatchNode* big = CCSpriteBatchNode::createWithTexture(texture, CCTextureAtlas::kMaxCapacity);
    ASSERT_NE(big, nullptr);
    const unsigned int count = CCTextureAtlas::kMaxCapacity + 1;
    CCSprite* last = nullptr;
    for (unsigned int i = 0; i < count; ++i) {
        last = sprite();
        last->setPosition(CCPoint(-100, -100));
        big->addChild(last);
    }
    last->setPosition(CCPoint(200, 150));
    EXPECT_EQ(last->getBatchNode(), big);
    EXPECT_EQ(big->getTextureAtlas()->getCapacity(), (CCTextureAtlas::kMaxCapacity + 1) * 4 / 3);
    EXPECT_EQ(big->getTextureAtlas()->getTotalQuads(), count);

    clearTo(0, 0, 0, 0);
    const unsigned int draws = g_uNumberOfDraws;
    big->visit();
    EXPECT_EQ(g_uNumberOfDraws - draws, 1u);
    // The 16x8 red frame centred on (200, 150).
    EXPECT_EQ(lftest::pixelAt(200, 150), (lftest::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(lftest::pixelAt(195, 152), (lftest::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(lftest::pixelAt(210, 150).a, 0);
    EXPECT_EQ(lftest::pixelAt(8, 8).a, 0);
}
