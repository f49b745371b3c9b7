#pragma once

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/ccTypes.h"

namespace engine {

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;

// A node showing one rectangle of a texture as one quad. Alone it draws the quad itself;
// inside a sprite batch node it writes the quad, transformed into the batch's space, into
// the batch's atlas and the batch draws every sprite at once.
class CCSprite : public CCNodeRGBA, public CCTextureProtocol {
public:
    static constexpr unsigned int kIndexNotInitialized = 0xFFFFFFFF;

    CCSprite() = default;
    ~CCSprite() override;

    static CCSprite* create();
    static CCSprite* create(const char* file);
    static CCSprite* create(const char* file, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* texture);
    static CCSprite* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* frame);
    static CCSprite* createWithSpriteFrameName(const char* frameName);

    bool init() override;
    virtual bool initWithTexture(CCTexture2D* texture);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(CCSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* frameName);
    virtual bool initWithFile(const char* file);
    virtual bool initWithFile(const char* file, const CCRect& rect);

    // CCTextureProtocol
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* getTexture() override { return m_pobTexture; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }

    virtual CCSpriteBatchNode* getBatchNode() { return m_pobBatchNode; }
    virtual void setBatchNode(CCSpriteBatchNode* batchNode);

    virtual void setTextureRect(const CCRect& rect);
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    virtual void setVertexRect(const CCRect& rect) { m_obRect = rect; }

    virtual void setDisplayFrame(CCSpriteFrame* frame);
    virtual bool isFrameDisplayed(CCSpriteFrame* frame);
    // A new autoreleased frame of what the sprite shows.
    virtual CCSpriteFrame* displayFrame();
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);

    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool dirty) { m_bDirty = dirty; }
    virtual void setTextureCoords(const CCRect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // Transform setters mark a batched sprite (and its children) for a new quad.
    void setVertexZ(float vertexZ) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    using CCNode::setPosition;
    void setPosition(const CCPoint& position) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const CCPoint& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotationX) override;
    void setRotationY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;

    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int zOrder) override;
    void sortAllChildren() override;

    void draw() override;
    void updateTransform() override;

    void setOpacity(GLubyte opacity) override;
    void updateDisplayedOpacity(GLubyte parentOpacity) override;
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() override { return m_bOpacityModifyRGB; }

    // Mirror images; the texture coordinates and offsets follow.
    void setFlipX(bool flipX);
    bool isFlipX() const { return m_bFlipX; }
    void setFlipY(bool flipY);
    bool isFlipY() const { return m_bFlipY; }

    const CCRect& getTextureRect() const { return m_obRect; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    const CCPoint& getOffsetPosition() const { return m_obOffsetPosition; }
    // Inside a batch the corners live in the batch's atlas only (see updateTransform): there
    // the quad is the atlas's.
    const ccV3F_C4B_T2F_Quad& getQuad() const;
    unsigned int getAtlasIndex() const { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int atlasIndex) { m_uAtlasIndex = atlasIndex; }
    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas) { m_pobTextureAtlas = atlas; }
    bool isRecursiveDirty() const { return m_bRecursiveDirty; }
    // Asks for the cache lines updateTransform reads: a batch calls it a few sprites ahead.
    void prefetchForUpdate() const {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
        __builtin_prefetch(&m_pobTextureAtlas);
    }
    bool shouldBeHidden() const { return m_bShouldBeHidden; }

protected:
    void updateColor();
    // Marks a batched sprite dirty after a transform change.
    void markTransformDirty() {
        if (m_pobBatchNode && !m_bRecursiveDirty) markBatchedTransformDirty();
    }
    void markBatchedTransformDirty();
    // The quad in the batch's atlas at this sprite's index; null when it has none.
    ccV3F_C4B_T2F_Quad* atlasQuadToUpdate();
    void updateSoloCorners();

    // Colours and texture coordinates always; the corners only while the sprite draws alone.
    // In a batch the corners are written straight into the atlas, so moving a sprite does not
    // write (and pull in) this copy as well.
    ccV3F_C4B_T2F_Quad m_sQuad;
    // Read only by children in a batch (see updateTransform).
    CCAffineTransform m_transformToBatch = CCAffineTransformMakeIdentity();
    ccBlendFunc m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CCTexture2D* m_pobTexture = nullptr;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    bool m_bRectRotated = false;
    bool m_bOpacityModifyRGB = true;
    bool m_bFlipX = false;
    bool m_bFlipY = false;

    // What setting a batched sprite's position and the batch's rebuild of it read and write
    // here, in one cache line of its own (with CCNode's first two lines, three in all).
    alignas(64) CCTextureAtlas* m_pobTextureAtlas = nullptr;  // the batch's, not retained
    unsigned int m_uAtlasIndex = kIndexNotInitialized;
    bool m_bDirty = false;
    bool m_bRecursiveDirty = false;
    bool m_bHasChildren = false;
    bool m_bShouldBeHidden = false;
    CCSpriteBatchNode* m_pobBatchNode = nullptr;  // not retained
    CCPoint m_obOffsetPosition;
    CCRect m_obRect;
};

}  // namespace engine
