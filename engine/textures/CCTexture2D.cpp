/*
 * Creates GL 2D textures from raw pixels, decoded images, rendered text or PVR files, and sets
 * their filtering. Text becomes an image, an image is converted to the chosen pixel format, and
 * both end in initWithData, which makes the GL texture and records its size, format and texture
 * coordinates. The PVR path instead takes over a texture that its loader has already made. Two
 * file-wide settings, the format for images with alpha and the premultiplied flag for PVR files,
 * are read while a texture is initialised, so changing them leaves existing textures alone. The
 * methods that touch GL need a current context.
 */
#include "engine/textures/CCTexture2D.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTextureETC.h"
#include "engine/textures/CCTexturePVR.h"

namespace engine {

namespace {

// Read when an image with alpha is converted; images without alpha ignore it.
CCTexture2DPixelFormat g_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
bool g_PVRHaveAlphaPremultiplied = false;

struct UploadFormat {
    GLenum format;
    GLenum type;
};

// GL format and type of the uncompressed formats, by enumeration value.
const UploadFormat kUploadFormats[] = {
    {GL_RGBA, GL_UNSIGNED_BYTE},             // RGBA8888
    {GL_RGB, GL_UNSIGNED_BYTE},              // RGB888
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5},       // RGB565
    {GL_ALPHA, GL_UNSIGNED_BYTE},            // A8
    {GL_LUMINANCE, GL_UNSIGNED_BYTE},        // I8
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},  // AI88
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},    // RGBA4444
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},    // RGB5A1
};

// Relies on the enumeration keeping these formats contiguous, from 0 to 7. It also guards the
// index into kUploadFormats, which has eight entries; PVRTC4 (8) and PVRTC2 (9) fall outside.
bool isUncompressed(CCTexture2DPixelFormat format) {
    return format >= kCCTexture2DPixelFormat_RGBA8888 && format <= kCCTexture2DPixelFormat_RGB5A1;
}

// Picks the largest alignment GL accepts that divides the row length, so GL expects no padding
// between tightly packed rows. A row of 5 RGBA8888 pixels is 20 bytes and gives 4; a row of 3
// RGB888 pixels is 9 bytes and gives 1. With GL's default of 4, that 9-byte row would be read as
// 12 and the image would come out skewed.
GLint unpackAlignmentForRow(unsigned int bytesPerRow) {
    if (bytesPerRow % 8 == 0) return 8;
    if (bytesPerRow % 4 == 0) return 4;
    if (bytesPerRow % 2 == 0) return 2;
    return 1;
}

int maxTextureSize() {
    int size = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    // The configuration learns the limit when the director starts; ask GL before that.
    if (size <= 0) {
        GLint queried = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &queried);
        size = queried;
    }
    return size;
}

// Alignment code of the text renderer: vertical in the high nibble (top 1, centre 3,
// bottom 2), horizontal in the low one (left 1, centre 3, right 2). 0 for an unknown
// vertical alignment.
int textAlignCode(int horizontal, int vertical) {
    int high = 0;
    switch (vertical) {
        case kCCVerticalTextAlignmentTop:
            high = 0x10;
            break;
        case kCCVerticalTextAlignmentCenter:
            high = 0x30;
            break;
        case kCCVerticalTextAlignmentBottom:
            high = 0x20;
            break;
        default:
            return 0;
    }
    // A horizontal value that is neither left nor centre counts as right. Top with centre gives
    // 0x10 | 0x3 = 0x13. The known vertical values make the high nibble nonzero, so a result of 0
    // can only mean an unknown one.
    int low = 0x2;
    if (horizontal == kCCTextAlignmentLeft)
        low = 0x1;
    else if (horizontal == kCCTextAlignmentCenter)
        low = 0x3;
    return high | low;
}

}  // namespace

CCTexture2D::CCTexture2D() = default;

CCTexture2D::~CCTexture2D() {
    CC_SAFE_RELEASE(m_pShaderProgram);
    // Name 0 means that no GL texture was made or taken over.
    if (m_uName != 0) ccGLDeleteTexture(m_uName);
}

void CCTexture2D::setShaderProgram(CCGLProgram* program) {
    // Retained before the old program is released: when both are the same object, releasing first
    // could drop its last reference. Null is accepted and leaves the texture without a program.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
}

CCSize CCTexture2D::getContentSize() {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    // A content width of 200 pixels at a scale factor of 2 gives 100 points.
    return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return 32;
        case kCCTexture2DPixelFormat_RGB888:
            return 24;
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_AI88:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1:
            return 16;
        case kCCTexture2DPixelFormat_A8:
        case kCCTexture2DPixelFormat_I8:
            return 8;
        case kCCTexture2DPixelFormat_PVRTC4:
            return 4;
        case kCCTexture2DPixelFormat_PVRTC2:
            return 2;
    }
    // Reached for a value outside the enumeration.
    return 0;
}

unsigned int CCTexture2D::bitsPerPixelForFormat() const { return bitsPerPixelForFormat(m_ePixelFormat); }

const char* CCTexture2D::stringForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return "RGBA8888";
        case kCCTexture2DPixelFormat_RGB888:
            return "RGB888";
        case kCCTexture2DPixelFormat_RGB565:
            return "RGB565";
        case kCCTexture2DPixelFormat_A8:
            return "A8";
        case kCCTexture2DPixelFormat_I8:
            return "I8";
        case kCCTexture2DPixelFormat_AI88:
            return "AI88";
        case kCCTexture2DPixelFormat_RGBA4444:
            return "RGBA4444";
        case kCCTexture2DPixelFormat_RGB5A1:
            return "RGB5A1";
        case kCCTexture2DPixelFormat_PVRTC4:
            return "PVRTC4";
        case kCCTexture2DPixelFormat_PVRTC2:
            return "PVRTC2";
    }
    return "";
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) {
    g_defaultAlphaPixelFormat = format;
}

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    g_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool CCTexture2D::getPVRImagesHavePremultipliedAlpha() { return g_PVRHaveAlphaPremultiplied; }

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize) {
    // Compressed data has no layout that glTexImage2D could take; a texture without an
    // image would only draw black.
    if (!isUncompressed(pixelFormat)) return false;

    const unsigned int bytesPerRow = pixelsWide * bitsPerPixelForFormat(pixelFormat) / 8;
    // Alignment is global GL state, not part of the texture, so it is set for each upload before
    // glTexImage2D reads the rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(bytesPerRow));

    // A repeated initialisation replaces the earlier texture; without this its GL name would leak.
    if (m_uName != 0) ccGLDeleteTexture(m_uName);
    m_uName = 0;
    glGenTextures(1, &m_uName);
    ccGLBindTexture2D(m_uName);

    // GL's default minifying filter uses mipmaps, and just level 0 is uploaded here, so the
    // texture would stay incomplete without a plain filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering from blending in texels of the opposite edge. OpenGL ES 2
    // also requires it for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const UploadFormat& upload = kUploadFormats[pixelFormat];
    // The internal format repeats the pixel format, as OpenGL ES 2 demands. GL copies the pixels
    // during the call, so the caller may free them afterwards; null data allocates storage with
    // undefined contents.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload.format), static_cast<GLsizei>(pixelsWide),
                 static_cast<GLsizei>(pixelsHigh), 0, upload.format, upload.type, data);

    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The share of the texture that holds content: 100 content pixels in a 128-pixel texture give
    // 0.78125. A zero dimension gives 0 instead of a division by zero.
    m_fMaxS = pixelsWide ? contentSize.width / static_cast<float>(pixelsWide) : 0.f;
    m_fMaxT = pixelsHigh ? contentSize.height / static_cast<float>(pixelsHigh) : 0.f;
    // Raw data counts as not premultiplied; a caller that knows better has to set the flag after
    // this method returns. The mipmap flags are reset because just one level exists now.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    m_bMipmapChainComplete = false;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

bool CCTexture2D::initWithImage(CCImage* image) {
    if (image == nullptr || image->getData() == nullptr) return false;
    const unsigned int width = image->getWidth();
    const unsigned int height = image->getHeight();
    // The size is checked before conversion, so an oversized image costs no buffer and leaves the
    // present texture in place.
    const int maxSize = maxTextureSize();
    if (width > static_cast<unsigned int>(maxSize) || height > static_cast<unsigned int>(maxSize))
        return false;
    return initPremultipliedATextureWithImage(image, width, height);
}

bool CCTexture2D::initPremultipliedATextureWithImage(CCImage* image, unsigned int width,
                                                     unsigned int height) {
    // The image class always holds four bytes a pixel, R, G, B, A; an image without alpha
    // has its alpha bytes at 255 and still takes an RGB format.
    const unsigned char* in = image->getData();
    const bool hasAlpha = image->hasAlpha();
    CCTexture2DPixelFormat format;
    if (hasAlpha) {
        format = g_defaultAlphaPixelFormat;
    } else {
        // Images with fewer than 8 bits per component lose little in 16-bit RGB565 and take two
        // bytes a pixel instead of three.
        format = image->getBitsPerComponent() >= 8 ? kCCTexture2DPixelFormat_RGB888
                                                   : kCCTexture2DPixelFormat_RGB565;
    }

    const size_t pixels = static_cast<size_t>(width) * height;
    // Stays null when the format needs no conversion; the image's own bytes are then uploaded.
    void* converted = nullptr;
    switch (format) {
        case kCCTexture2DPixelFormat_RGB565: {
            // The extra byte keeps the request above zero for an empty image, since malloc(0) may
            // return null and would look like a failure.
            auto* out = static_cast<uint16_t*>(std::malloc(pixels * 2 + 1));
            if (!out) return false;
            for (size_t i = 0; i < pixels; ++i) {
                const unsigned char* p = in + i * 4;
                // Keeps the top 5, 6 and 5 bits, with red highest. R 255, G 128, B 0 gives 31 <<
                // 11 | 32 << 5 | 0 = 0xFC00.
                out[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            }
            converted = out;
            break;
        }
        case kCCTexture2DPixelFormat_RGBA4444: {
            auto* out = static_cast<uint16_t*>(std::malloc(pixels * 2 + 1));
            if (!out) return false;
            for (size_t i = 0; i < pixels; ++i) {
                const unsigned char* p = in + i * 4;
                // Keeps the top four bits of each channel, one hex digit apiece: 255, 128, 0, 255
                // becomes 0xF80F.
                out[i] = static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) |
                                               (p[3] >> 4));
            }
            converted = out;
            break;
        }
        case kCCTexture2DPixelFormat_RGB5A1: {
            auto* out = static_cast<uint16_t*>(std::malloc(pixels * 2 + 1));
            if (!out) return false;
            for (size_t i = 0; i < pixels; ++i) {
                const unsigned char* p = in + i * 4;
                // Five bits per colour and one for alpha in the lowest bit. Alpha of 128 and above
                // becomes 1, anything below becomes 0; 255, 128, 0, 255 gives 0xFC01.
                out[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) |
                                               (p[3] >> 7));
            }
            converted = out;
            break;
        }
        case kCCTexture2DPixelFormat_A8: {
            auto* out = static_cast<unsigned char*>(std::malloc(pixels + 1));
            if (!out) return false;
            // Takes the alpha byte of each pixel and drops the colours.
            for (size_t i = 0; i < pixels; ++i) out[i] = in[i * 4 + 3];
            converted = out;
            break;
        }
        case kCCTexture2DPixelFormat_RGB888: {
            auto* out = static_cast<unsigned char*>(std::malloc(pixels * 3 + 1));
            if (!out) return false;
            // Copies R, G and B and skips the fourth byte, so pixel i moves from offset 4i to 3i.
            for (size_t i = 0; i < pixels; ++i) std::memcpy(out + i * 3, in + i * 4, 3);
            converted = out;
            break;
        }
        case kCCTexture2DPixelFormat_RGBA8888:
        case kCCTexture2DPixelFormat_I8:
        case kCCTexture2DPixelFormat_AI88:
        case kCCTexture2DPixelFormat_PVRTC4:
        case kCCTexture2DPixelFormat_PVRTC2:
            // No conversion: the bytes go up as they are (compressed formats are refused).
            break;
    }

    const bool ok = initWithData(converted ? converted : in, format, width, height,
                                 CCSize(static_cast<float>(width), static_cast<float>(height)));
    // Runs before the result is checked, so the buffer is freed on failure too; freeing null does
    // nothing.
    std::free(converted);
    if (!ok) return false;
    // Has to follow initWithData, which resets this flag to false.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize) {
    // Zero dimensions, centred horizontally and aligned to the top.
    return initWithString(text, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentCenter,
                          kCCVerticalTextAlignmentTop);
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize,
                                 const CCSize& dimensions, CCTextAlignment hAlignment,
                                 CCVerticalTextAlignment vAlignment) {
    ccFontDefinition definition;
    definition.m_fontName = fontName ? fontName : "";
    // The fraction is cut off, so a size of 12.9 renders as 12.
    definition.m_fontSize = static_cast<int>(fontSize);
    definition.m_dimensions = dimensions;
    definition.m_alignment = hAlignment;
    definition.m_vertAlignment = vAlignment;
    return initWithString(text, &definition);
}

bool CCTexture2D::initWithString(const char* text, const ccFontDefinition* def) {
    if (text == nullptr || def == nullptr) return false;
    const int align = textAlignCode(def->m_alignment, def->m_vertAlignment);
    // An unknown vertical alignment is refused before an image is created.
    if (align == 0) return false;

    const bool shadow = def->m_shadow.m_shadowEnabled;
    // With the shadow disabled its parameters are passed as zeros, whatever the definition holds;
    // the stroke below is treated the same way.
    const float shadowDX = shadow ? def->m_shadow.m_shadowOffset.width : 0.f;
    const float shadowDY = shadow ? def->m_shadow.m_shadowOffset.height : 0.f;
    const float shadowBlur = shadow ? def->m_shadow.m_shadowBlur : 0.f;
    const float shadowOpacity = shadow ? def->m_shadow.m_shadowOpacity : 0.f;

    const bool stroke = def->m_stroke.m_strokeEnabled;
    // Colour bytes from 0 to 255 become fractions from 0 to 1, so 51 becomes 0.2.
    const float strokeR = stroke ? def->m_stroke.m_strokeColor.r / 255.f : 0.f;
    const float strokeG = stroke ? def->m_stroke.m_strokeColor.g / 255.f : 0.f;
    const float strokeB = stroke ? def->m_stroke.m_strokeColor.b / 255.f : 0.f;
    const float strokeSize = stroke ? def->m_stroke.m_strokeSize : 0.f;

    CCImage* image = new CCImage();
    bool ok = image->initWithStringShadowStroke(
        text, static_cast<int>(def->m_dimensions.width), static_cast<int>(def->m_dimensions.height),
        static_cast<CCImage::ETextAlign>(align), def->m_fontName.c_str(), def->m_fontSize,
        def->m_fontFillColor.r / 255.f, def->m_fontFillColor.g / 255.f, def->m_fontFillColor.b / 255.f,
        shadow, shadowDX, shadowDY, shadowOpacity, shadowBlur, stroke, strokeR, strokeG, strokeB, strokeSize);
    if (ok) ok = initWithImage(image);
    // The pixels are in GL by now, so the image is dropped on success and failure alike.
    image->release();
    return ok;
}

bool CCTexture2D::initWithPVRFile(const char* file) {
    CCTexturePVR* pvr = new CCTexturePVR();
    // On failure the loader has released itself.
    if (!pvr->initWithContentsOfFile(file)) return false;

    // Ownership of the GL name passes to this texture. The loader must be told before its release
    // below, or it would delete the texture in use here.
    pvr->setRetainName(true);
    if (m_uName != 0) ccGLDeleteTexture(m_uName);
    m_uName = pvr->getName();
    // The content fills the whole texture, so both coordinates run to 1.
    m_fMaxS = 1.f;
    m_fMaxT = 1.f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    // The flag comes from the global setting, not from the file, so that setting has to be right
    // before loading.
    m_bHasPremultipliedAlpha = g_PVRHaveAlphaPremultiplied;
    m_ePixelFormat = pvr->getFormat();
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    // Having several levels is not enough: a chain that stops before 1x1 keeps the plain filters,
    // as the filter setters below test this flag.
    m_bMipmapChainComplete = m_bHasMipmaps && pvr->isMipmapChainComplete();
    pvr->release();

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

bool CCTexture2D::initWithETCFile(const char* file) {
    CCTextureETC* etc = new CCTextureETC();
    const bool ok = etc->initWithFile(file);
    if (ok) {
        if (m_uName != 0) ccGLDeleteTexture(m_uName);
        m_uName = etc->getName();
        m_uPixelsWide = etc->getWidth();
        m_uPixelsHigh = etc->getHeight();
        m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
        m_fMaxS = 1.f;
        m_fMaxT = 1.f;
        m_bHasPremultipliedAlpha = true;
    }
    // Released whether or not loading worked, unlike the PVR loader, which releases itself on
    // failure.
    etc->release();
    return ok;
}

void CCTexture2D::setTexParameters(const ccTexParams* texParams) {
    if (texParams == nullptr) return;
    GLuint minFilter = texParams->minFilter;
    // A mipmap filter on a texture without its full chain samples an incomplete texture,
    // which GL draws black: fall back to the matching plain filter.
    if (!m_bMipmapChainComplete) {
        if (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR)
            minFilter = GL_NEAREST;
        if (minFilter == GL_LINEAR_MIPMAP_NEAREST || minFilter == GL_LINEAR_MIPMAP_LINEAR)
            minFilter = GL_LINEAR;
    }
    // glTexParameteri acts on the bound texture, so binding comes first here and in the two
    // setters below.
    ccGLBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    // Passed through unchanged, because GL has no mipmap variants for magnification.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams->wrapT));
}

void CCTexture2D::setAliasTexParameters() {
    ccGLBindTexture2D(m_uName);
    // With a full chain this picks the nearest level and the nearest texel in it, which keeps
    // pixel edges hard.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_bMipmapChainComplete ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void CCTexture2D::setAntiAliasTexParameters() {
    ccGLBindTexture2D(m_uName);
    // Blends texels within the nearest mipmap level but not between levels, so a visible step
    // between levels is possible.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_bMipmapChainComplete ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace engine
