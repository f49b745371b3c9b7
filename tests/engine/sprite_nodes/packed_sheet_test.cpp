/*
 * Packs three PNGs with the external sheet packer, loads the resulting sheet through the shared
 * frame cache, and compares rendered pixels with sprites made straight from the PNGs. The fixture
 * gives the test a temporary folder and sets the process-wide alpha and key state that the loader
 * reads. A round packs, sets the key if needed, loads, draws and then empties the caches, in that
 * order, because the next round reuses the same file names.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "sprite_test_util.h"

using namespace engine;
using sprite_test::dataPath;

namespace {

const std::string kPacker = std::string(LF_TEST_BINARY_DIR) + "/../tools/sheetpacker/sheetpacker";

class PackedSheetTest : public sprite_test::SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        char name[] = "/tmp/lf_sheet_XXXXXX";
        // mkdtemp replaces the X characters inside the array itself, so the name must be a
        // writable local, and folder has to copy it before SetUp returns.
        const char* made = mkdtemp(name);
        ASSERT_NE(made, nullptr);
        folder = std::string(made) + "/";
        CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    }
    void TearDown() override {
        CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
        // A failed ASSERT leaves the test body before its own key reset, so the key is cleared
        // here too.
        ZipUtils::ccSetPvrEncryptionKey(0, 0, 0, 0);
        std::system(("rm -rf '" + folder + "'").c_str());
        SpriteGLTest::TearDown();
    }

    // The options stay outside the quotes so that the shell splits them into separate arguments,
    // while the paths are quoted. True means the packer exited with status 0.
    bool pack(const std::string& options) {
        const std::string inputs = dataPath("packer_inputs");
        const std::string command = "'" + kPacker + "' --output '" + folder + "sheet' " + options + " '" +
                                    inputs + "/tall.png' '" + inputs + "/wide.png' '" + inputs +
                                    "/trimmed.png' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // The pixels of a 60x60 square around (cx, cy) after drawing the node there on black.
    static std::vector<uint8_t> drawn(CCNode* node, int cx, int cy) {
        // Clearing first keeps the previous drawing out of the comparison. For a centre of (100,
        // 100) the square read starts at (70, 70).
        clearTo(0, 0, 0, 0);
        node->setPosition(CCPoint(static_cast<float>(cx), static_cast<float>(cy)));
        node->visit();
        return lftest::readPixels(cx - 30, cy - 30, 60, 60);
    }

    std::string folder;
};

}  // namespace

// Sheets packed by the sheet packer (trimmed, turned, premultiplied, in a CCZ archive, in
// both property-list formats, enciphered or not) show every picture exactly as a sprite of
// the picture's own PNG does, alone and batched.
TEST_F(PackedSheetTest, EveryPictureLooksLikeItsFile) {
    struct Case {
        const char* options;
        bool key;
    } cases[] = {{"--format 3", false},
                 {"--format 2 --pvr 2", false},
                 {"--format 3 --key 0badc0de,5eed1234,cafef00d,13572468", true}};
    struct stat info;
    if (stat(kPacker.c_str(), &info) != 0) GTEST_SKIP() << "sheet packer not built";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(pack(c.options));
        // The key must be in place before the sheet loads; its four words repeat those of the
        // --key option in the same order.
        if (c.key) ZipUtils::ccSetPvrEncryptionKey(0x0badc0de, 0x5eed1234, 0xcafef00d, 0x13572468);
        const std::string plist = folder + "sheet.plist";
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        cache->addSpriteFramesWithFile(plist.c_str());
        ASSERT_EQ(cache->frameCount(), 3u);
        bool anyRotated = false;
        bool anyTrimmed = false;
        CCTexture2D* sheetTexture = nullptr;
        for (const char* name : {"tall.png", "wide.png", "trimmed.png"}) {
            SCOPED_TRACE(name);
            CCSpriteFrame* frame = cache->spriteFrameByName(name);
            ASSERT_NE(frame, nullptr);
            anyRotated |= frame->isRotated();
            anyTrimmed |= !frame->getOriginalSize().equals(frame->getRect().size);
            sheetTexture = frame->getTexture();

            CCSprite* fromSheet = CCSprite::createWithSpriteFrame(frame);
            CCSprite* fromFile = CCSprite::create(dataPath(std::string("packer_inputs/") + name).c_str());
            ASSERT_NE(fromSheet, nullptr);
            ASSERT_NE(fromFile, nullptr);
            // Nearest filtering on both textures keeps neighbouring sheet pixels from blending
            // into the edges, which would break the exact comparison.
            fromFile->getTexture()->setAliasTexParameters();
            frame->getTexture()->setAliasTexParameters();
            EXPECT_TRUE(fromSheet->getContentSize().equals(fromFile->getContentSize()));

            const std::vector<uint8_t> expected = drawn(fromFile, 100, 100);
            EXPECT_EQ(drawn(fromSheet, 100, 100), expected);

            CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(frame->getTexture());
            CCSprite* batched = CCSprite::createWithSpriteFrame(frame);
            batch->addChild(batched);
            // The sprite is moved and the batch stays put, so drawn() does not fit here; the same
            // square is read by hand.
            batched->setPosition(CCPoint(100, 100));
            clearTo(0, 0, 0, 0);
            batch->visit();
            EXPECT_EQ(lftest::readPixels(70, 70, 60, 60), expected);
        }
        // Without a turned and a trimmed picture among the three, the pixel comparisons would pass
        // without testing those paths.
        EXPECT_TRUE(anyRotated);
        EXPECT_TRUE(anyTrimmed);
        ASSERT_NE(sheetTexture, nullptr);
        EXPECT_TRUE(sheetTexture->hasPremultipliedAlpha());

        cache->removeSpriteFramesFromFile(plist.c_str());
        EXPECT_EQ(cache->frameCount(), 0u);
        // The texture is cached under its path, which the next round writes again; left in place,
        // the old pixels would be found instead.
        CCTextureCache::sharedTextureCache()->removeTextureForKey((folder + "sheet.pvr.ccz").c_str());
        ZipUtils::ccSetPvrEncryptionKey(0, 0, 0, 0);
    }
}
