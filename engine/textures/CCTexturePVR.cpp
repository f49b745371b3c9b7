/*
 * Loads PVR texture files, plain or wrapped as .ccz or .gz, into a GL texture.
 * initWithContentsOfFile gets the bytes into memory, then tries the version 2 header layout and
 * after it version 3. Either parser picks a row of one shared format table and lets readLevels
 * record where each mipmap level lies in those bytes. createGLTexture uploads the recorded levels,
 * so it has to run before the bytes are freed. A failure at any stage makes the object release
 * itself.
 */
#include "engine/textures/CCTexturePVR.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/CCConfiguration.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/zip_support/ZipUtils.h"

namespace engine {

namespace {

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

// The values are indices into kFormatTable, so both lists must keep the same order.
enum FormatRow {
    kRowBGRA8888 = 0,
    kRowRGBA8888,
    kRowRGBA4444,
    kRowRGBA5551,
    kRowRGB565,
    kRowRGB888,
    kRowA8,
    kRowL8,
    kRowLA88,
    kRowPVRTC2RGB,
    kRowPVRTC2RGBA,
    kRowPVRTC4RGB,
    kRowPVRTC4RGBA,
};

// The BGRA row differs from the RGBA8888 one just in the layout of the source pixels. Compressed
// rows put 0xFFFFFFFF where the pixel format and type would be, since glCompressedTexImage2D takes
// neither.
const ccPVRTexturePixelFormatInfo kFormatTable[] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, false,
     kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, true,
     kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, false,
     kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, true,
     kCCTexture2DPixelFormat_PVRTC4},
};

// Links the low byte of a version 2 header's word 4 to a table row.
struct V2Type {
    uint32_t type;
    FormatRow row;
};

// Searched in this order; the PVRTC rows only count when the GPU has PVRTC.
const V2Type kV2Types[] = {
    {0x1A, kRowBGRA8888}, {0x12, kRowRGBA8888},   {0x10, kRowRGBA4444},   {0x11, kRowRGBA5551},
    {0x13, kRowRGB565},   {0x15, kRowRGB888},     {0x1B, kRowA8},         {0x16, kRowL8},
    {0x17, kRowLA88},     {0x18, kRowPVRTC2RGBA}, {0x19, kRowPVRTC4RGBA},
};
// The entries of kV2Types before the two PVRTC ones. A new uncompressed type goes in front of
// those two and raises this count.
constexpr size_t kV2UncompressedTypes = 9;

// Packs channel letters into the low 32 bits, first letter lowest: 'l', 'a' gives 0x616C. The
// casts to unsigned char stop a negative char from spreading ones into the upper bits.
constexpr uint64_t channels(char a, char b = 0, char c = 0, char d = 0) {
    return static_cast<uint64_t>(static_cast<unsigned char>(a)) |
           static_cast<uint64_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint64_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint64_t>(static_cast<unsigned char>(d)) << 24;
}
// Packs the bit count of each channel into the high 32 bits, in the same order as the letters: 5,
// 6, 5 gives 0x0005060500000000.
constexpr uint64_t bits(unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0) {
    return (static_cast<uint64_t>(a) | static_cast<uint64_t>(b) << 8 | static_cast<uint64_t>(c) << 16 |
            static_cast<uint64_t>(d) << 24)
           << 32;
}

struct V3Format {
    uint64_t format;
    FormatRow row;
};

// The four PVRTC entries are plain numbers with a zero upper half, so they cannot equal a channel
// entry, whose bit counts sit there. They come last so that a search can stop before them.
const V3Format kV3Formats[] = {
    {channels('b', 'g', 'r', 'a') | bits(8, 8, 8, 8), kRowBGRA8888},
    {channels('r', 'g', 'b', 'a') | bits(8, 8, 8, 8), kRowRGBA8888},
    {channels('r', 'g', 'b', 'a') | bits(4, 4, 4, 4), kRowRGBA4444},
    {channels('r', 'g', 'b', 'a') | bits(5, 5, 5, 1), kRowRGBA5551},
    {channels('r', 'g', 'b') | bits(5, 6, 5), kRowRGB565},
    {channels('r', 'g', 'b') | bits(8, 8, 8), kRowRGB888},
    {channels('a') | bits(8), kRowA8},
    {channels('l') | bits(8), kRowL8},
    {channels('l', 'a') | bits(8, 8), kRowLA88},
    {0, kRowPVRTC2RGB},
    {1, kRowPVRTC2RGBA},
    {2, kRowPVRTC4RGB},
    {3, kRowPVRTC4RGBA},
};
constexpr size_t kV3UncompressedFormats = 9;

constexpr uint32_t kV2Tag = 0x21525650;      // "PVR!"
constexpr uint32_t kV3Version = 0x03525650;  // "PVR" 3
// Thirteen 32-bit words: once the length has been checked against this, readWord may be used with
// indices 0 to 12.
constexpr unsigned int kHeaderLength = 52;
// Largest width or height: a texture of this size has exactly CC_PVRMIPMAP_MAX levels.
constexpr uint32_t kMaxDimension = 1u << (CC_PVRMIPMAP_MAX - 1);

// Builds a little-endian word byte by byte, so neither the byte order of the machine nor the
// alignment of data matters. The bytes 50 56 52 21 give 0x21525650.
uint32_t readWord(const unsigned char* data, unsigned int index) {
    const unsigned char* p = data + index * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Levels from the given size down to 1x1.
unsigned int fullChainLength(unsigned int width, unsigned int height) {
    // The larger side decides: 8x2 has 4 levels (8x2, 4x1, 2x1, 1x1). Halving rounds down, so a
    // side of 5 gives 3 levels.
    unsigned int largest = width > height ? width : height;
    unsigned int levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Bytes of one level. Compressed blocks come in at least 2x2 blocks; uncompressed levels
// are exactly their pixels.
uint64_t levelSize(const ccPVRTexturePixelFormatInfo& info, unsigned int width, unsigned int height) {
    // The width is widened first so that the product is computed in 64 bits.
    if (!info.compressed) return static_cast<uint64_t>(width) * height * info.bpp / 8;
    uint64_t widthBlocks, heightBlocks, blockSize;
    if (info.bpp == 4) {
        // At 4 bits a pixel a block covers 4x4 pixels and takes 16 * 4 / 8 = 8 bytes: 64x64 is 16
        // * 16 blocks, 2048 bytes. A 1x1 level still takes 2 * 2 blocks, 32 bytes.
        blockSize = 16;
        widthBlocks = width / 4;
        heightBlocks = height / 4;
    } else {
        // At 2 bits a pixel a block covers 8x4 pixels and again takes 8 bytes.
        blockSize = 32;
        widthBlocks = width / 8;
        heightBlocks = height / 4;
    }
    if (widthBlocks < 2) widthBlocks = 2;
    if (heightBlocks < 2) heightBlocks = 2;
    return widthBlocks * heightBlocks * (blockSize * info.bpp / 8);
}

// Only the text is lowered, so the suffix must be given in lower case.
bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(text[text.size() - n + i]);
        if (std::tolower(a) != static_cast<unsigned char>(suffix[i])) return false;
    }
    return true;
}

}  // namespace

CCTexturePVR::CCTexturePVR() = default;

CCTexturePVR::~CCTexturePVR() {
    // With m_bRetainName set, the GL texture outlives this object and whoever took the name has to
    // delete it.
    if (m_uName != 0 && !m_bRetainName) ccGLDeleteTexture(m_uName);
}

void CCTexturePVR::resetState() {
    for (ccPVRMipmap& level : m_asMipmaps) level = ccPVRMipmap();
    m_uNumberOfMipmaps = 0;
    m_uWidth = 0;
    m_uHeight = 0;
    m_uName = 0;
    m_bHasPremultipliedAlpha = false;
    m_bRetainName = false;
    m_eFormat = kCCTexture2DPixelFormat_Default;
    m_pPixelFormatInfo = nullptr;
}

bool CCTexturePVR::isMipmapChainComplete() const {
    return m_uNumberOfMipmaps > 0 && m_uNumberOfMipmaps == fullChainLength(m_uWidth, m_uHeight);
}

// Records the address and length of each level, largest first. With levelCount 0 it goes on until
// the available bytes are used up; otherwise it wants exactly that many levels. The addresses
// point into the caller's data, so they hold just as long as that data does.
bool CCTexturePVR::readLevels(const unsigned char* pixels, uint64_t available, unsigned int levelCount) {
    // The upper bound also keeps fullChainLength, and with it the number of levels recorded below,
    // within CC_PVRMIPMAP_MAX.
    if (m_uWidth == 0 || m_uHeight == 0 || m_uWidth > kMaxDimension || m_uHeight > kMaxDimension)
        return false;
    if (m_pPixelFormatInfo == &kFormatTable[kRowBGRA8888] &&
        !CCConfiguration::sharedConfiguration()->supportsBGRA8888()) {
        return false;
    }
    // Levels past 1x1 do not exist: GL would refuse them.
    const unsigned int maxLevels = fullChainLength(m_uWidth, m_uHeight);
    unsigned int width = m_uWidth;
    unsigned int height = m_uHeight;
    uint64_t offset = 0;
    m_uNumberOfMipmaps = 0;
    while (levelCount ? m_uNumberOfMipmaps < levelCount : offset < available) {
        // A 4x4 RGBA8888 texture with levelCount 0 takes 64 + 16 + 4 = 84 bytes for its 3 levels.
        // With 85 bytes the loop comes round a fourth time and the file is refused here.
        if (m_uNumberOfMipmaps >= maxLevels) return false;
        const uint64_t size = levelSize(*m_pPixelFormatInfo, width, height);
        // A level cut short would make GL read past the end of the data.
        if (size > available - offset) return false;
        m_asMipmaps[m_uNumberOfMipmaps].address = pixels + offset;
        m_asMipmaps[m_uNumberOfMipmaps].len = static_cast<unsigned int>(size);
        ++m_uNumberOfMipmaps;
        offset += size;
        // Each side stops at 1 while the other goes on halving, as GL expects of mipmap sizes.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    // A file without any level has nothing to draw.
    return m_uNumberOfMipmaps > 0;
}

// The format and size members are set before the last checks, so a false return can leave them
// filled in; the caller resets the state before trying another layout.
bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, unsigned int len) {
    if (data == nullptr || len < kHeaderLength) return false;
    // Version 2 has its tag in word 11, while version 3 starts with its own in word 0.
    if (readWord(data, 11) != kV2Tag) return false;

    const uint32_t pixelType = readWord(data, 4) & 0xFF;
    // Without PVRTC support the search ends before those rows, so such a file fails as an unknown
    // format before any GL call.
    const size_t searched =
        CCConfiguration::sharedConfiguration()->supportsPVRTC() ? std::size(kV2Types) : kV2UncompressedTypes;
    const V2Type* found = nullptr;
    for (size_t i = 0; i < searched; ++i) {
        if (kV2Types[i].type == pixelType) {
            found = &kV2Types[i];
            break;
        }
    }
    if (found == nullptr) return false;

    m_pPixelFormatInfo = &kFormatTable[found->row];
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    m_uHeight = readWord(data, 1);
    m_uWidth = readWord(data, 2);

    const uint32_t dataLength = readWord(data, 5);
    // len is at least kHeaderLength here, so the subtraction cannot wrap. Bytes after the declared
    // length are ignored.
    if (dataLength > len - kHeaderLength) return false;
    // No level count is passed on: 0 makes readLevels work it out from the length of the data.
    return readLevels(data + kHeaderLength, dataLength, 0);
}

bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, unsigned int len) {
    if (data == nullptr || len < kHeaderLength) return false;
    if (readWord(data, 0) != kV3Version) return false;

    // The low half comes first in the file: word 2 holds the channel letters and word 3 their bit
    // counts.
    const uint64_t pixelFormat =
        static_cast<uint64_t>(readWord(data, 2)) | static_cast<uint64_t>(readWord(data, 3)) << 32;
    const size_t searched = CCConfiguration::sharedConfiguration()->supportsPVRTC() ? std::size(kV3Formats)
                                                                                    : kV3UncompressedFormats;
    const V3Format* found = nullptr;
    for (size_t i = 0; i < searched; ++i) {
        if (kV3Formats[i].format == pixelFormat) {
            found = &kV3Formats[i];
            break;
        }
    }
    if (found == nullptr) return false;

    m_pPixelFormatInfo = &kFormatTable[found->row];
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    // Bit 1 of word 1 marks colours already multiplied by alpha. The version 2 parser leaves this
    // flag at the false that resetState gave it.
    m_bHasPremultipliedAlpha = (readWord(data, 1) & 2) != 0;
    m_uWidth = readWord(data, 7);
    m_uHeight = readWord(data, 6);

    const uint32_t levels = readWord(data, 11);
    // Word 12 is the number of bytes between header and pixels: 15 puts the pixels at byte 67. The
    // sum is made in 64 bits, so a huge value fails the check against len and does not wrap past
    // it.
    const uint64_t dataOffset = static_cast<uint64_t>(kHeaderLength) + readWord(data, 12);
    if (levels == 0 || levels > CC_PVRMIPMAP_MAX) return false;
    if (dataOffset > len) return false;
    return readLevels(data + dataOffset, len - dataOffset, levels);
}

// Needs a successful unpack first, with the file's bytes still in memory, because the mipmap table
// points into them.
bool CCTexturePVR::createGLTexture() {
    if (m_uNumberOfMipmaps == 0 || m_pPixelFormatInfo == nullptr) return false;
    const ccPVRTexturePixelFormatInfo& info = *m_pPixelFormatInfo;
    if (info.compressed && !CCConfiguration::sharedConfiguration()->supportsPVRTC()) return false;

    if (m_uName != 0) ccGLDeleteTexture(m_uName);
    m_uName = 0;

    // Rows are packed without padding. A row of 3 RGB888 pixels is 9 bytes, but with GL's default
    // alignment of 4 it would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &m_uName);
    ccGLBindTexture2D(m_uName);

    // A mipmap filter needs every level down to 1x1, else GL samples an incomplete texture.
    const bool mipmapped = m_uNumberOfMipmaps > 1 && isMipmapChainComplete();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Errors left by earlier calls are not this upload's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    unsigned int width = m_uWidth;
    unsigned int height = m_uHeight;
    for (unsigned int level = 0; level < m_uNumberOfMipmaps; ++level) {
        const ccPVRMipmap& mip = m_asMipmaps[level];
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), info.internalFormat,
                                   static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                                   static_cast<GLsizei>(mip.len), mip.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(info.internalFormat),
                         static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, info.format, info.type,
                         mip.address);
        }
        // Checked after each level, so one refused level fails the whole load. The name stays in
        // m_uName, and the destructor deletes it.
        if (glGetError() != GL_NO_ERROR) return false;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return true;
}

// On failure the object releases itself, so the caller must not use or release it after a false
// return.
bool CCTexturePVR::initWithContentsOfFile(const char* path) {
    if (path == nullptr) {
        release();
        return false;
    }
    // The wrapper is told by the final suffix of the name, whatever the folders are called.
    const std::string name(path);
    unsigned char* data = nullptr;
    long length = -1;
    bool fromMalloc = true;
    if (endsWithIgnoringCase(name, ".ccz")) {
        length = ZipUtils::ccInflateCCZFile(path, &data);
    } else if (endsWithIgnoringCase(name, ".gz")) {
        length = ZipUtils::ccInflateGZipFile(path, &data);
    } else {
        unsigned long size = 0;
        data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        fromMalloc = false;
        // The size limit keeps the value within a 32-bit long. The -1 then fails the header length
        // test below.
        length = data && size <= 0x7fffffffUL ? static_cast<long>(size) : -1;
    }
    // The bytes must go back the way they were allocated: free for the inflated ones, delete[] for
    // those from getFileData.
    auto freeData = [&]() {
        if (fromMalloc)
            std::free(data);
        else
            delete[] data;
        data = nullptr;
    };

    if (data == nullptr || length < static_cast<long>(kHeaderLength)) {
        CCLog("CCTexturePVR::initWithContentsOfFile(): %s: %s", path,
              data == nullptr ? (fromMalloc ? "cannot read or inflate the file" : "cannot read the file")
                              : "shorter than a PVR header");
        freeData();
        release();
        return false;
    }

    resetState();
    const unsigned int len = static_cast<unsigned int>(length);
    bool ok = unpackPVRv2Data(data, len);
    if (!ok) {
        // Clears whatever the version 2 attempt set, so that no size, format or level from it
        // mixes with the version 3 result.
        resetState();
        ok = unpackPVRv3Data(data, len);
    }
    if (!ok) {
        CCLog(
            "CCTexturePVR::initWithContentsOfFile(): %s: not a PVR texture of a known pixel format and size",
            path);
    } else if (!(ok = createGLTexture())) {
        CCLog("CCTexturePVR::initWithContentsOfFile(): %s: this GL cannot take the texture's format or size",
              path);
    }
    // GL holds its own copy of the pixels; the table must not point at freed bytes.
    for (ccPVRMipmap& level : m_asMipmaps) level.address = nullptr;
    freeData();
    if (!ok) {
        release();
        return false;
    }
    return true;
}

CCTexturePVR* CCTexturePVR::create(const char* path) {
    CCTexturePVR* pvr = new CCTexturePVR();
    // The failed object has already released itself, so the pointer is dropped without another
    // release.
    if (!pvr->initWithContentsOfFile(path)) return nullptr;
    pvr->autorelease();
    return pvr;
}

}  // namespace engine
