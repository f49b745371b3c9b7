// Images written by PIL, ImageMagick, cwebp and tiffcp (data/make_fixtures.py), decoded,
// damaged and saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header does not ship with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCImageCodecs.h"
#include "engine/platform/resource_test_util.h"

using engine::CCImage;
using resource_test::dataFolder;
using resource_test::readFile;
using resource_test::TempFolder;

namespace {

struct Rgba {
    int r, g, b, a;
};

// Rows follow each other without padding, four bytes to a pixel in R, G, B, A order, so in a
// 4-wide image the pixel at (3,1) starts at byte (1 * 4 + 3) * 4 = 28. Nothing is bounds-checked,
// and a failed decode leaves getData() null, so callers assert the decode first.
Rgba pixel(CCImage& image, int x, int y) {
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectPixel(CCImage& image, int x, int y, Rgba want, int tolerance, const std::string& what) {
    const Rgba got = pixel(image, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << what << " at " << x << "," << y;
}

// Works on a copy, so the caller's bytes stay intact whatever the decoder does with its input. The
// copy is gone on return, so an image has to own its pixels by then. Empty input is passed as a
// null pointer with length 0.
bool decode(CCImage& image, const std::vector<unsigned char>& bytes,
            CCImage::EImageFormat format = CCImage::kFmtUnKnown) {
    std::vector<unsigned char> copy = bytes;
    return image.initWithImageData(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()),
                                   format);
}

// The 4 x 2 fixture after premultiplication.
const Rgba kPremultiplied[8] = {{255, 0, 0, 255},     {0, 255, 0, 255}, {0, 0, 255, 255},
                                {128, 128, 128, 128}, {0, 0, 0, 0},     {128, 128, 128, 255},
                                {200, 100, 50, 255},  {64, 0, 0, 64}};
// The same eight pixels before premultiplication, row by row: index i is x = i % 4, y = i / 4.
// White at alpha 128 becomes 255 * 128 / 255 = 128 in each colour above, and red at alpha 64
// becomes 64; opaque pixels are equal in both tables.
const Rgba kStraight[8] = {{255, 0, 0, 255}, {0, 255, 0, 255},     {0, 0, 255, 255},    {255, 255, 255, 128},
                           {0, 0, 0, 0},     {128, 128, 128, 255}, {200, 100, 50, 255}, {255, 0, 0, 64}};

// A PNG of the given size with a valid header and one empty data chunk.
std::vector<unsigned char> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // The chunk type and its 13 data bytes share one array because the CRC covers both, but not
    // the length. After width and height come bit depth 8, colour type 6 (RGBA), and zero for
    // compression, filter and interlace.
    const unsigned char ihdr[17] = {'I',
                                    'H',
                                    'D',
                                    'R',
                                    static_cast<unsigned char>(width >> 24),
                                    static_cast<unsigned char>(width >> 16),
                                    static_cast<unsigned char>(width >> 8),
                                    static_cast<unsigned char>(width),
                                    static_cast<unsigned char>(height >> 24),
                                    static_cast<unsigned char>(height >> 16),
                                    static_cast<unsigned char>(height >> 8),
                                    static_cast<unsigned char>(height),
                                    8,
                                    6,
                                    0,
                                    0,
                                    0};
    be32(13);
    bytes.insert(bytes.end(), ihdr, ihdr + 17);
    be32(static_cast<uint32_t>(crc32(0, ihdr, 17)));
    const unsigned char iend[4] = {'I', 'E', 'N', 'D'};
    // The closing IEND chunk has no data, so its length is 0 and its CRC covers just the type. It
    // follows the header directly: the file announces a size but holds no pixels.
    be32(0);
    bytes.insert(bytes.end(), iend, iend + 4);
    be32(static_cast<uint32_t>(crc32(0, iend, 4)));
    return bytes;
}

// A chunk with its length, type, data and CRC.
std::vector<unsigned char> pngChunk(const char type[4], const std::vector<unsigned char>& data) {
    std::vector<unsigned char> chunk;
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    be32(static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum is chained: the inner crc32 call runs over the type, at offset 4 past the
    // length, and the outer one carries on from its result over the data. That equals one pass
    // over both.
    be32(static_cast<uint32_t>(
        crc32(crc32(0, chunk.data() + 4, 4), data.data(), static_cast<uInt>(data.size()))));
    return chunk;
}

// The largest single allocation made while watching; sanitizer builds only, where the
// allocator offers hooks.
std::atomic<bool> gWatchingAllocations{false};
std::atomic<size_t> gLargestAllocation{0};

#if defined(__SANITIZE_ADDRESS__)
// Runs inside the allocator, so it must not allocate itself, or it would be called again from
// within. Outside the watched stretch it returns at once.
void recordAllocation(const volatile void*, size_t size) {
    if (!gWatchingAllocations.load(std::memory_order_relaxed)) return;
    size_t largest = gLargestAllocation.load();
    // A failed exchange reloads largest with the value another thread stored, and the comparison
    // is made afresh. With size 500 and 300 read, a rival's 400 means another try; a rival's 600
    // ends the loop, as the peak is already higher.
    while (size > largest && !gLargestAllocation.compare_exchange_weak(largest, size)) {
    }
}
void ignoreFree(const volatile void*) {}
#endif

bool allocationsCanBeWatched() {
#if defined(__SANITIZE_ADDRESS__)
    // The static runs the installation once, on the first call, since the hooks stay in place
    // afterwards; installing them for each chunk type would stack them up. A result of 0 means the
    // runtime refused, and the caller then skips the size check.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(recordAllocation, ignoreFree) != 0;
    return installed;
#else
    return false;
#endif
}

}  // namespace

TEST(ImageDecodeTest, LosslessFilesOfEachFormatAndColourType) {
    // The flag and the table go together: files with alpha must come back premultiplied and match
    // kPremultiplied, opaque ones must come back straight and match kStraight with alpha set to
    // 255.
    const struct {
        const char* file;
        bool premultiplied;
        const Rgba* pixels;  // null: checked below
    } cases[] = {
        {"rgba.png", true, kPremultiplied}, {"rgba16.png", true, kPremultiplied},
        {"rgba.tif", true, kPremultiplied}, {"rgb.png", false, nullptr},
        {"interlaced.png", false, nullptr}, {"rgb.tif", false, nullptr},
        {"rgb_lzw.tif", false, nullptr},
    };
    for (const auto& c : cases) {
        CCImage image;
        ASSERT_TRUE(decode(image, readFile(dataFolder() + c.file))) << c.file;
        EXPECT_EQ(image.getWidth(), 4) << c.file;
        EXPECT_EQ(image.getHeight(), 2) << c.file;
        EXPECT_EQ(image.getBitsPerComponent(), 8) << c.file;
        EXPECT_TRUE(image.hasAlpha()) << c.file;
        EXPECT_EQ(image.isPremultipliedAlpha(), c.premultiplied) << c.file;
        for (int i = 0; i < 8; ++i) {
            Rgba want = c.pixels ? c.pixels[i] : Rgba{kStraight[i].r, kStraight[i].g, kStraight[i].b, 255};
            expectPixel(image, i % 4, i / 4, want, 1, c.file);
        }
    }
}

// TIFF transparency in each layout ImageMagick writes: grey or RGB, 8 or 16 bits,
// associated or unassociated alpha, strips or tiles with a plane per sample. Every one comes
// back premultiplied and says so.
TEST(ImageDecodeTest, TiffAlphaLayoutsComeBackPremultiplied) {
    // Grey 255 at alpha 128, 0 at 255, 200 at 64, 100 at 0 (make_fixtures.py).
    const Rgba kGreyPremultiplied[4] = {{128, 128, 128, 128}, {0, 0, 0, 255}, {50, 50, 50, 64}, {0, 0, 0, 0}};
    const struct {
        const char* file;
        const Rgba* pixels;
        int count;
    } cases[] = {
        {"gray_alpha8.tif", kGreyPremultiplied, 4},      {"gray_alpha16.tif", kGreyPremultiplied, 4},
        {"gray_alpha_assoc.tif", kGreyPremultiplied, 4}, {"rgba.tif", kPremultiplied, 8},
        {"rgba_assoc.tif", kPremultiplied, 8},           {"rgba16.tif", kPremultiplied, 8},
        {"rgba16_tiled_planes.tif", kPremultiplied, 8},
    };
    for (const auto& c : cases) {
        CCImage image;
        ASSERT_TRUE(decode(image, readFile(dataFolder() + c.file))) << c.file;
        EXPECT_EQ(image.getWidth(), 4) << c.file;
        EXPECT_EQ(image.getHeight(), c.count / 4) << c.file;
        EXPECT_TRUE(image.hasAlpha()) << c.file;
        EXPECT_TRUE(image.isPremultipliedAlpha()) << c.file;
        for (int i = 0; i < c.count; ++i) {
            expectPixel(image, i % 4, i / 4, c.pixels[i], 1, c.file);
            const Rgba got = pixel(image, i % 4, i / 4);
            // A colour above its alpha cannot come from premultiplying. The tolerance of 1 above
            // would let 129 at alpha 128 pass; this stricter check does not.
            EXPECT_LE(std::max({got.r, got.g, got.b}), got.a)
                << c.file << " pixel " << i << " is not premultiplied";
        }
    }
}

TEST(ImageDecodeTest, GreyPaletteAndBilevelPng) {
    CCImage gray;
    ASSERT_TRUE(decode(gray, readFile(dataFolder() + "gray.png")));
    EXPECT_FALSE(gray.isPremultipliedAlpha());
    const Rgba red = pixel(gray, 0, 0);  // PIL's luma of pure red
    // Red weighs 0.299 in the luma: 255 * 0.299 = 76.2, stored as 76. The three channels must be
    // exact copies of that one grey sample.
    EXPECT_EQ(red.r, 76);
    EXPECT_EQ(red.g, 76);
    EXPECT_EQ(red.b, 76);
    EXPECT_EQ(red.a, 255);

    CCImage grayAlpha;
    ASSERT_TRUE(decode(grayAlpha, readFile(dataFolder() + "gray_alpha.png")));
    EXPECT_TRUE(grayAlpha.isPremultipliedAlpha());
    expectPixel(grayAlpha, 3, 0, {128, 128, 128, 128}, 1, "grey with alpha");
    expectPixel(grayAlpha, 0, 1, {0, 0, 0, 0}, 0, "grey with alpha");

    CCImage palette;
    ASSERT_TRUE(decode(palette, readFile(dataFolder() + "palette_trns.png")));
    EXPECT_TRUE(palette.isPremultipliedAlpha());
    expectPixel(palette, 0, 0, {255, 0, 0, 255}, 0, "palette");
    expectPixel(palette, 2, 0, {0, 0, 255, 255}, 0, "palette");
    expectPixel(palette, 3, 0, {0, 0, 0, 0}, 0, "palette");

    CCImage bilevel;
    ASSERT_TRUE(decode(bilevel, readFile(dataFolder() + "bilevel.png")));
    EXPECT_EQ(bilevel.getWidth(), 8);
    // One-bit samples must be stretched to the full range: a set bit becomes 255, not 1.
    expectPixel(bilevel, 7, 0, {255, 255, 255, 255}, 0, "bilevel");

    CCImage grayTiff;
    ASSERT_TRUE(decode(grayTiff, readFile(dataFolder() + "gray.tif")));
    expectPixel(grayTiff, 0, 0, {76, 76, 76, 255}, 0, "grey TIFF");
}

TEST(ImageDecodeTest, JpegsAreOpaqueAndStraight) {
    const Rgba quadrants[4] = {
        {220, 30, 30, 255}, {30, 200, 40, 255}, {40, 50, 210, 255}, {250, 250, 250, 255}};
    for (const char* file : {"rgb.jpg", "progressive.jpg", "cmyk.jpg"}) {
        CCImage image;
        ASSERT_TRUE(decode(image, readFile(dataFolder() + file))) << file;
        EXPECT_EQ(image.getWidth(), 16);
        EXPECT_FALSE(image.isPremultipliedAlpha()) << file;
        // Samples the centre of each 8 x 8 quadrant, for q = 3 the point (12, 12), away from the
        // edges where compression bleeds neighbouring colours into each other. The tolerance of 12
        // takes up the remaining loss, and the CMYK file must land within it after conversion to
        // RGB.
        for (int q = 0; q < 4; ++q)
            expectPixel(image, 4 + (q % 2) * 8, 4 + (q / 2) * 8, quadrants[q], 12, file);
    }
    CCImage gray;
    ASSERT_TRUE(decode(gray, readFile(dataFolder() + "gray.jpg")));
    const Rgba p = pixel(gray, 12, 12);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    EXPECT_NEAR(p.r, 250, 4);
}

TEST(ImageDecodeTest, WebpKeepsStraightColourThroughItsOwnFormat) {
    const std::vector<unsigned char> lossless = readFile(dataFolder() + "rgba_lossless.webp");
    CCImage straight;
    ASSERT_TRUE(decode(straight, lossless, CCImage::kFmtWebp));
    EXPECT_FALSE(straight.isPremultipliedAlpha());
    // The fully transparent pixel is left out: its colour is invisible, and an encoder may change
    // it even in lossless mode.
    for (int i = 0; i < 8; ++i)
        if (kStraight[i].a != 0) expectPixel(straight, i % 4, i / 4, kStraight[i], 0, "lossless WebP");

    CCImage lossy;
    ASSERT_TRUE(decode(lossy, readFile(dataFolder() + "rgb_lossy.webp"), CCImage::kFmtWebp));
    expectPixel(lossy, 4, 4, {220, 30, 30, 255}, 12, "lossy WebP");

    // Handed to the general decoder, WebP is treated like the other formats.
    CCImage general;
    ASSERT_TRUE(decode(general, lossless, CCImage::kFmtUnKnown));
    EXPECT_TRUE(general.isPremultipliedAlpha());
    expectPixel(general, 3, 0, {128, 128, 128, 128}, 1, "WebP through the general decoder");
}

TEST(ImageDecodeTest, ContentDecidesOverTheNamedFormat) {
    CCImage image;
    // The named format is just a hint: JPEG bytes announced as PNG decode, 16 wide. The 64 letters
    // below match no signature, and naming a format does not help them.
    EXPECT_TRUE(decode(image, readFile(dataFolder() + "rgb.jpg"), CCImage::kFmtPng));
    EXPECT_EQ(image.getWidth(), 16);
    CCImage text;
    EXPECT_FALSE(decode(text, std::vector<unsigned char>(64, 'x'), CCImage::kFmtPng));
    EXPECT_EQ(text.getData(), nullptr);
}

TEST(ImageDecodeTest, OversizeImagesAreRejectedBeforeAllocating) {
    CCImage wide;
    EXPECT_FALSE(decode(wide, readFile(dataFolder() + "too_wide.png")));
    // 70000 would wrap to 4464 in a 16-bit size; 2^31 would overflow the byte count.
    for (uint32_t width : {70000u, 0x80000000u, 8193u}) {
        CCImage image;
        EXPECT_FALSE(decode(image, pngHeaderOnly(width, 1))) << width;
        EXPECT_EQ(image.getWidth(), 0);
    }
}

// An ancillary chunk announcing nearly 2 GiB in an 87-byte file must not make the decoder
// allocate it; text and unknown chunks are skipped, so files carrying them still decode.
TEST(ImageDecodeTest, AncillaryChunksCannotAskForHugeAllocations) {
    const std::vector<unsigned char> original = readFile(dataFolder() + "rgba.png");
    ASSERT_GT(original.size(), 33u);
    // 8 signature bytes and a 25-byte IHDR chunk (length 4, type 4, data 13, CRC 4) make 33, so
    // the next chunk starts right after.
    const std::vector<unsigned char> head(original.begin(), original.begin() + 33);  // signature, IHDR

    for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "prVt"}) {
        std::vector<unsigned char> bytes = head;
        // Big-endian 0x7ffffffe, or 2147483646 bytes. PNG permits lengths up to one more than
        // that, so the number alone is no reason to refuse the chunk.
        for (unsigned char b : {0x7f, 0xff, 0xff, 0xfe}) bytes.push_back(b);
        bytes.insert(bytes.end(), type, type + 4);
        const char keyword[] = "Comment";
        // sizeof counts the terminating zero, which PNG uses to part the keyword from the text.
        // The file is now 33 + 4 + 4 + 8 = 49 bytes long, and the resize adds 38 more.
        bytes.insert(bytes.end(), keyword, keyword + sizeof keyword);
        bytes.resize(87, 'x');

        // The order matters: install the hooks, clear the peak of the previous chunk type, then
        // start watching, so that the figure belongs to this decode.
        const bool watched = allocationsCanBeWatched();
        gLargestAllocation = 0;
        gWatchingAllocations = true;
        engine::image_codecs::DecodedImage decoded;
        const bool ok = engine::image_codecs::decodePng(bytes.data(), bytes.size(), 4096, &decoded);
        // Switched off before the checks, since a failing expectation builds its message on the
        // heap.
        gWatchingAllocations = false;
        EXPECT_FALSE(ok) << type;
        std::free(decoded.pixels);
        if (watched) {
            // 16 << 20 is 16 MiB: room for the decoder's own working memory, yet far below the
            // announced length.
            EXPECT_LT(gLargestAllocation.load(), size_t(16) << 20) << type;
        }
    }

    // Real text and private chunks of fair size between the header and the pixels.
    std::vector<unsigned char> annotated = head;
    std::vector<unsigned char> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    text.resize(200000, 't');
    for (const std::vector<unsigned char>& chunk : {pngChunk("tEXt", text), pngChunk("prVt", {1, 2, 3})})
        annotated.insert(annotated.end(), chunk.begin(), chunk.end());
    annotated.insert(annotated.end(), original.begin() + 33, original.end());
    CCImage plain;
    CCImage image;
    ASSERT_TRUE(decode(plain, original));
    ASSERT_TRUE(decode(image, annotated));
    ASSERT_EQ(image.getWidth(), plain.getWidth());
    ASSERT_EQ(image.getHeight(), plain.getHeight());
    // Compares the whole buffers, so a skipped chunk must not alter a single pixel. The sizes are
    // asserted equal first, or memcmp could run past the end of the smaller one.
    EXPECT_EQ(std::memcmp(image.getData(), plain.getData(),
                          static_cast<size_t>(plain.getWidth()) * plain.getHeight() * 4),
              0);
}

TEST(ImageRawTest, CopiesPixelsAndChecksSizes) {
    std::vector<unsigned char> pixels(2 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i);
    CCImage image;
    ASSERT_TRUE(image.initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                        2, 3, 8));
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getHeight(), 3);
    EXPECT_FALSE(image.isPremultipliedAlpha());
    EXPECT_EQ(std::memcmp(image.getData(), pixels.data(), pixels.size()), 0);

    // 24 bytes fit 2 x 3 exactly, so 23 is one short. -2 * -3 * 4 is also 24, so signs have to be
    // checked apart from the product. 65536 * 65536 * 4 is 2^34, which wraps to 0 in 32 bits and
    // would then seem to fit.
    const struct {
        int length, width, height;
    } bad[] = {{24, 0, 3}, {24, 2, 0}, {23, 2, 3}, {24, -2, -3}, {24, 70000, 1}, {24, 65536, 65536}};
    for (const auto& c : bad) {
        CCImage rejected;
        EXPECT_FALSE(
            rejected.initWithImageData(pixels.data(), c.length, CCImage::kFmtRawData, c.width, c.height, 8))
            << c.width << "x" << c.height;
        EXPECT_EQ(rejected.getData(), nullptr);
    }
}

// A file that cannot be loaded fails with one log line naming the file and the reason, in
// the decoding library's own words where it gave some.
TEST(ImageFileTest, FailuresLogOneLineWithTheFileAndTheReason) {
    TempFolder temp;
    resource_test::writeFile(temp / "empty.png", {});
    mkdir((temp / "folder.png").c_str(), 0700);
    resource_test::writeFile(temp / "junk.png", std::vector<unsigned char>(64, 'x'));
    std::vector<unsigned char> png = readFile(dataFolder() + "rgba.png");
    // 40 bytes end 7 into the chunk after IHDR, one short of its length and type, so the header is
    // valid and the data runs out after it.
    resource_test::writeFile(temp / "truncated.png",
                             std::vector<unsigned char>(png.begin(), png.begin() + 40));
    std::vector<unsigned char> badCrc = png;
    badCrc[20] ^= 0x01;  // a byte of the header's width: its checksum no longer matches
    resource_test::writeFile(temp / "bad_crc.png", badCrc);
    std::vector<unsigned char> jpeg = readFile(dataFolder() + "rgb.jpg");
    resource_test::writeFile(temp / "truncated.jpg",
                             std::vector<unsigned char>(jpeg.begin(), jpeg.end() - 40));  // inside the scan
    // A little-endian TIFF header, II and 42 ('*'), that places its first directory at 0x7fffffff,
    // far outside these 8 bytes. The signature is recognised, so the failure has to be reported as
    // a TIFF one.
    std::vector<unsigned char> tiff = {'I', 'I', '*', 0, 0xff, 0xff, 0xff, 0x7f};
    resource_test::writeFile(temp / "junk.tif", tiff);

    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {temp / "missing.png", "No such file or directory"},
        {temp / "empty.png", "empty file"},
        {temp / "folder.png", "not a regular file"},
        {temp / "junk.png", "not a PNG, JPEG, TIFF or WebP image"},
        {temp / "truncated.png", "PNG: truncated"},
        {temp / "bad_crc.png", "PNG: IHDR: CRC error"},
        {temp / "truncated.jpg", "JPEG: Premature end of JPEG file"},
        {temp / "junk.tif", "TIFF: "},
        {dataFolder() + "too_wide.png", "PNG: Invalid IHDR data (Image width exceeds user limit in IHDR)"},
    };
    for (const auto& c : cases) {
        CCImage image;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(image.initWithImageFile(c.path.c_str())) << c.path;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.rfind("Engine: CCImage::initWithImageFile(): " + c.path + ": " + c.reason, 0), 0u)
            << log;
        // A single newline in the captured output means that nothing else, such as a message from
        // a decoding library, was printed there as a second line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    CCImage fine;
    EXPECT_TRUE(fine.initWithImageFile((dataFolder() + "rgba.png").c_str()));
}

TEST(ImageSaveTest, FormatFollowsTheFinalExtensionAnyCase) {
    TempFolder temp;
    CCImage image;
    ASSERT_TRUE(decode(image, readFile(dataFolder() + "rgba.png")));
    // Only the end of the last path part counts: shot.png.jpg and a file inside the folder a.png
    // are JPEG. Names that do not end in .png fall to JPEG, as shot.pngx shows.
    const struct {
        const char* name;
        bool png;
    } cases[] = {{"shot.png", true},   {"SHOT.PNG", true},     {"shot.Png", true}, {"shot.png.jpg", false},
                 {"shot.pngx", false}, {"a.png/b.jpg", false}, {"shot.jpg", false}};
    mkdir((temp / "a.png").c_str(), 0700);
    for (const auto& c : cases) {
        ASSERT_TRUE(image.saveToFile((temp / c.name).c_str(), false)) << c.name;
        const std::vector<unsigned char> bytes = readFile(temp / c.name);
        ASSERT_GT(bytes.size(), 30u) << c.name;
        if (c.png) {
            EXPECT_EQ(bytes[1], 'P') << c.name;
            // Offset 25 is signature 8, length 4, type 4, width 4, height 4 and bit depth 1 added
            // up. The length assertion above keeps this read inside the file.
            EXPECT_EQ(bytes[25], 6) << c.name << ": colour type RGBA";
        } else {
            EXPECT_EQ(bytes[0], 0xff) << c.name;
            EXPECT_EQ(bytes[1], 0xd8) << c.name;
        }
    }
}

TEST(ImageSaveTest, PngKeepsAlphaUnlessToldToDropIt) {
    TempFolder temp;
    CCImage image;
    ASSERT_TRUE(decode(image, readFile(dataFolder() + "rgba.png")));
    ASSERT_TRUE(image.saveToFile((temp / "alpha.png").c_str(), false));
    ASSERT_TRUE(image.saveToFile((temp / "opaque.png").c_str(), true));
    EXPECT_EQ(readFile(temp / "opaque.png")[25], 2);  // colour type RGB

    CCImage alpha;
    ASSERT_TRUE(alpha.initWithImageFile((temp / "alpha.png").c_str()));
    // Saving has to undo the premultiplication, because loading applies it again. If 128 at alpha
    // 128 were written as it stands, it would return as 128 * 128 / 255 = 64. Rounding on both
    // ways explains the tolerance of 2.
    for (int i = 0; i < 8; ++i) expectPixel(alpha, i % 4, i / 4, kPremultiplied[i], 2, "round trip");

    CCImage jpeg;
    // JPEG has no alpha channel, so even with the second argument false the file comes back opaque
    // and straight.
    ASSERT_TRUE(image.saveToFile((temp / "shot.jpg").c_str(), false));
    ASSERT_TRUE(jpeg.initWithImageFile((temp / "shot.jpg").c_str()));
    EXPECT_FALSE(jpeg.isPremultipliedAlpha());
    EXPECT_EQ(pixel(jpeg, 0, 0).a, 255);
}

TEST(ImageSaveTest, FailedSavesReportFailureAndLeaveNoDebris) {
    TempFolder temp;
    CCImage image;
    ASSERT_TRUE(decode(image, readFile(dataFolder() + "rgb.png")));
    // A folder in the way of the name: the rename fails and the folder stays as it was.
    mkdir((temp / "taken.png").c_str(), 0700);
    resource_test::writeText(temp / "taken.png/keep.txt", "keep");
    resource_test::writeText(temp / "file", "a file where a folder should be");
    CCImage empty;
    // Each failure is logged with the path and the system's reason.
    const struct {
        CCImage* image;
        std::string path;
        const char* reason;
    } failures[] = {
        {&image, temp / "no/such/folder/shot.png", "No such file or directory"},
        {&image, temp / "file/shot.png", "Not a directory"},
        {&image, temp / "taken.png", "Is a directory"},
        {&empty, temp / "empty.png", "the image holds no pixels"},
    };
    for (const auto& c : failures) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.image->saveToFile(c.path.c_str())) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Engine: CCImage::saveToFile(): " + c.path + ": " + c.reason + "\n");
    }
    struct stat info;
    ASSERT_EQ(stat((temp / "taken.png/keep.txt").c_str(), &info), 0);
    // The shell lists the temporary folder without the two names put there on purpose; test -z
    // succeeds, giving 0, when nothing is left. That also catches an empty.png created for the
    // image without pixels.
    EXPECT_EQ(std::system(("test -z \"$(ls " + temp.path() + " | grep -v '^taken.png$\\|^file$')\"").c_str()),
              0)
        << "temporary files left behind";
    // A good save replaces the old file whole.
    resource_test::writeText(temp / "old.png", "old contents");
    ASSERT_TRUE(image.saveToFile((temp / "old.png").c_str()));
    EXPECT_EQ(readFile(temp / "old.png")[1], 'P');
}

TEST(ImageFuzzTest, TruncatedFilesOfEveryFormatFail) {
    for (const char* file :
         {"rgba.png", "interlaced.png", "rgba16.png", "palette_trns.png", "rgb.jpg", "progressive.jpg",
          "cmyk.jpg", "rgb.tif", "rgba.tif", "rgb_lzw.tif", "rgba_lossless.webp", "rgb_lossy.webp"}) {
        const std::vector<unsigned char> original = readFile(dataFolder() + file);
        ASSERT_FALSE(original.empty()) << file;
        // Tries each proper prefix, up to a file short of only its last byte. A PNG cut there has
        // all its pixels and lacks just the end of IEND's CRC, and must still fail.
        for (size_t length = 1; length < original.size(); ++length) {
            CCImage image;
            const bool webp = std::string(file).find(".webp") != std::string::npos;
            const std::vector<unsigned char> cut(original.begin(), original.begin() + length);
            EXPECT_FALSE(decode(image, cut, webp ? CCImage::kFmtWebp : CCImage::kFmtUnKnown))
                << file << " cut at " << length;
            EXPECT_EQ(image.getData(), nullptr);
        }
    }
}

TEST(ImageFuzzTest, CorruptedFilesNeverCrash) {
    // A fixed seed gives the same damage on each run, as the standard defines mt19937's sequence,
    // so a failure can be repeated.
    std::mt19937 random(2024);
    for (const char* file :
         {"rgba.png", "interlaced.png", "palette_trns.png", "rgb.jpg", "progressive.jpg", "cmyk.jpg",
          "rgb.tif", "rgba.tif", "rgb_lzw.tif", "rgba_lossless.webp", "rgb_lossy.webp"}) {
        const std::vector<unsigned char> original = readFile(dataFolder() + file);
        for (int round = 0; round < 300; ++round) {
            std::vector<unsigned char> damaged = original;
            // One to four bytes are overwritten with random values. Two may hit the same place,
            // and a value may equal the old one, so a round can leave the file unchanged.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] = static_cast<unsigned char>(random());
            for (CCImage::EImageFormat format : {CCImage::kFmtUnKnown, CCImage::kFmtWebp}) {
                CCImage image;
                // Success is allowed, since damage may hit a byte that nothing checks, but then
                // the size must lie in range. Beyond that the test asks that no round crashes or
                // trips a sanitizer: 11 files, 300 rounds and 2 formats make 6600 decodes.
                if (decode(image, damaged, format)) {
                    EXPECT_GT(image.getWidth(), 0);
                    EXPECT_LE(image.getWidth(), CCImage::kMaxDimension);
                    EXPECT_LE(image.getHeight(), CCImage::kMaxDimension);
                }
            }
        }
    }
}

TEST(ImagePremultiplyTest, RoundsToNearestForEveryColourAndAlpha) {
    std::vector<unsigned char> pixels;
    for (int c = 0; c < 256; ++c)
        for (int a = 0; a < 256; ++a) {
            // Green holds 255 - c, so mixing it up with red or blue would show.
            const unsigned char pixel[4] = {static_cast<unsigned char>(c),
                                            static_cast<unsigned char>(255 - c),
                                            static_cast<unsigned char>(c), static_cast<unsigned char>(a)};
            pixels.insert(pixels.end(), pixel, pixel + 4);
        }
    engine::image_codecs::premultiply(pixels.data(), pixels.size() / 4);
    for (int c = 0; c < 256; ++c)
        for (int a = 0; a < 256; ++a) {
            const unsigned char* p = &pixels[(static_cast<size_t>(c) * 256 + a) * 4];
            const double exact = c * a / 255.0, exactG = (255 - c) * a / 255.0;
            // Adding 0.5 and truncating rounds to nearest: 200 * 64 / 255 = 50.2 gives 50. A tie
            // cannot occur, since c * a / 255 = n + 0.5 would need the even 2 * c * a to equal the
            // odd 255 * (2n + 1).
            ASSERT_EQ(p[0], static_cast<int>(exact + 0.5)) << c << " " << a;
            ASSERT_EQ(p[1], static_cast<int>(exactG + 0.5)) << c << " " << a;
            ASSERT_EQ(p[2], p[0]);
            ASSERT_EQ(p[3], a);
        }
}
