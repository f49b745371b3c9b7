/*
 * Draws a textured rectangle, either alone or as one quad in a batch node's texture atlas. Setters
 * record texture coordinates and colours in m_sQuad; a solo sprite keeps its corners there too and
 * draws straight from it. A batched sprite also writes colours and coordinates into its atlas
 * quad, while its corners wait for updateTransform, which computes them in the batch's space when
 * the sprite is dirty. Which path applies hangs on m_pobBatchNode, set by setBatchNode.
 * Initialisation sets the texture before the rectangle, because coordinates are fractions of the
 * texture's size.
 */
#include "engine/sprite_nodes/CCSprite.h"

#include <cstring>

#include "engine/CCDirector.h"
#include "engine/cocoa/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

const char* const kWhiteTextureKey = "cc_2x2_white_image";

// The shared 2x2 white texture of sprites without one; made once, kept by the texture cache.
CCTexture2D* whiteTexture() {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* texture = cache->textureForKey(kWhiteTextureKey)) return texture;
    // Two by two pixels at 4 bytes each make 16 bytes. With all of them 255 the texture is opaque
    // white, which leaves the vertex colour unchanged when the shader multiplies the two.
    unsigned char pixels[16];
    std::memset(pixels, 255, sizeof(pixels));
    CCImage* image = new CCImage();
    CCTexture2D* texture = nullptr;
    if (image->initWithImageData(pixels, sizeof(pixels), CCImage::kFmtRawData, 2, 2, 8)) {
        texture = cache->addUIImage(image, kWhiteTextureKey);
    }
    // The image is needed just for making the texture. If its initialisation failed, the texture
    // is still null and the caller gets null.
    image->release();
    return texture;
}

// Ends the create methods: a sprite whose initialiser failed is deleted outright, since nobody
// else has seen it yet, and the caller gets null. A good one is autoreleased, so the caller must
// retain it to keep it.
template <typename T>
T* finishCreate(T* sprite, bool ok) {
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

CCSprite::~CCSprite() { CC_SAFE_RELEASE(m_pobTexture); }

CCSprite* CCSprite::create() {
    CCSprite* sprite = new CCSprite();
    return finishCreate(sprite, sprite->init());
}

CCSprite* CCSprite::create(const char* file) {
    CCSprite* sprite = new CCSprite();
    return finishCreate(sprite, sprite->initWithFile(file));
}

CCSprite* CCSprite::create(const char* file, const CCRect& rect) {
    CCSprite* sprite = new CCSprite();
    return finishCreate(sprite, sprite->initWithFile(file, rect));
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture) {
    CCSprite* sprite = new CCSprite();
    return finishCreate(sprite, sprite->initWithTexture(texture));
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    CCSprite* sprite = new CCSprite();
    return finishCreate(sprite, sprite->initWithTexture(texture, rect));
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* frame) {
    CCSprite* sprite = new CCSprite();
    return finishCreate(sprite, frame && sprite->initWithSpriteFrame(frame));
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* frameName) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    // Checked before any sprite is made, so that the log can name the missing frame; a null name
    // is replaced because printing a null string is undefined.
    if (!frame) {
        CCLog("CCSprite::createWithSpriteFrameName(): no sprite frame named %s",
              frameName ? frameName : "(null)");
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

// The null texture becomes the shared white one in setTexture. With the zero rectangle the quad
// has no area, so nothing shows until a texture rectangle is set.
bool CCSprite::init() { return initWithTexture(nullptr, CCRectZero, false); }

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    if (!texture) return false;
    CCRect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return initWithTexture(texture, rect, false);
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) {
    if (!CCNodeRGBA::init()) return false;

    // Cleared before anything else is set: with a batch node still in place, setTexture would
    // return early and setTextureCoords would measure against the atlas's texture.
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);
    m_bOpacityModifyRGB = true;
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_bFlipX = m_bFlipY = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPosition = CCPointZero;
    m_bHasChildren = false;

    std::memset(&m_sQuad, 0, sizeof(m_sQuad));
    const ccColor4B white = {255, 255, 255, 255};
    m_sQuad.bl.colors = white;
    m_sQuad.br.colors = white;
    m_sQuad.tl.colors = white;
    m_sQuad.tr.colors = white;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    // The texture comes first because setTextureRect divides by its pixel size to get the
    // coordinates. Setting it also replaces the blend function above with one that suits the
    // texture's alpha.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    // Resets the atlas index and the atlas pointer as well, so the sprite starts out as a solo
    // one.
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithFile(const char* file) {
    if (!file) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    CCRect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const char* file, const CCRect& rect) {
    if (!file) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect())) return false;
    // The call above sets up a plain, unrotated sprite. This one then adds what a packed frame
    // carries besides its rectangle: offset, rotation and untrimmed size.
    setDisplayFrame(frame);
    return true;
}

bool CCSprite::initWithSpriteFrameName(const char* frameName) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    return frame && initWithSpriteFrame(frame);
}

// Texture and blending --------------------------------------------------------------------

void CCSprite::setTexture(CCTexture2D* texture) {
    // A batched sprite draws with its batch's texture.
    if (m_pobBatchNode) return;
    if (!texture) texture = whiteTexture();
    if (m_pobTexture != texture) {
        // Retaining comes before releasing, so the sprite does not drop its old texture until it
        // holds the new one.
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        updateBlendFunc();
    }
}

void CCSprite::updateBlendFunc() {
    // Premultiplied colours already contain their alpha, so the source factor is GL_ONE and
    // opacity has to scale the vertex colour too. With straight alpha the blend stage does that
    // scaling; doing it in the vertex colour as well would darken a faded sprite twice.
    if (m_pobTexture && m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        m_sBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// Rectangles and texture coordinates -----------------------------------------------------

void CCSprite::setTextureRect(const CCRect& rect) { setTextureRect(rect, false, rect.size); }

void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize) {
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // Trimming can take unequal borders off a frame, and the offset says how far the kept part
    // lies from the centre. Flipping mirrors it. With a content width of 100, a rectangle width of
    // 60 and an offset of 5, the left edge is 5 + (100 - 60) / 2 = 25, or -5 + 20 = 15 when
    // flipped.
    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY) relativeOffset.y = -relativeOffset.y;
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    // A batched sprite's corners depend on its transform and its parents', so they are left to
    // updateTransform. A solo sprite needs just the local corners, which can be written now.
    if (m_pobBatchNode) {
        setDirty(true);
    } else {
        updateSoloCorners();
    }
}

// Writes the corners in the sprite's own space with z at 0; the matrix applied in the vertex
// shader places them on screen.
void CCSprite::updateSoloCorners() {
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = {x1, y1, 0};
    m_sQuad.br.vertices = {x2, y1, 0};
    m_sQuad.tl.vertices = {x1, y2, 0};
    m_sQuad.tr.vertices = {x2, y2, 0};
}

void CCSprite::setTextureCoords(const CCRect& rectInPoints) {
    // Coordinates are fractions of the texture's size in pixels, so the rectangle has to be in
    // pixels as well.
    const CCRect rect = ccRectPointsToPixels(rectInPoints);
    CCTexture2D* texture = m_pobBatchNode ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    if (!texture) return;
    const float width = static_cast<float>(texture->getPixelsWide());
    const float height = static_cast<float>(texture->getPixelsHigh());
    if (width <= 0 || height <= 0) return;

    float left, right, top, bottom;
    // A rotated frame lies on its side in the texture, so its height runs along the texture's x
    // axis and its width along y. A pixel rectangle at (10, 20) of size 30 x 40 in a 100 x 100
    // texture gives left 0.1, right 0.5, top 0.2 and bottom 0.5.
    if (m_bRectRotated) {
        left = rect.origin.x / width;
        right = (rect.origin.x + rect.size.height) / width;
        top = rect.origin.y / height;
        bottom = (rect.origin.y + rect.size.width) / height;
        // The sprite's horizontal direction runs from top to bottom in the texture here, so
        // flipping X swaps that pair, not left and right.
        if (m_bFlipX) std::swap(top, bottom);
        if (m_bFlipY) std::swap(left, right);
        m_sQuad.bl.texCoords = {left, top};
        m_sQuad.br.texCoords = {left, bottom};
        m_sQuad.tl.texCoords = {right, top};
        m_sQuad.tr.texCoords = {right, bottom};
    } else {
        // The same rectangle unrotated gives left 0.1, right 0.4, top 0.2 and bottom 0.6. The
        // sprite's lower corners take the bottom value, because the texture's y grows downwards
        // through the image.
        left = rect.origin.x / width;
        right = (rect.origin.x + rect.size.width) / width;
        top = rect.origin.y / height;
        bottom = (rect.origin.y + rect.size.height) / height;
        if (m_bFlipX) std::swap(left, right);
        if (m_bFlipY) std::swap(top, bottom);
        m_sQuad.bl.texCoords = {left, bottom};
        m_sQuad.br.texCoords = {right, bottom};
        m_sQuad.tl.texCoords = {left, top};
        m_sQuad.tr.texCoords = {right, top};
    }
    // The batch's copy of the quad takes them now: the batch rewrites only the corners.
    if (ccV3F_C4B_T2F_Quad* quad = atlasQuadToUpdate()) {
        quad->bl.texCoords = m_sQuad.bl.texCoords;
        quad->br.texCoords = m_sQuad.br.texCoords;
        quad->tl.texCoords = m_sQuad.tl.texCoords;
        quad->tr.texCoords = m_sQuad.tr.texCoords;
    }
}

void CCSprite::setFlipX(bool flipX) {
    if (m_bFlipX == flipX) return;
    m_bFlipX = flipX;
    // Both the offset and the texture coordinates depend on the flip, so the whole rectangle is
    // applied again with its present values.
    setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

void CCSprite::setFlipY(bool flipY) {
    if (m_bFlipY == flipY) return;
    m_bFlipY = flipY;
    setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

// Batch membership ------------------------------------------------------------------------

void CCSprite::setBatchNode(CCSpriteBatchNode* batchNode) {
    // The batch node is held as a plain pointer without a reference, so it has to be cleared here
    // before the batch goes away.
    m_pobBatchNode = batchNode;
    if (!batchNode) {
        m_uAtlasIndex = kIndexNotInitialized;
        m_pobTextureAtlas = nullptr;
        m_bRecursiveDirty = false;
        setDirty(false);
        // While batched, the corners were written to the atlas and not to m_sQuad. They are
        // rebuilt here, or the sprite would draw alone with outdated ones.
        updateSoloCorners();
    } else {
        // Identity stands in until updateTransform computes the real transform. The atlas index is
        // not assigned here, and until it is, atlasQuadToUpdate returns null.
        m_transformToBatch = CCAffineTransformIdentity;
        m_pobTextureAtlas = batchNode->getTextureAtlas();
    }
}

ccV3F_C4B_T2F_Quad* CCSprite::atlasQuadToUpdate() {
    if (!m_pobBatchNode || !m_pobTextureAtlas || m_uAtlasIndex == kIndexNotInitialized) return nullptr;
    return m_pobTextureAtlas->quadToUpdate(m_uAtlasIndex);
}

const ccV3F_C4B_T2F_Quad& CCSprite::getQuad() const {
    // The atlas quad is preferred while batched, since the corners in m_sQuad may be stale then.
    // An index past the atlas's quads falls back to the sprite's own quad.
    if (m_pobBatchNode && m_pobTextureAtlas && m_uAtlasIndex < m_pobTextureAtlas->getTotalQuads()) {
        return m_pobTextureAtlas->quadAt(m_uAtlasIndex);
    }
    return m_sQuad;
}

void CCSprite::updateTransform() {
    // Runs for every sprite of a batch every frame: the flags are read directly, and a clean
    // sprite costs this test.
    if (m_bDirty) {
        // In an atlas the corners are written there only (colours and texture coordinates are
        // there already); a sprite outside any atlas keeps them in its own quad.
        ccV3F_C4B_T2F_Quad* quad =
            m_pobTextureAtlas ? m_pobTextureAtlas->quadToUpdate(m_uAtlasIndex) : &m_sQuad;

        // Stays null when the parent is the batch node itself: the sprite's own transform then
        // already leads into the batch's space.
        CCSprite* parentSprite = nullptr;
        if (m_pParent && m_pParent != m_pobBatchNode) parentSprite = dynamic_cast<CCSprite*>(m_pParent);

        if (!m_bVisible || (parentSprite && parentSprite->m_bShouldBeHidden)) {
            // A hidden sprite keeps its slot in the atlas, so its four corners are collapsed into
            // one point, which covers no pixels. The flag set below lets its child sprites hide
            // themselves the same way when they are updated.
            if (quad)
                quad->br.vertices = quad->tl.vertices = quad->tr.vertices = quad->bl.vertices = {0, 0, 0};
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            CCAffineTransform t = nodeToParentTransform();
            // The sprite's own transform applies first, then its parent's. If t moves by (10, 0)
            // and the parent's by (100, 50), the result moves by (110, 50). The parent must
            // therefore have been updated before its children.
            if (parentSprite) t = CCAffineTransformConcat(t, parentSprite->m_transformToBatch);
            // Only children read it: a sprite without any does not store it (its first child
            // marks it dirty, so the next rebuild does).
            if (m_bHasChildren) m_transformToBatch = t;

            if (quad) {
                const float x1 = m_obOffsetPosition.x;
                const float y1 = m_obOffsetPosition.y;
                const float x2 = x1 + m_obRect.size.width;
                const float y2 = y1 + m_obRect.size.height;
                const float z = m_fVertexZ;
                // Each corner is run through the affine transform. With a quarter turn (a 0, b 1,
                // c -1, d 0) and a move of (100, 0), the point (10, 0) lands on (100, 10).
                quad->bl.vertices = {t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, z};
                quad->br.vertices = {t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, z};
                quad->tl.vertices = {t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, z};
                quad->tr.vertices = {t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, z};
            }
        }

        m_bRecursiveDirty = false;
        m_bDirty = false;
    }

    // Outside the dirty test on purpose: a child can have moved while this sprite stayed clean.
    if (m_bHasChildren) CCNode::updateTransform();
}

// Drawing alone ---------------------------------------------------------------------------

void CCSprite::draw() {
    if (!m_pShaderProgram) return;
    ccGLEnable(m_eGLServerState);
    // The program has to be current before its uniforms are set, because GL sends uniform values
    // to the program in use.
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccGLBindTexture2D(m_pobTexture ? m_pobTexture->getName() : 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // The attribute pointers address m_sQuad in client memory directly. That works only with no
    // vertex buffer bound; otherwise GL would read these addresses as offsets into the buffer.
    const char* base = reinterpret_cast<const char*>(&m_sQuad);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
    // Corners in memory: top-left, bottom-left, top-right, bottom-right -- a strip.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}

// Children --------------------------------------------------------------------------------

void CCSprite::addChild(CCNode* child) { CCNode::addChild(child); }

void CCSprite::addChild(CCNode* child, int zOrder) { CCNode::addChild(child, zOrder); }

void CCSprite::addChild(CCNode* child, int zOrder, int tag) {
    if (!child) return;
    if (m_pobBatchNode) {
        // Anything but a sprite is refused before the batch or the child list changes, as it has
        // no quad to put in the atlas.
        CCSprite* childSprite = dynamic_cast<CCSprite*>(child);
        CCAssert(childSprite != nullptr, "a batched sprite's children must be sprites");
        if (!childSprite) return;
        m_pobBatchNode->appendChild(childSprite);
        // Flags the sprites up to the batch, so that a sort coming down from the top reaches this
        // child list.
        if (!m_bReorderChildDirty) setReorderChildDirtyRecursively();
    }
    CCNode::addChild(child, zOrder, tag);
    // While childless its transform to the batch was not stored: the next rebuild must.
    if (!m_bHasChildren && m_pobBatchNode) m_bDirty = true;
    m_bHasChildren = true;
}

void CCSprite::reorderChild(CCNode* child, int zOrder) {
    // An unchanged z order returns early, so the child keeps its place among siblings of equal
    // order and nothing is marked for sorting.
    if (!child || zOrder == child->getZOrder()) return;
    if (m_pobBatchNode && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    CCNode::reorderChild(child, zOrder);
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    if (m_pobBatchNode) {
        // The quad leaves the atlas before the child leaves the list, because CCNode::removeChild
        // may drop the last reference to the child.
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(child)) m_pobBatchNode->removeSpriteFromAtlas(sprite);
    }
    CCNode::removeChild(child, cleanup);
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pobBatchNode && m_pChildren) {
        // The quads are taken out first, while the list still holds the children; after the base
        // call there would be nothing left to walk.
        for (CCObject* object : *m_pChildren) {
            if (CCSprite* sprite = dynamic_cast<CCSprite*>(object))
                m_pobBatchNode->removeSpriteFromAtlas(sprite);
        }
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    m_bHasChildren = false;
}

void CCSprite::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    CCNode::sortAllChildren();  // stable insertion sort by z, then arrival
    if (m_pobBatchNode && m_pChildren) {
        // A batch needs the whole tree in order, so sorting goes on into the children. Those
        // sprites that are not marked return at once.
        for (CCObject* object : *m_pChildren) static_cast<CCNode*>(object)->sortAllChildren();
    }
    m_bReorderChildDirty = false;
}

void CCSprite::setReorderChildDirtyRecursively() {
    if (m_bReorderChildDirty) return;
    m_bReorderChildDirty = true;
    CCNode* node = m_pParent;
    // The climb stops at the batch node or at the top of the tree. A sprite already marked ends it
    // early, through the test at the start.
    while (node && node != m_pobBatchNode) {
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
            break;  // that call walks the rest of the way up
        }
        node = node->getParent();
    }
}

void CCSprite::setDirtyRecursively(bool value) {
    m_bRecursiveDirty = value;
    setDirty(value);
    if (m_bHasChildren && m_pChildren) {
        for (CCObject* object : *m_pChildren) {
            // A child's corners build on its parent's transform to the batch, so they go stale
            // along with it. Children that are not sprites are passed over, together with what
            // hangs below them.
            if (CCSprite* child = dynamic_cast<CCSprite*>(object)) child->setDirtyRecursively(true);
        }
    }
}

// Transform setters -----------------------------------------------------------------------

void CCSprite::markBatchedTransformDirty() {
    m_bRecursiveDirty = true;
    m_bDirty = true;
    // The childless case, which is the cheap one, ends with the two flags above; otherwise the
    // mark has to reach the descendants too.
    if (m_bHasChildren) setDirtyRecursively(true);
}

void CCSprite::setPosition(const CCPoint& position) {
    // CCNode stores the value first, then the transform is marked dirty; the setters down to
    // setVisible follow the same order. For a batched sprite a missing mark would leave the old
    // corners in the atlas, since updateTransform skips clean sprites.
    CCNode::setPosition(position);
    markTransformDirty();
}
void CCSprite::setRotation(float rotation) {
    CCNode::setRotation(rotation);
    markTransformDirty();
}
void CCSprite::setRotationX(float rotationX) {
    CCNode::setRotationX(rotationX);
    markTransformDirty();
}
void CCSprite::setRotationY(float rotationY) {
    CCNode::setRotationY(rotationY);
    markTransformDirty();
}
void CCSprite::setSkewX(float skewX) {
    CCNode::setSkewX(skewX);
    markTransformDirty();
}
void CCSprite::setSkewY(float skewY) {
    CCNode::setSkewY(skewY);
    markTransformDirty();
}
void CCSprite::setScaleX(float scaleX) {
    CCNode::setScaleX(scaleX);
    markTransformDirty();
}
void CCSprite::setScaleY(float scaleY) {
    CCNode::setScaleY(scaleY);
    markTransformDirty();
}
void CCSprite::setScale(float scale) {
    CCNode::setScale(scale);
    markTransformDirty();
}
void CCSprite::setScale(float scaleX, float scaleY) {
    CCNode::setScale(scaleX, scaleY);
    markTransformDirty();
}
void CCSprite::setVertexZ(float vertexZ) {
    CCNode::setVertexZ(vertexZ);
    markTransformDirty();
}
void CCSprite::setAnchorPoint(const CCPoint& anchorPoint) {
    CCNode::setAnchorPoint(anchorPoint);
    markTransformDirty();
}
void CCSprite::setVisible(bool visible) {
    // Visibility counts as a transform change because updateTransform is what collapses a hidden
    // sprite's quad and restores it later.
    CCNode::setVisible(visible);
    markTransformDirty();
}
void CCSprite::ignoreAnchorPointForPosition(bool ignore) { CCNode::ignoreAnchorPointForPosition(ignore); }

// Colour ----------------------------------------------------------------------------------

void CCSprite::updateColor() {
    ccColor4B color = {_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    // Scales the colour by the opacity to match a premultiplied texture, dropping fractions.
    // Colour (200, 100, 50) at opacity 128 has a factor of about 0.502 and becomes (100, 50, 25),
    // with alpha still 128.
    if (m_bOpacityModifyRGB) {
        const float factor = _displayedOpacity / 255.0f;
        color.r = static_cast<GLubyte>(factor * color.r);
        color.g = static_cast<GLubyte>(factor * color.g);
        color.b = static_cast<GLubyte>(factor * color.b);
    }
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = color;

    if (m_pobBatchNode) {
        // The atlas's quad keeps the corners the batch wrote: only the colours change there.
        if (ccV3F_C4B_T2F_Quad* quad = atlasQuadToUpdate()) {
            quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = color;
        } else {
            setDirty(true);
        }
    }
}

void CCSprite::setOpacity(GLubyte opacity) {
    // The base class has to run first: updateColor reads the displayed colour and opacity it
    // maintains. The three colour and opacity methods below rely on the same order.
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCSprite::updateDisplayedOpacity(GLubyte parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void CCSprite::setColor(const ccColor3B& color) {
    CCNodeRGBA::setColor(color);
    updateColor();
}

void CCSprite::updateDisplayedColor(const ccColor3B& parentColor) {
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
    // updateBlendFunc comes through here on each texture change, so an unchanged mode returns
    // without touching the colours.
    if (m_bOpacityModifyRGB == modify) return;
    m_bOpacityModifyRGB = modify;
    updateColor();
}

// Display frames --------------------------------------------------------------------------

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    if (!frame) return;
    // Stored before setTextureRect runs, because that method places the corners from this offset.
    m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
    CCTexture2D* texture = frame->getTexture();
    // The texture must be in place before the rectangle, whose coordinates are measured against
    // it. In a batch setTexture does nothing, so the frame has to come from the batch's own
    // texture.
    if (texture != m_pobTexture) setTexture(texture);
    m_bRectRotated = frame->isRotated();
    // The original size becomes the content size, so frames trimmed by different amounts keep the
    // node's size and anchor steady during an animation.
    setTextureRect(frame->getRect(), m_bRectRotated, frame->getOriginalSize());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
    if (!frame) return false;
    CCTexture2D* texture = frame->getTexture();
    // Textures are compared by GL name, so two texture objects with the same name count as equal.
    // Rotation and original size take no part in the comparison.
    return frame->getRect().equals(m_obRect) && texture && m_pobTexture &&
           texture->getName() == m_pobTexture->getName() &&
           frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

CCSpriteFrame* CCSprite::displayFrame() {
    // The stored values are in points and are converted to pixels for this factory. A new frame is
    // built on each call, so comparing the returned pointers does not tell whether two frames are
    // alike; isFrameDisplayed compares the contents.
    return CCSpriteFrame::createWithTexture(m_pobTexture, ccRectPointsToPixels(m_obRect), m_bRectRotated,
                                            ccPointPointsToPixels(m_obUnflippedOffsetPositionFromCenter),
                                            ccSizePointsToPixels(m_obContentSize));
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex) {
    if (!animationName) return;
    CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    // Negative indices are rejected before the cast to unsigned below. An unknown name or an index
    // past the end, such as 3 with three frames, leaves the sprite as it is.
    if (!animation || frameIndex < 0) return;
    CCArray* frames = animation->getFrames();
    if (!frames || static_cast<unsigned int>(frameIndex) >= frames->count()) return;
    CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(frameIndex));
    setDisplayFrame(frame->getSpriteFrame());
}

}  // namespace engine
