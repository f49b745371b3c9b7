#pragma once
// Screenshots against reference PNGs, channel by channel with a tolerance: llvmpipe draws the
// same frame every time, but a driver update may move a few edges by a step or two. On a
// mismatch the actual frame and a picture of the differences are kept for a person to look at.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lftest {

// 8-bit RGBA, rows top down.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Reads any PNG (palette, grey, 16-bit, with or without alpha) as 8-bit RGBA.
bool readPng(const std::string& path, RgbaImage* image, std::string* error);
bool writePng(const std::string& path, const RgbaImage& image, std::string* error);

struct ScreenshotTolerance {
    // A pixel is off when any of its channels differs by more than this.
    int maxChannelDifference = 8;
    // The frame still matches with at most this share of its pixels off.
    double maxOffPixelShare = 0.001;
};

struct ScreenshotComparison {
    bool matches = false;
    // Why it does not match, with the paths of the kept files; empty on a match.
    std::string message;
    int worstChannelDifference = 0;
    std::size_t offPixels = 0;
    std::size_t pixelCount = 0;
    // Kept only on a mismatch (when a failure folder was given).
    std::string keptActualPath;
    std::string differencePath;
};

// The comparison of two pictures of one size; a size mismatch never matches.
ScreenshotComparison compareImages(const RgbaImage& actual, const RgbaImage& reference,
                                   const ScreenshotTolerance& tolerance = ScreenshotTolerance());

// The difference picture: the actual frame dimmed to a quarter, pixels off in red, pixels that
// differ within the tolerance in yellow. Sizes must match.
RgbaImage differenceImage(const RgbaImage& actual, const RgbaImage& reference,
                          const ScreenshotTolerance& tolerance = ScreenshotTolerance());

// Compares the PNG files. On a mismatch and with a failure folder, copies the actual frame
// there as NAME-actual.png and writes NAME-difference.png (NAME: the actual file's name
// without ".png"); the message names both.
ScreenshotComparison compareScreenshot(const std::string& actualPath, const std::string& referencePath,
                                       const std::string& failureFolder,
                                       const ScreenshotTolerance& tolerance = ScreenshotTolerance());

}  // namespace lftest
