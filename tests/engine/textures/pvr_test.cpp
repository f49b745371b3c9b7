#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTexturePVR.h"
#include "texture_test_util.h"

using namespace engine;
using lftest::nearColor;
using lftest::pixelAt;
using lftest::RGBA;
using texture_test::dataPath;
using texture_test::readFile;
using texture_test::TempFolder;
using texture_test::writeFile;

namespace {

// Header builders for cases the fixture files do not cover.
void putWord(std::vector<unsigned char>& bytes, size_t index, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[index * 4 + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<unsigned char> v2File(uint32_t pixelType, uint32_t width, uint32_t height, uint32_t dataLength,
                                  size_t pixelBytes) {
    std::vector<unsigned char> bytes(52 + pixelBytes, 0x7F);
    putWord(bytes, 0, 52);
    putWord(bytes, 1, height);
    putWord(bytes, 2, width);
    putWord(bytes, 3, 0);
    putWord(bytes, 4, pixelType);
    putWord(bytes, 5, dataLength);
    for (size_t w = 6; w < 11; ++w) putWord(bytes, w, 0);
    putWord(bytes, 11, 0x21525650);
    putWord(bytes, 12, 1);
    return bytes;
}

constexpr uint32_t kRGBA = 'r' | 'g' << 8 | 'b' << 16 | 'a' << 24;
constexpr uint32_t k8888 = 8 | 8 << 8 | 8 << 16 | 8 << 24;
constexpr uint32_t kA = 'a';
constexpr uint32_t k8 = 8;

std::vector<unsigned char> v3File(uint32_t formatLow, uint32_t formatHigh, uint32_t width, uint32_t height,
                                  uint32_t levels, uint32_t metadata, size_t pixelBytes) {
    std::vector<unsigned char> bytes(52 + pixelBytes, 0x7F);
    putWord(bytes, 0, 0x03525650);
    putWord(bytes, 1, 0);
    putWord(bytes, 2, formatLow);
    putWord(bytes, 3, formatHigh);
    putWord(bytes, 4, 0);
    putWord(bytes, 5, 0);
    putWord(bytes, 6, height);
    putWord(bytes, 7, width);
    putWord(bytes, 8, 1);
    putWord(bytes, 9, 1);
    putWord(bytes, 10, 1);
    putWord(bytes, 11, levels);
    putWord(bytes, 12, metadata);
    return bytes;
}

// Unpacks without GL; the loader is released at the end.
struct Unpacked {
    bool ok = false;
    unsigned int levels = 0;
    std::vector<unsigned int> lengths;
    std::vector<size_t> offsets;
};

Unpacked unpack(const std::vector<unsigned char>& bytes) {
    Unpacked result;
    CCTexturePVR* pvr = new CCTexturePVR();
    const unsigned int len = static_cast<unsigned int>(bytes.size());
    result.ok = pvr->unpackPVRv2Data(bytes.data(), len) || pvr->unpackPVRv3Data(bytes.data(), len);
    result.levels = pvr->getNumberOfMipmaps();
    for (unsigned int i = 0; i < result.levels; ++i) {
        result.lengths.push_back(pvr->getMipmap(i).len);
        result.offsets.push_back(static_cast<size_t>(pvr->getMipmap(i).address - bytes.data()));
    }
    pvr->release();
    return result;
}

class PVRTest : public texture_test::TextureGLTest {};

}  // namespace

// Level tables of well-formed files: levels counted from the data length (version 2) or the
// header (version 3), uncompressed levels exactly their pixels, the data after the metadata.
TEST_F(PVRTest, UnpacksLevelsOfWellFormedFiles) {
    // 4x4 RGBA8888 with 80 data bytes: 4x4 and 2x2.
    Unpacked two = unpack(v2File(0x12, 4, 4, 80, 80));
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.levels, 2u);
    EXPECT_EQ(two.lengths, (std::vector<unsigned int>{64, 16}));
    EXPECT_EQ(two.offsets, (std::vector<size_t>{52, 116}));

    // The whole chain: the 1x1 level is 4 bytes, not the 16 of a 2x2-block minimum.
    Unpacked three = unpack(v2File(0x12, 4, 4, 84, 84));
    ASSERT_TRUE(three.ok);
    EXPECT_EQ(three.lengths, (std::vector<unsigned int>{64, 16, 4}));

    // A8 of 8x2: 16, 4 (4x1), 2 (2x1), 1 (1x1).
    Unpacked alpha = unpack(v3File(kA, k8, 8, 2, 4, 0, 23));
    ASSERT_TRUE(alpha.ok);
    EXPECT_EQ(alpha.lengths, (std::vector<unsigned int>{16, 4, 2, 1}));

    // Version 3 with 16 bytes of metadata: the first level starts 68 bytes in.
    Unpacked meta = unpack(readFile(dataPath("chain_v3.pvr")));
    ASSERT_TRUE(meta.ok);
    EXPECT_EQ(meta.levels, 3u);
    EXPECT_EQ(meta.offsets[0], 68u);
    EXPECT_EQ(meta.lengths, (std::vector<unsigned int>{32, 8, 2}));

    // The largest size: 32768 wide has exactly 16 levels.
    Unpacked widest = unpack(v3File(kA, k8, 32768, 1, 16, 0, 65535));
    ASSERT_TRUE(widest.ok);
    EXPECT_EQ(widest.levels, 16u);
}

// Files that would make GL read past the data, or that hold nothing to draw, are refused.
TEST_F(PVRTest, RejectsMalformedFiles) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> shortHeader = v2File(0x12, 2, 2, 16, 16);
    shortHeader.resize(51);
    std::vector<unsigned char> badTag = v2File(0x12, 2, 2, 16, 16);
    putWord(badTag, 11, 0x21525651);
    const Case cases[] = {
        {"header shorter than 52 bytes", shortHeader},
        {"wrong tag and version", badTag},
        {"unknown v2 pixel type 0x14", v2File(0x14, 2, 2, 16, 16)},
        {"PVRTC without GPU support", v2File(0x19, 8, 8, 128, 128)},
        {"v2 without any level", v2File(0x12, 4, 4, 0, 0)},
        {"v2 data length past the end of the file", v2File(0x12, 4, 4, 84, 64)},
        {"v2 level cut short", v2File(0x12, 4, 4, 70, 70)},
        {"v2 levels past 1x1", v2File(0x12, 4, 4, 88, 88)},
        {"v2 zero width", v2File(0x12, 0, 4, 16, 16)},
        {"v2 wider than 32768", v2File(0x1B, 65536, 1, 65536, 65536)},
        {"v3 without any level", v3File(kRGBA, k8888, 2, 2, 0, 0, 16)},
        {"v3 more than 16 levels", v3File(kA, k8, 65536, 1, 17, 0, 131072)},
        {"v3 levels past 1x1", v3File(kRGBA, k8888, 4, 4, 4, 0, 88)},
        {"v3 metadata past the end of the file", v3File(kRGBA, k8888, 2, 2, 1, 40, 32)},
        {"v3 metadata length near 4 GiB", v3File(kRGBA, k8888, 2, 2, 1, 0xFFFFFFF0u, 16)},
        {"v3 level cut short", v3File(kRGBA, k8888, 2, 2, 1, 0, 15)},
        {"v3 second level cut short", v3File(kRGBA, k8888, 2, 2, 2, 0, 19)},
        {"v3 unknown channel layout", v3File(kRGBA, 8 | 8 << 8 | 8 << 16 | 4 << 24, 2, 2, 1, 0, 16)},
        {"v3 PVRTC without GPU support", v3File(3, 0, 8, 8, 1, 0, 32)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(unpack(c.bytes).ok) << c.what;
    }
}

// Every uncompressed format of both versions becomes a GL texture that draws its colour.
// BGRA8888 needs an extension this GPU does not report, and is refused.
TEST_F(PVRTest, LoadsEveryUncompressedFormatOfBothVersions) {
    struct Case {
        const char* name;
        CCTexture2DPixelFormat format;
        RGBA drawn;
    };
    const Case cases[] = {
        {"rgba8888", kCCTexture2DPixelFormat_RGBA8888, {200, 100, 50, 255}},
        {"rgba4444", kCCTexture2DPixelFormat_RGBA4444, {204, 102, 51, 255}},
        {"rgba5551", kCCTexture2DPixelFormat_RGB5A1, {206, 99, 49, 255}},
        {"rgb565", kCCTexture2DPixelFormat_RGB565, {206, 101, 49, 255}},
        {"rgb888", kCCTexture2DPixelFormat_RGB888, {200, 100, 50, 255}},
        {"a8", kCCTexture2DPixelFormat_A8, {0, 0, 0, 255}},
        {"l8", kCCTexture2DPixelFormat_I8, {200, 200, 200, 255}},
        {"la88", kCCTexture2DPixelFormat_AI88, {200, 200, 200, 255}},
    };
    for (const char* version : {"v2", "v3"}) {
        for (const Case& c : cases) {
            const std::string file = dataPath(std::string("fmt_") + c.name + "_" + version + ".pvr");
            CCTexture2D* texture = new CCTexture2D();
            ASSERT_TRUE(texture->initWithPVRFile(file.c_str())) << file;
            EXPECT_EQ(texture->getPixelFormat(), c.format) << file;
            EXPECT_EQ(texture->getPixelsWide(), 2u);
            EXPECT_EQ(texture->getPixelsHigh(), 2u);
            EXPECT_FALSE(texture->hasMipmaps());
            EXPECT_EQ(texture->getMaxS(), 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            drawTexture(texture, 10, 10, 12, 12);
            EXPECT_PRED3(nearColor, pixelAt(11, 11), c.drawn, 4) << file << " drew " << pixelAt(11, 11);
            texture->release();
        }
        CCTexture2D* bgra = new CCTexture2D();
        EXPECT_FALSE(
            bgra->initWithPVRFile(dataPath(std::string("fmt_bgra8888_") + version + ".pvr").c_str()));
        EXPECT_EQ(bgra->getName(), 0u);
        bgra->release();
    }
}

// A complete chain is sampled with a mipmap filter: drawn at 4x4, 2x2 and 1x1 it shows its
// red, green and blue levels. A chain that stops early keeps a plain filter, so it draws its
// first level instead of an incomplete (black) texture.
TEST_F(PVRTest, MipmapFilterOnlyForCompleteChain) {
    CCTexture2D* full = new CCTexture2D();
    ASSERT_TRUE(full->initWithPVRFile(dataPath("chain_v2.pvr").c_str()));
    EXPECT_TRUE(full->hasMipmaps());
    EXPECT_EQ(minFilterOf(full), GL_LINEAR_MIPMAP_NEAREST);
    drawTexture(full, 0, 0, 4, 4);
    drawTexture(full, 10, 0, 12, 2);
    drawTexture(full, 20, 0, 21, 1);
    EXPECT_PRED3(nearColor, pixelAt(1, 1), (RGBA{255, 0, 0, 255}), 2);
    EXPECT_PRED3(nearColor, pixelAt(10, 0), (RGBA{0, 255, 0, 255}), 2);
    EXPECT_PRED3(nearColor, pixelAt(20, 0), (RGBA{0, 0, 255, 255}), 2);
    full->setAliasTexParameters();
    EXPECT_EQ(minFilterOf(full), GL_NEAREST_MIPMAP_NEAREST);

    CCTexture2D* partial = new CCTexture2D();
    ASSERT_TRUE(partial->initWithPVRFile(dataPath("partial_v2.pvr").c_str()));
    EXPECT_TRUE(partial->hasMipmaps());
    EXPECT_EQ(minFilterOf(partial), GL_LINEAR);
    drawTexture(partial, 30, 0, 31, 1);
    EXPECT_PRED3(nearColor, pixelAt(30, 0), (RGBA{255, 0, 0, 255}), 2);
    partial->setAliasTexParameters();
    EXPECT_EQ(minFilterOf(partial), GL_NEAREST);
    const ccTexParams mipmapped = {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    partial->setTexParameters(&mipmapped);
    EXPECT_EQ(minFilterOf(partial), GL_LINEAR);

    full->release();
    partial->release();
}

// Wrappers are told by the file name's final suffix in any case; the enciphered archive
// needs the key; the premultiplied state comes from the class-wide setting.
TEST_F(PVRTest, LoadsGzipAndCCZWrappers) {
    for (const char* name :
         {"chain_gz.pvr.gz", "chain_plain.pvr.ccz", "chain_key.pvr.ccz", "CHAIN_UPPER.PVR.CCZ"}) {
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithPVRFile(dataPath(name).c_str())) << name;
        EXPECT_TRUE(texture->hasMipmaps()) << name;
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
        drawTexture(texture, 0, 0, 4, 4);
        EXPECT_PRED3(nearColor, pixelAt(2, 2), (RGBA{255, 0, 0, 255}), 2) << name;
        texture->release();
    }

    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    CCTexture2D* premultiplied = new CCTexture2D();
    ASSERT_TRUE(premultiplied->initWithPVRFile(dataPath("chain_plain.pvr.ccz").c_str()));
    EXPECT_TRUE(premultiplied->hasPremultipliedAlpha());
    premultiplied->release();

    ZipUtils::ccSetPvrEncryptionKey(1, 2, 3, 4);
    CCTexture2D* wrongKey = new CCTexture2D();
    EXPECT_FALSE(wrongKey->initWithPVRFile(dataPath("chain_key.pvr.ccz").c_str()));
    EXPECT_EQ(wrongKey->getName(), 0u);
    wrongKey->release();
}

// An enciphered archive larger than the fully enciphered first 2 KiB comes out whole.
TEST_F(PVRTest, LargeEncipheredArchiveMatchesItsPixels) {
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithPVRFile(dataPath("big_key.pvr.ccz").c_str()));
    ASSERT_EQ(texture->getPixelsWide(), 64u);
    drawTexture(texture, 0, 0, 64, 64);
    const std::vector<uint8_t> pixels = lftest::readPixels(0, 0, 64, 64);
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * 64 + x) * 4];
            const RGBA expected{static_cast<uint8_t>((x * 37 + y * 11) & 255),
                                static_cast<uint8_t>((x * y * 7) & 255),
                                static_cast<uint8_t>(((x ^ y) * 29) & 255), 255};
            if (RGBA{p[0], p[1], p[2], p[3]} != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    texture->release();
}

// Damaged files either load as a texture of the fixture's size or fail; the sanitizers
// watch every byte read.
TEST_F(PVRTest, TruncatedAndBitFlippedFilesFailCleanly) {
    TempFolder folder;
    // Every bit is flipped where the loader reads it: the PVR header with the version 3
    // metadata (68 bytes), the whole of the small compressed files. Pixels are only copied, and
    // the large file adds only the length of its decipherment, so a sample of those bits does.
    const size_t everyBit = SIZE_MAX;
    struct Source {
        const char* name;
        const char* suffix;
        size_t everyBitBytes;
        size_t bitStepAfter;
    };
    const Source sources[] = {
        {"chain_v2.pvr", ".pvr", 68, 61},
        {"chain_v3.pvr", ".pvr", 68, 61},
        {"chain_plain.pvr.ccz", ".pvr.ccz", everyBit, 1},
        {"chain_key.pvr.ccz", ".pvr.ccz", everyBit, 1},
        {"chain_gz.pvr.gz", ".pvr.gz", everyBit, 1},
        {"big_key.pvr.ccz", ".pvr.ccz", 16, 241},
    };
    int loaded = 0;
    int failed = 0;
    auto attempt = [&](const std::vector<unsigned char>& bytes, const std::string& path) {
        // A new file each time: ext4 writes a file truncated and rewritten in place out to the
        // disk when it is closed, which thousands of attempts would wait for.
        unlink(path.c_str());
        writeFile(path, bytes);
        CCTexture2D* texture = new CCTexture2D();
        if (texture->initWithPVRFile(path.c_str())) {
            ++loaded;
            EXPECT_NE(texture->getName(), 0u) << path;
            EXPECT_LE(texture->getPixelsWide(), 32768u);
        } else {
            ++failed;
            EXPECT_EQ(texture->getName(), 0u) << path;
        }
        texture->release();
    };
    for (const Source& source : sources) {
        const std::vector<unsigned char> original = readFile(dataPath(source.name));
        ASSERT_FALSE(original.empty()) << source.name;
        const std::string path = folder / (std::string("damaged") + source.suffix);
        const size_t step = original.size() > 1024 ? 97 : 1;
        for (size_t length = 0; length < original.size(); length += step) {
            attempt(
                std::vector<unsigned char>(original.begin(), original.begin() + static_cast<long>(length)),
                path);
        }
        for (size_t bit = 0; bit < original.size() * 8;
             bit += bit / 8 < source.everyBitBytes ? 1 : source.bitStepAfter) {
            std::vector<unsigned char> flipped = original;
            flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
            attempt(flipped, path);
        }
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A loader that succeeded can be created and hands its name over; missing files fail.
TEST_F(PVRTest, LoaderLifecycle) {
    CCTexturePVR* pvr = CCTexturePVR::create(dataPath("chain_v3.pvr").c_str());
    ASSERT_NE(pvr, nullptr);
    EXPECT_NE(pvr->getName(), 0u);
    EXPECT_TRUE(pvr->hasPremultipliedAlpha());
    EXPECT_TRUE(pvr->isMipmapChainComplete());
    EXPECT_EQ(pvr->getFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(CCTexturePVR::create(dataPath("missing.pvr").c_str()), nullptr);
    EXPECT_EQ(CCTexturePVR::create(nullptr), nullptr);
}
