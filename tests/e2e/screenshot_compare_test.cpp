/*
 * Checks PNG reading and screenshot comparison on pictures whose differences are known in advance.
 * A Python script draws them once for the whole suite into a shared temporary folder, and the
 * tests then look them up there by name. One test pins the verdict and the figures at the limits
 * of the tolerance, one compares decoded pixels across PNG layouts, and one reads back the files
 * written after a mismatch.
 */
#include "support/screenshot_compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_files.h"

namespace {

// Pictures are made by PIL, an independent PNG writer: a 100x50 gradient and changed copies.
const char* const kMakePictures = R"PY(
import sys
from PIL import Image
out = sys.argv[1]
base = Image.new("RGB", (100, 50))
base.putdata([((x * 5) % 256, (y * 9) % 256, (x * y) % 256) for y in range(50) for x in range(100)])
base.save(out + "base.png")
def changed(name, pixels, amount, channel=0):
    image = base.copy()
    for (x, y) in pixels:
        p = list(image.getpixel((x, y)))
        p[channel] = p[channel] + amount if p[channel] + amount <= 255 else p[channel] - amount
        image.putpixel((x, y), tuple(p))
    image.save(out + name)
everywhere = [(x, y) for y in range(50) for x in range(100)]
changed("all-within.png", everywhere, 8, 2)
changed("five-off.png", [(i * 7, 3) for i in range(5)], 9)
changed("six-off.png", [(i * 7, 3) for i in range(6)], 40, 1)
base.resize((100, 51)).save(out + "taller.png")
base.convert("RGBA").save(out + "rgba.png")
grey = Image.new("L", (100, 50))
grey.putdata([(x * 2) % 256 for y in range(50) for x in range(100)])
grey.save(out + "grey.png")
grey.convert("RGB").save(out + "grey-as-rgb.png")
grey.convert("I;16").point(lambda v: v * 257).save(out + "grey16.png")
base.quantize(16).save(out + "palette.png")
base.quantize(16).convert("RGB").save(out + "palette-as-rgb.png")
)PY";

class ScreenshotCompare : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so Python starts a single time and the tests
    // share its pictures, which they only read.
    static void SetUpTestSuite() {
        folder = new lftest::TempFolder("lf_shots");
        lftest::writeText(*folder / "make.py", kMakePictures);
        // The script joins file names to its argument by plain concatenation, so the folder's path
        // has to end in a slash for the pictures to land where at() looks. The single quotes keep
        // a path with spaces in one piece.
        const std::string command =
            "/usr/bin/python3 '" + (*folder / "make.py") + "' '" + folder->path() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string at(const std::string& name) { return *folder / name; }
    // Owned by the suite: set before the first test and deleted after the last. at() dereferences
    // it, so it can be called only between the two.
    static lftest::TempFolder* folder;
};

lftest::TempFolder* ScreenshotCompare::folder = nullptr;

// The tolerance's edges: a step of 8 everywhere passes, 0.1% of the pixels off passes, one
// pixel more fails, and a frame of another size never matches.
TEST_F(ScreenshotCompare, TheToleranceHoldsAtItsEdges) {
    // A frame has 100 * 50 = 5000 pixels, so 0.1% is 5 of them. A change of 8 leaves offPixels at
    // 0 even on every pixel, while 9 counts. The script subtracts where adding would pass 255, so
    // each changed channel differs by exactly the given amount.
    const struct {
        const char* picture;
        bool matches;
        std::size_t offPixels;
        int worst;
    } cases[] = {
        {"base.png", true, 0, 0},     {"rgba.png", true, 0, 0},      {"all-within.png", true, 0, 8},
        {"five-off.png", true, 5, 9}, {"six-off.png", false, 6, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const lftest::ScreenshotComparison result =
            lftest::compareScreenshot(at(c.picture), at("base.png"), "");
        EXPECT_EQ(result.matches, c.matches) << result.message;
        EXPECT_EQ(result.offPixels, c.offPixels);
        EXPECT_EQ(result.worstChannelDifference, c.worst);
        EXPECT_EQ(result.pixelCount, 5000u);
    }
    const lftest::ScreenshotComparison taller =
        lftest::compareScreenshot(at("taller.png"), at("base.png"), "");
    EXPECT_FALSE(taller.matches);
    EXPECT_NE(taller.message.find("100x51"), std::string::npos) << taller.message;
}

// Grey, 16-bit and palette files read as the same RGBA as their RGB copies.
TEST_F(ScreenshotCompare, EveryPngLayoutReadsAsRgba) {
    // The 16-bit copy holds v * 257, which puts v in both bytes: 200 becomes 51400, or 0xC8C8. Its
    // high byte is therefore exactly the 8-bit grey, and equality needs no rounding allowance.
    const struct {
        const char* picture;
        const char* asRgb;
    } cases[] = {{"grey.png", "grey-as-rgb.png"},
                 {"grey16.png", "grey-as-rgb.png"},
                 {"palette.png", "palette-as-rgb.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        lftest::RgbaImage image;
        lftest::RgbaImage rgb;
        std::string error;
        ASSERT_TRUE(lftest::readPng(at(c.picture), &image, &error)) << error;
        ASSERT_TRUE(lftest::readPng(at(c.asRgb), &rgb, &error)) << error;
        EXPECT_EQ(image.width, 100);
        EXPECT_EQ(image.height, 50);
        EXPECT_EQ(image.pixels, rgb.pixels);
    }
    lftest::RgbaImage none;
    std::string error;
    EXPECT_FALSE(lftest::readPng(at("missing.png"), &none, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
}

// A mismatch keeps the actual frame and a difference picture whose red marks exactly the
// pixels off, and names both in its message.
TEST_F(ScreenshotCompare, AMismatchKeepsTheFrameAndMarksTheDifferences) {
    lftest::TempFolder kept("lf_shots_kept");
    const lftest::ScreenshotComparison result =
        lftest::compareScreenshot(at("six-off.png"), at("base.png"), kept.path());
    ASSERT_FALSE(result.matches);
    EXPECT_EQ(result.keptActualPath, kept / "six-off-actual.png");
    EXPECT_EQ(result.differencePath, kept / "six-off-difference.png");
    EXPECT_NE(result.message.find(result.keptActualPath), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(result.differencePath), std::string::npos) << result.message;

    lftest::RgbaImage actual, original, difference;
    std::string error;
    ASSERT_TRUE(lftest::readPng(result.keptActualPath, &actual, &error)) << error;
    ASSERT_TRUE(lftest::readPng(at("six-off.png"), &original, &error)) << error;
    // Decoded pixels are compared, not file bytes, so the kept frame may be encoded differently.
    EXPECT_EQ(actual.pixels, original.pixels);
    ASSERT_TRUE(lftest::readPng(result.differencePath, &difference, &error)) << error;
    std::size_t red = 0;
    // Four bytes make one RGBA pixel, so i / 4 is its index counted row by row.
    for (std::size_t i = 0; i < difference.pixels.size(); i += 4) {
        const bool isRed =
            difference.pixels[i] == 255 && difference.pixels[i + 1] == 0 && difference.pixels[i + 2] == 0;
        if (!isRed) continue;
        ++red;
        const std::size_t pixel = i / 4;
        // The changed pixels sit in row 3 at columns 0, 7, ... 35. The last has index 335: 335 /
        // 100 is row 3, and 335 % 100 is column 35, a multiple of 7.
        EXPECT_EQ(pixel / 100, 3u);
        EXPECT_EQ(pixel % 100 % 7, 0u);
    }
    EXPECT_EQ(red, 6u);
}

}  // namespace
