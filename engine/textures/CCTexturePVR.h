#pragma once

#include <cstdint>

#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

// One level of a PVR file's pixel data, pointing into the loader's file buffer.
struct ccPVRMipmap {
    const unsigned char* address = nullptr;
    unsigned int len = 0;
};

// A row of the table of pixel formats that PVR files may hold.
struct ccPVRTexturePixelFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bpp;
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};

enum {
    // Mipmap levels a file may hold: enough for a 32768-pixel texture.
    CC_PVRMIPMAP_MAX = 16,
};

// Loads a PVR texture file (version 2 or 3; plain, gzip or CCZ) into one GL texture with all
// its mipmap levels. Lives for one load: CCTexture2D::initWithPVRFile takes the GL name.
class CCTexturePVR : public CCObject {
public:
    CCTexturePVR();
    ~CCTexturePVR() override;

    // Reads, checks and uploads the file. On failure the loader releases itself: the caller
    // must not touch it afterwards.
    bool initWithContentsOfFile(const char* path);
    // A loaded, autoreleased loader, or null.
    static CCTexturePVR* create(const char* path);

    // The three steps of loading. The unpack steps only read and check the bytes (no GL);
    // they fail on anything that does not fit the file. The data must outlive the loader's
    // use of its mipmap table.
    bool unpackPVRv2Data(const unsigned char* data, unsigned int len);
    bool unpackPVRv3Data(const unsigned char* data, unsigned int len);
    bool createGLTexture();

    GLuint getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    const ccPVRMipmap& getMipmap(unsigned int level) const { return m_asMipmaps[level]; }
    // Every level down to 1x1 is present.
    bool isMipmapChainComplete() const;
    bool hasAlpha() const { return m_pPixelFormatInfo != nullptr && m_pPixelFormatInfo->alpha; }
    // The premultiplied flag of a version 3 file.
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
    const ccPVRTexturePixelFormatInfo* getPixelFormatInfo() const { return m_pPixelFormatInfo; }
    // When set, the destructor leaves the GL texture to whoever took its name.
    bool isRetainName() const { return m_bRetainName; }
    void setRetainName(bool retainName) { m_bRetainName = retainName; }

private:
    void resetState();
    // Records the levels of a surface of the given size from the data, each its full size,
    // up to levelCount levels or, with levelCount 0, as many as the data length holds.
    bool readLevels(const unsigned char* pixels, uint64_t available, unsigned int levelCount);

    ccPVRMipmap m_asMipmaps[CC_PVRMIPMAP_MAX];
    unsigned int m_uNumberOfMipmaps = 0;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
    GLuint m_uName = 0;
    bool m_bHasPremultipliedAlpha = false;
    bool m_bRetainName = false;
    CCTexture2DPixelFormat m_eFormat = kCCTexture2DPixelFormat_Default;
    const ccPVRTexturePixelFormatInfo* m_pPixelFormatInfo = nullptr;
};

}  // namespace engine
