#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "texture_test_util.h"

using namespace engine;
using texture_test::dataPath;
using texture_test::readFile;
using texture_test::TempFolder;
using texture_test::writeFile;

namespace {

class TextureCacheTest : public texture_test::TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        m_savedPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
        CCFileUtils::sharedFileUtils()->setSearchPaths({dataPath("")});
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        cache = CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        CCFileUtils::sharedFileUtils()->setSearchPaths(m_savedPaths);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        TextureGLTest::TearDown();
    }

    CCTextureCache* cache = nullptr;

private:
    std::vector<std::string> m_savedPaths;
};

}  // namespace

// One file, one texture: relative and full names share it, and a second request does not
// read the file again.
TEST_F(TextureCacheTest, SharesOneTexturePerFullPath) {
    CCTexture2D* byName = cache->addImage("quad.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getPixelsWide(), 4u);
    EXPECT_EQ(cache->addImage(dataPath("quad.png").c_str()), byName);
    EXPECT_EQ(cache->textureForKey("quad.png"), byName);
    EXPECT_EQ(cache->textureForKey(dataPath("quad.png").c_str()), byName);

    // The entry answers without the file: a copy removed after loading still hits.
    TempFolder folder;
    const std::string copy = folder / "copy.png";
    writeFile(copy, readFile(dataPath("quad.png")));
    CCTexture2D* first = cache->addImage(copy.c_str());
    ASSERT_NE(first, nullptr);
    std::remove(copy.c_str());
    EXPECT_EQ(cache->addImage(copy.c_str()), first);
}

// The loader is picked by the final file name's suffix, in any case; folder names play no
// part.
TEST_F(TextureCacheTest, PicksTheLoaderByTheFileNameSuffix) {
    CCTexture2D* upper = cache->addImage("upper.PNG");
    ASSERT_NE(upper, nullptr);
    EXPECT_FALSE(upper->hasMipmaps());

    for (const char* pvr :
         {"chain_plain.pvr.ccz", "chain_gz.pvr.gz", "chain_v3.pvr", "CHAIN_UPPER.PVR.CCZ"}) {
        CCTexture2D* texture = cache->addImage(pvr);
        ASSERT_NE(texture, nullptr) << pvr;
        EXPECT_TRUE(texture->hasMipmaps()) << pvr;
    }

    // A PNG below a folder named like a PVR file is still a PNG.
    CCTexture2D* inside = cache->addImage("art.pvr/inside.png");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getPixelsWide(), 4u);
    EXPECT_EQ(inside->getPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);

    // A PNG named .pvr is not a PVR file; an ETC file never loads here.
    TempFolder folder;
    writeFile(folder / "misnamed.pvr", readFile(dataPath("quad.png")));
    writeFile(folder / "texture.pkm", std::vector<unsigned char>(64, 0));
    const unsigned int before = cache->count();
    EXPECT_EQ(cache->addImage((folder / "misnamed.pvr").c_str()), nullptr);
    EXPECT_EQ(cache->addImage((folder / "texture.pkm").c_str()), nullptr);
    EXPECT_EQ(cache->count(), before);
}

// Failed loads return null and cache nothing, so a later call tries again.
TEST_F(TextureCacheTest, FailedLoadsCacheNothing) {
    TempFolder folder;
    const std::string path = folder / "late.png";
    EXPECT_EQ(cache->addImage(path.c_str()), nullptr);
    EXPECT_EQ(cache->addImage("missing.pvr.ccz"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->addImage(nullptr), nullptr);
    EXPECT_EQ(cache->count(), 0u);

    // A PVR file without levels is a failure, not an empty texture.
    std::vector<unsigned char> empty = readFile(dataPath("chain_v2.pvr"));
    empty.resize(52);
    empty[20] = empty[21] = empty[22] = empty[23] = 0;
    writeFile(folder / "empty.pvr", empty);
    EXPECT_EQ(cache->addImage((folder / "empty.pvr").c_str()), nullptr);
    EXPECT_EQ(cache->count(), 0u);

    writeFile(path, readFile(dataPath("quad.png")));
    EXPECT_NE(cache->addImage(path.c_str()), nullptr);
    EXPECT_EQ(cache->count(), 1u);
}

// A removed texture lives on in its users; the next request loads a new one.
TEST_F(TextureCacheTest, RemovedTexturesLiveOnInTheirUsers) {
    CCTexture2D* old = cache->addImage("quad.png");
    ASSERT_NE(old, nullptr);
    old->retain();
    const GLuint name = old->getName();
    cache->removeTextureForKey("quad.png");
    cache->removeTextureForKey(nullptr);
    EXPECT_EQ(cache->textureForKey("quad.png"), nullptr);
    EXPECT_TRUE(glIsTexture(name));
    CCTexture2D* fresh = cache->addImage("quad.png");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_NE(fresh->getName(), name);
    old->release();
    EXPECT_FALSE(glIsTexture(name));
}

// Caller-supplied images: cached under a key, or handed over uncached; an image that cannot
// become a texture gives null and leaves no entry.
TEST_F(TextureCacheTest, CallerImages) {
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255};
    CCImage* image = new CCImage();
    ASSERT_TRUE(
        image->initWithImageData(const_cast<unsigned char*>(white), 16, CCImage::kFmtRawData, 2, 2, 8));

    CCTexture2D* keyed = cache->addUIImage(image, "cc_2x2_white_image");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->textureForKey("cc_2x2_white_image"), keyed);
    EXPECT_EQ(cache->addUIImage(image, "cc_2x2_white_image"), keyed);

    CCTexture2D* owned = cache->addUIImage(image, nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->retainCount(), 1u);
    EXPECT_EQ(cache->count(), 1u);
    owned->release();

    CCImage* empty = new CCImage();
    EXPECT_EQ(cache->addUIImage(empty, "broken"), nullptr);
    EXPECT_EQ(cache->textureForKey("broken"), nullptr);
    EXPECT_EQ(cache->addUIImage(nullptr, "none"), nullptr);
    EXPECT_EQ(cache->count(), 1u);
    empty->release();
    image->release();
}

// The singleton goes away with its textures and comes back empty.
TEST_F(TextureCacheTest, PurgeReleasesEveryTexture) {
    CCTexture2D* texture = cache->addImage("quad.png");
    ASSERT_NE(texture, nullptr);
    const GLuint name = texture->getName();
    CCTextureCache::purgeSharedTextureCache();
    EXPECT_FALSE(glIsTexture(name));
    cache = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(cache->count(), 0u);
}
