#pragma once

#include "engine/ccTypes.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCImage;
class CCGLProgram;

// Pixel layouts a texture can be uploaded in. The values are stored in files and settings.
enum CCTexture2DPixelFormat {
    kCCTexture2DPixelFormat_RGBA8888 = 0,
    kCCTexture2DPixelFormat_RGB888 = 1,
    kCCTexture2DPixelFormat_RGB565 = 2,
    kCCTexture2DPixelFormat_A8 = 3,
    kCCTexture2DPixelFormat_I8 = 4,
    kCCTexture2DPixelFormat_AI88 = 5,
    kCCTexture2DPixelFormat_RGBA4444 = 6,
    kCCTexture2DPixelFormat_RGB5A1 = 7,
    kCCTexture2DPixelFormat_PVRTC4 = 8,
    kCCTexture2DPixelFormat_PVRTC2 = 9,

    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

// One GL 2D texture: its name, pixel size and format, the part that holds content, whether
// its colours carry premultiplied alpha, and the program that draws it. Initialised once by
// one of the init operations, then only read.
class CCTexture2D : public CCObject {
public:
    CCTexture2D();
    ~CCTexture2D() override;

    // Uploads raw pixels of formats RGBA8888 to RGB5A1. The compressed formats cannot be
    // uploaded this way: false, and no GL texture is made.
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize);

    // Uploads a decoded image in the default alpha format (or RGB888/RGB565 when it has no
    // alpha). False for a null image or one larger than the GL maximum texture size.
    bool initWithImage(CCImage* image);
    // The conversion and upload step behind initWithImage.
    bool initPremultipliedATextureWithImage(CCImage* image, unsigned int width, unsigned int height);

    // Renders the text through the image class, then uploads the image.
    bool initWithString(const char* text, const ccFontDefinition* textDefinition);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithString(const char* text, const char* fontName, float fontSize);

    // Takes the GL texture of a PVR file (plain, .gz or .ccz) with all its mipmap levels.
    bool initWithPVRFile(const char* file);
    // ETC files cannot be loaded on this platform: always false.
    bool initWithETCFile(const char* file);

    // Nearest-neighbour filtering (mipmapped when the texture has a complete mipmap chain).
    void setAliasTexParameters();
    // Linear filtering (mipmapped when the texture has a complete mipmap chain).
    void setAntiAliasTexParameters();
    void setTexParameters(const ccTexParams* texParams);

    virtual CCTexture2DPixelFormat getPixelFormat() { return m_ePixelFormat; }
    virtual unsigned int getPixelsWide() { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() { return m_uPixelsHigh; }
    virtual GLuint getName() { return m_uName; }
    virtual GLfloat getMaxS() { return m_fMaxS; }
    virtual void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
    virtual GLfloat getMaxT() { return m_fMaxT; }
    virtual void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
    // In points: the pixel content size divided by the director's content scale factor.
    virtual CCSize getContentSize();
    virtual CCGLProgram* getShaderProgram() { return m_pShaderProgram; }
    virtual void setShaderProgram(CCGLProgram* program);

    const CCSize& getContentSizeInPixels() { return m_tContentSize; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }

    // Bits per pixel of the texture's format.
    unsigned int bitsPerPixelForFormat() const;
    static unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    // "RGBA8888", "RGB888", ... ; "" for a value outside the enumeration.
    static const char* stringForFormat(CCTexture2DPixelFormat format);

    // Format of images with alpha; RGBA8888 until changed.
    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();

    // Whether textures made from PVR files count as premultiplied; false until changed.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

private:
    CCTexture2DPixelFormat m_ePixelFormat = kCCTexture2DPixelFormat_Default;
    unsigned int m_uPixelsWide = 0;
    unsigned int m_uPixelsHigh = 0;
    GLuint m_uName = 0;
    GLfloat m_fMaxS = 0.f;
    GLfloat m_fMaxT = 0.f;
    CCSize m_tContentSize;
    bool m_bHasPremultipliedAlpha = false;
    bool m_bHasMipmaps = false;
    // Every level down to 1x1 is present, so mipmap filters sample a complete texture.
    bool m_bMipmapChainComplete = false;
    CCGLProgram* m_pShaderProgram = nullptr;
};

}  // namespace engine
