#pragma once

#include <cstddef>
#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {

// A decoded picture: 8-bit RGBA pixels, rows top to bottom, with width, height and alpha
// flags. Made empty, then filled once from image bytes, raw pixels or rendered text.
class CCImage : public CCObject {
public:
    enum EImageFormat {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,
        kFmtUnKnown  // let the decoder tell from the bytes
    };

    // Low four bits: 2 right, 3 centre, else left. High four bits: 1 top, 3 centre, else bottom.
    enum ETextAlign {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    };

    // Largest width or height accepted from any source; larger images fail to load.
    static constexpr int kMaxDimension = 8192;

    CCImage();
    ~CCImage() override;

    // Reads the file through the file utilities and decodes it.
    bool initWithImageFile(const char* strPath, EImageFormat imageType = kFmtPng);

    // Decodes image bytes. PNG, JPEG, TIFF (and WebP) are told apart by their content unless
    // the format is WebP or raw; raw data takes the width, height and bits per component.
    // A decoded image with alpha holds premultiplied pixels; WebP and raw pixels are straight.
    bool initWithImageData(void* pData, int nDataLen, EImageFormat eFmt = kFmtUnKnown, int nWidth = 0,
                           int nHeight = 0, int nBitsPerComponent = 8);

    // Renders white text without effects.
    bool initWithString(const char* pText, int nWidth = 0, int nHeight = 0,
                        ETextAlign eAlignMask = kAlignCenter, const char* pFontName = nullptr, int nSize = 0);

    // Renders text with a font (resources' "Font" folder first, then the system's fonts,
    // then a sans font), wrapped within the box (0 = no limit), with optional shadow and
    // outline. Colours run from 0 to 1. Pixels come out premultiplied.
    bool initWithStringShadowStroke(const char* pText, int nWidth = 0, int nHeight = 0,
                                    ETextAlign eAlignMask = kAlignCenter, const char* pFontName = nullptr,
                                    int nSize = 0, float textTintR = 1, float textTintG = 1,
                                    float textTintB = 1, bool shadow = false, float shadowOffsetX = 0,
                                    float shadowOffsetY = 0, float shadowOpacity = 0, float shadowBlur = 0,
                                    bool stroke = false, float strokeR = 1, float strokeG = 1,
                                    float strokeB = 1, float strokeSize = 1);

    // Saves as PNG when the final extension is ".png" (any case), else as JPEG. With
    // bIsToRGB, or for JPEG, alpha is dropped. Returns whether the file was written; on
    // failure the reason is logged and the old file stays intact.
    bool saveToFile(const char* pszFilePath, bool bIsToRGB = true);

    unsigned char* getData() { return m_pData; }
    int getDataLen() const { return m_nWidth * m_nHeight * 4; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPreMulti; }

    virtual unsigned short getWidth() { return m_nWidth; }
    virtual unsigned short getHeight() { return m_nHeight; }
    virtual int getBitsPerComponent() { return m_nBitsPerComponent; }

    bool _initWithRawData(void* pData, int nDatalen, int nWidth, int nHeight, int nBitsPerComponent,
                          bool bPreMulti);
    bool _initWithWebpData(void* pData, int nDataLen);

protected:
    // initWithImageData without its log line: the reason for a failure goes to `reason`.
    bool decodeImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                         int nBitsPerComponent, std::string* reason);
    // PNG, JPEG, TIFF (when takeTiff) or WebP bytes, told apart by their content; pictures wider
    // or taller than maxDimension are refused before their pixels are decoded.
    bool decodeEncodedBytes(const unsigned char* bytes, size_t length, int maxDimension, bool takeTiff,
                            std::string* reason);
    // Takes ownership of a malloc'd pixel buffer.
    void adoptPixels(unsigned char* pixels, int width, int height, bool premultiplied);
    void releasePixels();

    unsigned short m_nWidth = 0;
    unsigned short m_nHeight = 0;
    int m_nBitsPerComponent = 0;
    unsigned char* m_pData = nullptr;  // malloc'd, width * height * 4 bytes
    bool m_bHasAlpha = false;
    bool m_bPreMulti = false;
};

}  // namespace engine
