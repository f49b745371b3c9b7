#include <gtest/gtest.h>

#include <string>

#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "sprite_test_util.h"

using namespace engine;
using sprite_test::dataPath;

namespace {

class SpriteFrameCacheTest : public sprite_test::SpriteGLTest {
protected:
    CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }
    CCSpriteFrame* frame(const char* name) { return cache()->spriteFrameByName(name); }
};

void expectRect(const CCRect& rect, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(rect.origin.x, x);
    EXPECT_FLOAT_EQ(rect.origin.y, y);
    EXPECT_FLOAT_EQ(rect.size.width, w);
    EXPECT_FLOAT_EQ(rect.size.height, h);
}

struct FormatCase {
    const char* file;
    bool hasRotatedFrame;
    bool hasAliases;
};

class SheetFormatTest : public SpriteFrameCacheTest, public ::testing::WithParamInterface<FormatCase> {};

}  // namespace

// Every format yields the same frames from its own keys; only format 2 and 3 rotate, only
// format 3 has aliases, and format 0's negative original size reads as its absolute value.
TEST_P(SheetFormatTest, FramesCarryTheSheetsValues) {
    const FormatCase& c = GetParam();
    cache()->addSpriteFramesWithFile(dataPath(c.file).c_str());
    ASSERT_TRUE(cache()->isFileLoaded(dataPath(c.file).c_str()));

    CCSpriteFrame* red = frame("red.png");
    ASSERT_NE(red, nullptr);
    expectRect(red->getRectInPixels(), 0, 0, 16, 8);
    EXPECT_FALSE(red->isRotated());
    ASSERT_NE(red->getTexture(), nullptr);
    EXPECT_EQ(red->getTexture()->getPixelsWide(), 64u);

    CCSpriteFrame* trim = frame("trim.png");
    ASSERT_NE(trim, nullptr);
    expectRect(trim->getRectInPixels(), 0, 16, 16, 8);
    EXPECT_FLOAT_EQ(trim->getOffsetInPixels().x, 4);
    EXPECT_FLOAT_EQ(trim->getOffsetInPixels().y, -2);
    EXPECT_FLOAT_EQ(trim->getOriginalSizeInPixels().width, 32);
    EXPECT_FLOAT_EQ(trim->getOriginalSizeInPixels().height, 32);

    CCSpriteFrame* quads = frame("quads.png");
    if (c.hasRotatedFrame) {
        ASSERT_NE(quads, nullptr);
        EXPECT_TRUE(quads->isRotated());
        expectRect(quads->getRectInPixels(), 16, 0, 8, 16);
    } else {
        EXPECT_EQ(quads, nullptr);
    }
    EXPECT_EQ(frame("alias_red.png") == red, c.hasAliases);
    EXPECT_EQ(frame("alias_red.png") != nullptr, c.hasAliases);
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetFormatTest,
                         ::testing::Values(FormatCase{"format0.plist", false, false},
                                           FormatCase{"format1.plist", false, false},
                                           FormatCase{"format2.plist", true, false},
                                           FormatCase{"format3.plist", true, true},
                                           FormatCase{"format3_binary.plist", true, true}));

// A format 1 frame never rotates, even with "rotated" true in it; the sheet's format decides.
TEST_F(SpriteFrameCacheTest, FormatOneIgnoresRotatedKey) {
    CCDictionary* frames = new CCDictionary();
    CCDictionary* entry = new CCDictionary();
    entry->setObject(CCString::create("{{0,0},{4,4}}"), "frame");
    entry->setObject(CCString::create("1"), "rotated");
    frames->setObject(entry, "r.png");
    CCDictionary* metadata = new CCDictionary();
    metadata->setObject(CCString::create("1"), "format");
    CCDictionary* sheet = new CCDictionary();
    sheet->setObject(frames, "frames");
    sheet->setObject(metadata, "metadata");
    cache()->addSpriteFramesWithDictionary(sheet, nullptr);
    ASSERT_NE(frame("r.png"), nullptr);
    EXPECT_FALSE(frame("r.png")->isRotated());

    metadata->setObject(CCString::create("2"), "format");
    frames->setObject(entry, "r2.png");
    cache()->addSpriteFramesWithDictionary(sheet, nullptr);
    ASSERT_NE(frame("r2.png"), nullptr);
    EXPECT_TRUE(frame("r2.png")->isRotated());
    EXPECT_FALSE(frame("r.png")->isRotated());  // first definition stays
    for (CCObject* o : {static_cast<CCObject*>(frames), static_cast<CCObject*>(entry),
                        static_cast<CCObject*>(metadata), static_cast<CCObject*>(sheet)}) {
        o->release();
    }
}

// Loading twice adds once; after removal the sheet loads again; the alias dies with it.
TEST_F(SpriteFrameCacheTest, LoadOnceRemoveAndReload) {
    const std::string path = dataPath("format3.plist");
    cache()->addSpriteFramesWithFile(path.c_str());
    CCSpriteFrame* first = frame("red.png");
    ASSERT_NE(first, nullptr);
    const unsigned int count = cache()->frameCount();
    cache()->addSpriteFramesWithFile(path.c_str());
    EXPECT_EQ(cache()->frameCount(), count);
    EXPECT_EQ(frame("red.png"), first);

    cache()->removeSpriteFramesFromFile(path.c_str());
    EXPECT_EQ(frame("red.png"), nullptr);
    EXPECT_EQ(frame("alias_red.png"), nullptr);
    EXPECT_EQ(cache()->frameCount(), 0u);
    EXPECT_FALSE(cache()->isFileLoaded(path.c_str()));

    cache()->addSpriteFramesWithFile(path.c_str());
    EXPECT_NE(frame("red.png"), nullptr);
    EXPECT_NE(frame("alias_red.png"), nullptr);
}

// The same file through two spellings of its path is read twice; cached names are skipped.
TEST_F(SpriteFrameCacheTest, SameFileByTwoPathsIsReadTwiceFramesOnce) {
    const std::string direct = dataPath("format2.plist");
    const std::string roundabout = dataPath("damaged/../format2.plist");
    cache()->addSpriteFramesWithFile(direct.c_str());
    CCSpriteFrame* red = frame("red.png");
    const unsigned int count = cache()->frameCount();
    cache()->addSpriteFramesWithFile(roundabout.c_str());
    EXPECT_TRUE(cache()->isFileLoaded(roundabout.c_str()));
    EXPECT_EQ(cache()->frameCount(), count);
    EXPECT_EQ(frame("red.png"), red);
}

// Removing one sheet leaves the frames another sheet defined, though it lists the same
// names, and removes only its own aliases.
TEST_F(SpriteFrameCacheTest, RemovingOneSheetKeepsAnothersFrames) {
    const std::string first = dataPath("format3.plist");
    const std::string second = dataPath("other.plist");
    cache()->addSpriteFramesWithFile(first.c_str());
    cache()->addSpriteFramesWithFile(second.c_str());
    CCSpriteFrame* red = frame("red.png");
    ASSERT_NE(red, nullptr);
    expectRect(red->getRectInPixels(), 0, 0, 16, 8);  // the first sheet's definition
    ASSERT_NE(frame("other.png"), nullptr);
    EXPECT_EQ(frame("other_alias"), frame("other.png"));
    // A skipped definition brings no aliases either.
    EXPECT_EQ(frame("other_alias_of_red"), nullptr);

    cache()->removeSpriteFramesFromFile(second.c_str());
    EXPECT_EQ(frame("red.png"), red);
    EXPECT_EQ(frame("alias_red.png"), red);
    EXPECT_EQ(frame("other.png"), nullptr);
    EXPECT_EQ(frame("other_alias"), nullptr);

    cache()->removeSpriteFramesFromFile(first.c_str());
    EXPECT_EQ(frame("red.png"), nullptr);
    EXPECT_EQ(cache()->frameCount(), 0u);
    EXPECT_EQ(cache()->aliasCount(), 0u);
}

// Without "metadata" the texture is the property list's name with ".png"; only a dot of the
// final file name starts its extension, not one in a folder name.
TEST_F(SpriteFrameCacheTest, TextureNamedLikeTheSheet) {
    cache()->addSpriteFramesWithFile(dataPath("format0.plist").c_str());
    ASSERT_NE(frame("red.png"), nullptr);
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey(dataPath("format0.png").c_str()), nullptr);
    cache()->removeSpriteFramesFromFile(dataPath("format0.plist").c_str());

    cache()->addSpriteFramesWithFile(dataPath("dotted.dir/noext").c_str());
    ASSERT_NE(frame("red.png"), nullptr);
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey(dataPath("dotted.dir/noext.png").c_str()),
              nullptr);
}

// A sheet whose texture cannot be loaded adds nothing and can be tried again; a texture name
// leaving the sheet's folder is not followed.
TEST_F(SpriteFrameCacheTest, SheetWithoutTextureAddsNothing) {
    for (const char* name : {"missing_texture.plist", "climbing.plist", "no_such_sheet.plist"}) {
        SCOPED_TRACE(name);
        cache()->addSpriteFramesWithFile(dataPath(name).c_str());
        EXPECT_EQ(cache()->frameCount(), 0u);
        EXPECT_FALSE(cache()->isFileLoaded(dataPath(name).c_str()));
    }
}

// Frames hold point values of pixel values divided by the content scale factor.
TEST_F(SpriteFrameCacheTest, PointsFollowTheContentScale) {
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    CCSpriteFrame* f = CCSpriteFrame::createWithTexture(nullptr, CCRect(10, 20, 64, 32), false,
                                                        CCPoint(4, -6), CCSize(80, 40));
    expectRect(f->getRect(), 5, 10, 32, 16);
    EXPECT_FLOAT_EQ(f->getOffset().x, 2);
    EXPECT_FLOAT_EQ(f->getOffset().y, -3);
    EXPECT_FLOAT_EQ(f->getOriginalSize().width, 40);

    // A copy keeps the pixel values and shares the texture.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(dataPath("sheet.png").c_str());
    f->setTexture(texture);
    CCSpriteFrame* copy = static_cast<CCSpriteFrame*>(f->copy());
    expectRect(copy->getRectInPixels(), 10, 20, 64, 32);
    EXPECT_EQ(copy->getTexture(), texture);
    copy->release();
}

// Damaged sheets load what they can and never read out of bounds (run under ASan/UBSan).
TEST_F(SpriteFrameCacheTest, DamagedSheetsFailCleanly) {
    const struct {
        const char* file;
        unsigned int maxFrames;
    } cases[] = {
        {"damaged/truncated.plist", 0},          {"damaged/binary_truncated.plist", 0},
        {"damaged/binary_bad_trailer.plist", 0}, {"damaged/garbage.plist", 0},
        {"damaged/frames_is_array.plist", 0},    {"damaged/frame_is_text.plist", 0},
        {"damaged/format_99.plist", 0},          {"damaged/format_negative.plist", 0},
        {"damaged/metadata_is_text.plist", 3},   {"damaged/wrong_types.plist", 2},
    };
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(dataPath("sheet.png").c_str());
    ASSERT_NE(texture, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dataPath(c.file);
        cache()->addSpriteFramesWithFile(path.c_str(), texture);
        EXPECT_LE(cache()->frameCount(), c.maxFrames);
        cache()->removeSpriteFramesFromFile(path.c_str());
        EXPECT_EQ(cache()->frameCount(), 0u);
    }
    // Values of the wrong kind read as missing; the one text alias is kept.
    cache()->addSpriteFramesWithFile(dataPath("damaged/wrong_types.plist").c_str(), texture);
    ASSERT_NE(frame("types.png"), nullptr);
    EXPECT_EQ(frame("ok_alias"), frame("aliases.png"));
}

// Removal by dictionary takes the listed frames added without a sheet file, never those a
// loaded sheet file still holds.
TEST_F(SpriteFrameCacheTest, RemovalByDictionarySparesLoadedSheets) {
    CCDictionary* sheet =
        CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(dataPath("other.plist"));
    ASSERT_NE(sheet, nullptr);
    cache()->addSpriteFramesWithFile(dataPath("format3.plist").c_str());
    cache()->addSpriteFramesWithDictionary(sheet, nullptr);
    CCSpriteFrame* red = frame("red.png");
    ASSERT_NE(frame("other.png"), nullptr);
    ASSERT_NE(frame("other_alias"), nullptr);

    cache()->removeSpriteFramesFromDictionary(sheet);
    EXPECT_EQ(frame("other.png"), nullptr);
    EXPECT_EQ(frame("other_alias"), nullptr);
    EXPECT_EQ(frame("red.png"), red);
    EXPECT_EQ(frame("alias_red.png"), red);
    sheet->release();
}
