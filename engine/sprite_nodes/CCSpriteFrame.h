#pragma once

#include <string>

#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"

namespace engine {

class CCTexture2D;

// One image inside a texture: its rectangle, whether it is stored turned by a quarter turn,
// and how it was trimmed from a larger image (offset of the trimmed centre from the
// untrimmed centre, and the untrimmed size). Pixel values are given; the point values are
// the pixel values divided by the content scale factor at initialisation.
class CCSpriteFrame : public CCObject {
public:
    CCSpriteFrame() = default;
    ~CCSpriteFrame() override;

    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                            const CCPoint& offsetInPixels,
                                            const CCSize& originalSizeInPixels);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rectInPixels);
    static CCSpriteFrame* create(const char* filename, const CCRect& rectInPixels, bool rotated,
                                 const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);

    bool initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                         const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels);
    // The texture is loaded through the texture cache only when asked for.
    bool initWithTextureFilename(const char* filename, const CCRect& rectInPixels, bool rotated,
                                 const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);

    CCObject* copyWithZone(CCZone* zone) override;

    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    void setRectInPixels(const CCRect& rectInPixels);
    bool isRotated() const { return m_bRotated; }
    void setRotated(bool rotated) { m_bRotated = rotated; }
    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect);
    const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    void setOffsetInPixels(const CCPoint& offsetInPixels);
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    void setOriginalSizeInPixels(const CCSize& sizeInPixels) { m_obOriginalSizeInPixels = sizeInPixels; }
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    void setOriginalSize(const CCSize& size) { m_obOriginalSize = size; }
    // In points.
    const CCPoint& getOffset() const { return m_obOffset; }
    void setOffset(const CCPoint& offset);
    const std::string& getTextureFilename() const { return m_strTextureFilename; }

    // Without a texture but with a file name: the texture cache's texture of that file,
    // not kept by the frame.
    CCTexture2D* getTexture();
    void setTexture(CCTexture2D* texture);

private:
    // The pixel values as given, and their point values at the current content scale factor.
    void setGeometryInPixels(const CCRect& rectInPixels, bool rotated, const CCPoint& offsetInPixels,
                             const CCSize& originalSizeInPixels);

    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    CCRect m_obRectInPixels;
    bool m_bRotated = false;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    CCTexture2D* m_pobTexture = nullptr;
    std::string m_strTextureFilename;
};

// Pixel <-> point conversions through the director's content scale factor.
CCRect ccRectPixelsToPoints(const CCRect& rect);
CCRect ccRectPointsToPixels(const CCRect& rect);
CCPoint ccPointPixelsToPoints(const CCPoint& point);
CCPoint ccPointPointsToPixels(const CCPoint& point);
CCSize ccSizePixelsToPoints(const CCSize& size);
CCSize ccSizePointsToPixels(const CCSize& size);

}  // namespace engine
