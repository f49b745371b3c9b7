/*
 * Holds one image's place within a texture in both pixels and points, converting between the two
 * through the director's content scale factor. The factories allocate, run an init method and
 * autorelease; the init methods take pixel values and hand them to setGeometryInPixels, which
 * derives the points. A frame is given either a texture, which it retains, or a file name, which
 * getTexture resolves through the texture cache on demand. A conversion uses the scale factor at
 * the time of the call, so stored values do not follow a later change of it.
 */
#include "engine/sprite_nodes/CCSpriteFrame.h"

#include "engine/CCDirector.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {
float scale() { return CCDirector::sharedDirector()->getContentScaleFactor(); }
}  // namespace

// Pixels are divided by the factor: at a factor of 2, a 64 by 32 pixel rectangle at (10, 20)
// becomes 32 by 16 points at (5, 10).
CCRect ccRectPixelsToPoints(const CCRect& r) {
    const float f = scale();
    return CCRect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}
CCRect ccRectPointsToPixels(const CCRect& r) {
    const float f = scale();
    return CCRect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}
CCPoint ccPointPixelsToPoints(const CCPoint& p) {
    const float f = scale();
    return CCPoint(p.x / f, p.y / f);
}
CCPoint ccPointPointsToPixels(const CCPoint& p) {
    const float f = scale();
    return CCPoint(p.x * f, p.y * f);
}
CCSize ccSizePixelsToPoints(const CCSize& s) {
    const float f = scale();
    return CCSize(s.width / f, s.height / f);
}
CCSize ccSizePointsToPixels(const CCSize& s) {
    const float f = scale();
    return CCSize(s.width * f, s.height * f);
}

CCSpriteFrame::~CCSpriteFrame() { CC_SAFE_RELEASE(m_pobTexture); }

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rectInPixels,
                                                bool rotated, const CCPoint& offsetInPixels,
                                                const CCSize& originalSizeInPixels) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    if (!frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
        frame->release();
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rectInPixels) {
    // The short form describes an untrimmed image: not rotated, zero offset, and an original size
    // equal to the rectangle's.
    return createWithTexture(texture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rectInPixels, bool rotated,
                                     const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    if (!frame->initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels,
                                        originalSizeInPixels)) {
        frame->release();
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels) {
    return initWithTexture(texture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                    const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
    setTexture(texture);
    setGeometryInPixels(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rectInPixels, bool rotated,
                                            const CCPoint& offsetInPixels,
                                            const CCSize& originalSizeInPixels) {
    // A texture held from before has to go, because getTexture prefers it to the file name and
    // would keep returning the old image.
    CC_SAFE_RELEASE_NULL(m_pobTexture);
    m_strTextureFilename = filename ? filename : "";
    setGeometryInPixels(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

void CCSpriteFrame::setGeometryInPixels(const CCRect& rectInPixels, bool rotated,
                                        const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
    setRectInPixels(rectInPixels);
    setOffsetInPixels(offsetInPixels);
    m_obOriginalSizeInPixels = originalSizeInPixels;
    m_obOriginalSize = ccSizePixelsToPoints(originalSizeInPixels);
    m_bRotated = rotated;
}

CCObject* CCSpriteFrame::copyWithZone(CCZone*) {
    CCSpriteFrame* copy = new CCSpriteFrame();
    // Only pixel values are passed on, so the copy's point values are worked out afresh at the
    // current scale factor. This call also drops the texture, hence setTexture has to come after
    // it. The copy is not autoreleased; the caller owns it.
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated,
                                  m_obOffsetInPixels, m_obOriginalSizeInPixels);
    copy->setTexture(m_pobTexture);
    return copy;
}

void CCSpriteFrame::setRect(const CCRect& rect) {
    m_obRect = rect;
    m_obRectInPixels = ccRectPointsToPixels(rect);
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels) {
    m_obRectInPixels = rectInPixels;
    m_obRect = ccRectPixelsToPoints(rectInPixels);
}

void CCSpriteFrame::setOffset(const CCPoint& offset) {
    m_obOffset = offset;
    m_obOffsetInPixels = ccPointPointsToPixels(offset);
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels) {
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = ccPointPixelsToPoints(offsetInPixels);
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
    if (m_pobTexture == texture) return;
    // Retaining the new texture before releasing the old one keeps it alive even if the old one
    // held the last reference to it.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
}

CCTexture2D* CCSpriteFrame::getTexture() {
    if (m_pobTexture) return m_pobTexture;
    if (!m_strTextureFilename.empty()) {
        // The result is not stored in m_pobTexture, so each call asks the cache again while the
        // frame has only a name.
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    }
    return nullptr;
}

}  // namespace engine
