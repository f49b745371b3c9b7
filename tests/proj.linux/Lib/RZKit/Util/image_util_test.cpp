/*
 * Checks which file the image cache picks for a name and how the resizer scales and places what it
 * draws. An independent encoder writes files of known size and colour into a temporary resource
 * folder, so the width tells which file was read and single pixels tell what was drawn where. The
 * cache is one shared object and the director's scale factor is global; both affect the result of
 * a lookup, so the fixture resets them around each test. The resize tests build on the same
 * fixture and load their sources through the cache without storing them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AppController.h"
#include "Lib/RZKit/Util/RZImageCache.h"
#include "Lib/RZKit/Util/RZImageResize.h"
#include "engine/CCDirector.h"
#include "engine/engine.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "support/temp_files.h"

using engine::CCImage;
using engine::CCSize;
using razorbill::RZImageCache;
using razorbill::RZImageResize;

namespace {

// Writes a PNG or JPEG of one colour with PIL, an independent encoder.
void makeImage(const std::string& path, int width, int height, const char* colour) {
    // The shell command wraps the script in double quotes and the script uses single quotes for
    // its strings, so the path and the colour must contain neither kind.
    const std::string script = "from PIL import Image; Image.new('RGB', (" + std::to_string(width) + ", " +
                               std::to_string(height) + "), '" + colour + "').save('" + path + "')";
    // A failed assertion ends only this helper, not the test that called it, which then goes on
    // without the file.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0) << path;
}

// 8-bit RGBA of one pixel (top-left origin).
struct Pixel {
    int r, g, b, a;
};
Pixel pixelOf(CCImage* image, int x, int y) {
    // Four bytes a pixel, row by row: in an image 40 wide, pixel (5, 10) starts at byte (10 * 40 +
    // 5) * 4 = 1620. Both coordinates must lie inside the image.
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before it is replaced, so that TearDown can put it back for tests of other suites
        // in the same process.
        previousRoot = engine::CCFileUtilsLinux::getResourceRoot();
        engine::CCFileUtilsLinux::setResourceRoot(resources.path());
        makeImage(resources / "plain.png", 4, 2, "red");
        makeImage(resources / "plain@2x.png", 8, 4, "blue");
        // There is no plain "retina.png" or "photo.jpeg", so these two names can be found only
        // through their "@2x" files.
        makeImage(resources / "retina@2x.png", 8, 4, "green");
        makeImage(resources / "photo@2x.jpeg", 6, 6, "white");
        engine::CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
    }
    void TearDown() override {
        // The cache gives up its images first and the pool is emptied last, so objects still
        // waiting in the pool do not carry over into the next test.
        RZImageCache::purgeSharedImageCache();
        engine::CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
        engine::CCFileUtilsLinux::setResourceRoot(previousRoot);
        engine::CCPoolManager::purgePoolManager();
    }

    // Asked for anew on each call, because a purge replaces the shared object and a stored pointer
    // would still lead to the old one.
    RZImageCache* cache() { return RZImageCache::sharedImageCache(); }

    lftest::TempFolder resources{"lf_imagecache"};
    std::string previousRoot;
};

TEST_F(ImageCacheTest, NameWithoutExtensionGetsPngAndPlainFileIsPreferred) {
    // At this scale the "@2x" file would be allowed as well, so a width of 4 and not 8 proves that
    // the plain file comes first.
    engine::CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    CCImage* image = cache()->imageNamed("plain", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(cache()->imageForKey("plain.png"), image);
    // Found in the cache the next time, whatever the files do.
    EXPECT_EQ(cache()->imageNamed("plain.png", false), image);
}

TEST_F(ImageCacheTest, TwoXFileIsUsedOnlyOnAScaleTwoScreenWhenThePlainOneIsMissing) {
    // At scale 1 the "@2x" file is not considered. The miss is not remembered either, since the
    // same name succeeds below once the scale is 2.
    EXPECT_EQ(cache()->imageNamed("retina", true), nullptr);
    engine::CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    CCImage* image = cache()->imageNamed("retina", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 8);
    // Remembered under the name with ".png".
    EXPECT_EQ(cache()->imageForKey("retina.png"), image);
    // "@2x" goes before ".jpeg".
    CCImage* photo = cache()->imageNamed("photo.jpeg", false);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getWidth(), 6);
    // The photo was loaded with false and is not stored, so "retina.png" stays the only entry.
    EXPECT_EQ(cache()->count(), 1u);
}

TEST_F(ImageCacheTest, TwoXLoaderTriesTheTwoXFileAtAnyScale) {
    // SetUp left the scale at 1, where imageNamed() finds nothing for this name; this loader still
    // returns the image that is 8 wide.
    CCImage* image = cache()->imageNamed2x("retina", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 8);
    EXPECT_EQ(cache()->count(), 0u);
    EXPECT_EQ(cache()->imageNamed(nullptr, true), nullptr);
}

TEST_F(ImageCacheTest, FilePathsAreReadAndRemembered) {
    const std::string path = resources / "plain.png";
    CCImage* image = cache()->imageWithFilePath(path.c_str(), true);
    ASSERT_NE(image, nullptr);
    // The remembered image is returned for the same path, even by the 2x loader and even when it
    // is told not to store.
    EXPECT_EQ(cache()->imageWithFilePath2x(path.c_str(), false), image);
    EXPECT_EQ(cache()->imageWithFilePath((resources / "none.png").c_str(), true), nullptr);
    EXPECT_EQ(cache()->count(), 1u);
}

TEST_F(ImageCacheTest, KeysAndRemovals) {
    auto* image = new CCImage();
    auto* other = new CCImage();
    cache()->addImage(image, "a");
    cache()->addImage(image, "b");
    cache()->addImage(other, "c");
    cache()->addImage(nullptr, "d");
    cache()->addImage(image, nullptr);
    // Entries are counted by key, not by image: one image under "a" and "b" and another under "c"
    // make 3. A null image or a null key adds nothing.
    EXPECT_EQ(cache()->count(), 3u);
    // Removing by image drops each key it is stored under, here "a" and "b", so the count falls
    // from 3 to 1.
    cache()->removeImage(image);
    EXPECT_EQ(cache()->count(), 1u);
    EXPECT_EQ(cache()->imageForKey("a"), nullptr);

    // Unused: held by nothing but the cache.
    cache()->addImage(image, "a");
    // The test gives up the reference it got from new, and the pool is emptied so that no pending
    // release still counts as a holder. The other image stays in the cache because the test still
    // holds it.
    image->release();
    engine::CCPoolManager::purgePoolManager();
    cache()->removeUnusedImages();
    EXPECT_EQ(cache()->count(), 1u);
    EXPECT_EQ(cache()->imageForKey("c"), other);
    engine::CCPoolManager::purgePoolManager();
    cache()->removeImageForKey("c");
    cache()->removeImageForKey(nullptr);
    EXPECT_EQ(cache()->count(), 0u);
    // Balances the new at the top; the cache dropped its own reference when "c" was removed.
    other->release();

    // The purge makes a new, empty cache.
    cache()->imageNamed("plain", true);
    // The entry stored just before matters: without it, a count of 0 would prove nothing about the
    // purge.
    RZImageCache::purgeSharedImageCache();
    EXPECT_EQ(cache()->count(), 0u);
}

TEST_F(ImageCacheTest, AMemoryWarningDropsTheWholeCache) {
    AppController controller;
    ASSERT_NE(cache()->imageNamed("plain", true), nullptr);
    // Confirms that there is something to drop, since the last check would also pass on a cache
    // that had been empty all along.
    ASSERT_EQ(cache()->count(), 1u);
    controller.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(cache()->count(), 0u) << "the next cache is a new, empty one";
}

class ImageResizeTest : public ImageCacheTest {
protected:
    // 100 x 50: left half red, right half blue.
    CCImage* halves() {
        // The paste box is left, top, right, bottom with the last two excluded, so blue starts at
        // column 50. PNG is lossless and keeps both colours exact.
        const std::string script =
            "from PIL import Image; im = Image.new('RGB', (100, 50), 'red'); "
            "im.paste((0, 0, 255), (50, 0, 100, 50)); im.save('" +
            (resources / "halves.png") + "')";
        EXPECT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0);
        return cache()->imageWithFilePath((resources / "halves.png").c_str(), false);
    }
};

TEST_F(ImageResizeTest, FitKeepsTheAspect) {
    // Width allows 40 / 100 = 0.4 and height 40 / 50 = 0.8. Fitting takes the smaller one, which
    // gives 40 x 20.
    CCImage* fitted = RZImageResize::imageWithImageScaledToFitToSize(halves(), CCSize(40, 40));
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->getWidth(), 40);
    EXPECT_EQ(fitted->getHeight(), 20);
    // The colours meet at column 20 of the result. Columns 5 and 35 are well away from it, and the
    // limits of 240 and 15 leave room for smoothing by the scaler.
    const Pixel left = pixelOf(fitted, 5, 10);
    const Pixel right = pixelOf(fitted, 35, 10);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_GT(right.b, 240);
    EXPECT_EQ(right.a, 255);
}

TEST_F(ImageResizeTest, SmallImageIsCopiedUnchanged) {
    makeImage(resources / "small.png", 10, 10, "red");
    CCImage* small = cache()->imageWithFilePath((resources / "small.png").c_str(), false);
    CCImage* copy = RZImageResize::imageWithImageScaledToFitToSize(small, CCSize(40, 40));
    ASSERT_NE(copy, nullptr);
    // Both ratios would be 4, but nothing is enlarged. The caller gets a separate image of the
    // same size, so it never shares the source; filling keeps the size too.
    EXPECT_NE(copy, small);
    EXPECT_EQ(copy->getWidth(), 10);
    EXPECT_EQ(copy->getHeight(), 10);
    EXPECT_EQ(pixelOf(copy, 3, 3).r, 255);
    EXPECT_EQ(RZImageResize::imageWithImageScaledToFillToSize(small, CCSize(40, 40))->getWidth(), 10);
}

TEST_F(ImageResizeTest, FillScalesByTheLargerRatioAndCentres) {
    // 0.8 -> 80 x 40 drawn at x = -20: the red half covers 0..20, the blue half 20..40.
    CCImage* filled = RZImageResize::imageWithImageScaledToFillToSize(halves(), CCSize(40, 40));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->getWidth(), 40);
    EXPECT_EQ(filled->getHeight(), 40);
    EXPECT_GT(pixelOf(filled, 10, 20).r, 240);
    EXPECT_GT(pixelOf(filled, 30, 20).b, 240);
    // Row 39 is the last one, so this shows that the drawing reaches the bottom edge and leaves no
    // strip of canvas.
    EXPECT_GT(pixelOf(filled, 30, 39).b, 240);
    EXPECT_EQ(pixelOf(filled, 0, 0).a, 255);
}

TEST_F(ImageResizeTest, ScaleTwoScreenDrawsTwiceThePixelsOpaque) {
    engine::CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    CCImage* fitted = RZImageResize::imageWithImageScaledToFitToSize(halves(), CCSize(40, 40));
    ASSERT_NE(fitted, nullptr);
    // Sizes are given in points: the fitted 40 x 20 becomes 80 x 40 pixels at scale 2.
    EXPECT_EQ(fitted->getWidth(), 80);
    EXPECT_EQ(fitted->getHeight(), 40);
    // Drawn into a smaller rectangle, the rest of the opaque canvas is black.
    CCImage* boxed = RZImageResize::imageWithImageScaledToSizeInRect(halves(), CCSize(20, 20),
                                                                     engine::CCRect(0, 0, 10, 10));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getWidth(), 40);
    // The canvas is 40 x 40 pixels and the rectangle of 10 x 10 points covers only the first 20
    // pixels each way, so (30, 30) lies outside the drawing.
    const Pixel outside = pixelOf(boxed, 30, 30);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);
    EXPECT_EQ(outside.a, 255);
}

TEST_F(ImageResizeTest, NothingToDrawGivesNull) {
    EXPECT_EQ(RZImageResize::imageWithImageScaledToFitToSize(nullptr, CCSize(40, 40)), nullptr);
    // The canvas size is checked as well as the source: a width of zero and a width of a million
    // points both give null, although the image is valid.
    EXPECT_EQ(
        RZImageResize::imageWithImageScaledToSizeInRect(halves(), CCSize(0, 10), engine::CCRect(0, 0, 1, 1)),
        nullptr);
    EXPECT_EQ(RZImageResize::imageWithImageScaledToSizeInRect(halves(), CCSize(1e6f, 10),
                                                              engine::CCRect(0, 0, 1, 1)),
              nullptr);
}

}  // namespace
