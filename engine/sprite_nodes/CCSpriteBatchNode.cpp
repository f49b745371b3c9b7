/*
 * Draws a whole tree of sprites in one call by giving each sprite a slot in a shared texture
 * atlas. The central rule is that a sprite's atlas index, its place in the flat descendants array
 * and its quad's place in the atlas agree. Adding appends at the end and marks the order stale,
 * removal closes the gap, and sorting swaps array entries and quads together into draw order. On
 * each visit the order is settled first, then the sprites write their corners into the atlas, and
 * only then is it drawn.
 */
#include "engine/sprite_nodes/CCSpriteBatchNode.h"

#include "engine/cocoa/CCArray.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

// Either pointer may still be null here, because the factories delete a batch whose init failed
// before the atlas or the array was assigned.
CCSpriteBatchNode::~CCSpriteBatchNode() {
    // Sprites outliving the batch must not write into its atlas.
    if (m_pobDescendants) {
        for (CCObject* object : *m_pobDescendants) static_cast<CCSprite*>(object)->setBatchNode(nullptr);
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    CC_SAFE_RELEASE(m_pobDescendants);
}

CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCSpriteBatchNode* batch = new CCSpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity) {
    CCSpriteBatchNode* batch = new CCSpriteBatchNode();
    if (!batch->initWithFile(fileImage, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

bool CCSpriteBatchNode::init() {
    // Starts with an empty texture; passing capacity 0 selects the default capacity.
    CCTexture2D* texture = new CCTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
    if (!fileImage) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(fileImage);
    if (!texture) return false;
    return initWithTexture(texture, capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (capacity == 0) capacity = kDefaultCapacity;
    // The new atlas is initialised before the old one is released, so a failure returns with the
    // batch's current atlas and descendants untouched.
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = atlas;
    // Must follow the atlas assignment, since the texture is looked up through the atlas.
    updateBlendFunc();

    childrenAlloc();
    CC_SAFE_RELEASE(m_pobDescendants);
    m_pobDescendants = new CCArray();
    m_pobDescendants->initWithCapacity(capacity);

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

CCTexture2D* CCSpriteBatchNode::getTexture() {
    return m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
}

// Recomputes the blend function from the new texture, which overwrites one that was set by hand.
void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    if (!m_pobTextureAtlas) return;
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Premultiplied colours already contain their alpha, so the source factor is one. White at half
// opacity is stored as 0.5 and used as is, while straight alpha stores 1.0 and needs multiplying
// by 0.5. Having no texture counts as straight alpha.
void CCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Children --------------------------------------------------------------------------------

void CCSpriteBatchNode::addChild(CCNode* child) { CCNode::addChild(child); }

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder) { CCNode::addChild(child, zOrder); }

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag) {
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    CCAssert(sprite != nullptr, "a sprite batch node takes sprites only");
    if (!sprite) return;
    // Compares GL names, not pointers, so two texture objects sharing one name are accepted. A
    // missing texture on either side passes as well.
    CCAssert(sprite->getTexture() == nullptr || getTexture() == nullptr ||
                 sprite->getTexture()->getName() == getTexture()->getName(),
             "a batched sprite must use the batch's texture");
    CCNode::addChild(child, zOrder, tag);
    appendChild(sprite);
}

// Registers a sprite and then, recursively, its sprite children, each at the end of the atlas.
// That is not yet draw order, so the dirty flag makes the next sort rearrange the slots.
void CCSpriteBatchNode::appendChild(CCSprite* sprite) {
    m_bReorderChildDirty = true;

    const unsigned int capacity = m_pobTextureAtlas->getCapacity();
    if (m_pobTextureAtlas->getTotalQuads() >= capacity) {
        // Grow by a third, up to the atlas's limit; a full atlas at its limit leaves the
        // sprite out of the batch, not drawn.
        const unsigned int limit = m_pobTextureAtlas->getMaxCapacity();
        // With a capacity of 29 this gives 30 * 4 / 3 = 40. Adding one first lets capacities 0 and
        // 1 grow too, to 1 and 2, where a plain third would round away. The 64-bit type keeps the
        // multiplication from wrapping before the limit is applied.
        const unsigned long long grown = (static_cast<unsigned long long>(capacity) + 1) * 4 / 3;
        const unsigned int wanted = grown < limit ? static_cast<unsigned int>(grown) : limit;
        if (wanted <= capacity || !m_pobTextureAtlas->resizeCapacity(wanted) ||
            m_pobTextureAtlas->getTotalQuads() >= m_pobTextureAtlas->getCapacity()) {
            return;
        }
    }

    // The sprite's own quad (colours, texture coordinates): taken before it joins, after
    // which its quad is the atlas's.
    const ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    sprite->setBatchNode(this);
    // The copied quad may hold stale corners, so the sprite is marked for a rebuild at the next
    // transform update.
    sprite->setDirty(true);

    m_pobDescendants->addObject(sprite);
    const unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    m_pobTextureAtlas->insertQuad(&quad, index);

    if (CCArray* children = sprite->getChildren()) {
        for (CCObject* object : *children) {
            if (CCSprite* child = dynamic_cast<CCSprite*>(object)) appendChild(child);
        }
    }
}

// Takes a sprite and its sprite descendants out of the batch but leaves the node tree alone. With
// A, B, C at 0, 1, 2, removing B moves C's quad and array entry down, and the loop then lowers C's
// index to 1.
void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
    const unsigned int atlasIndex = sprite->getAtlasIndex();
    unsigned int position = CC_INVALID_INDEX;
    // The index normally leads straight to the sprite; the linear search is for when it does not.
    if (atlasIndex < m_pobDescendants->count() && m_pobDescendants->objectAtIndex(atlasIndex) == sprite) {
        position = atlasIndex;
    } else {
        position = m_pobDescendants->indexOfObject(sprite);
    }
    if (position != CC_INVALID_INDEX) {
        if (atlasIndex < m_pobTextureAtlas->getTotalQuads()) m_pobTextureAtlas->removeQuadAtIndex(atlasIndex);
        sprite->setBatchNode(nullptr);
        m_pobDescendants->removeObjectAtIndex(position);
        const unsigned int count = m_pobDescendants->count();
        for (unsigned int i = position; i < count; ++i) {
            CCSprite* after = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(i));
            after->setAtlasIndex(after->getAtlasIndex() - 1);
        }
    } else {
        sprite->setBatchNode(nullptr);
    }

    // Each child's index is read inside its own call, after the parent's removal has shifted it.
    if (CCArray* children = sprite->getChildren()) {
        for (CCObject* object : *children) {
            if (CCSprite* child = dynamic_cast<CCSprite*>(object)) removeSpriteFromAtlas(child);
        }
    }
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    if (!sprite) return;
    // Must come before the node removal, which may drop the last outside reference to the sprite.
    removeSpriteFromAtlas(sprite);
    CCNode::removeChild(sprite, cleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Detaches nested sprites too, which is why it walks the descendants and must run before that
    // array is emptied.
    for (CCObject* object : *m_pobDescendants) static_cast<CCSprite*>(object)->setBatchNode(nullptr);
    CCNode::removeAllChildrenWithCleanup(cleanup);
    m_pobDescendants->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder) {
    if (!child || zOrder == child->getZOrder()) return;
    CCNode::reorderChild(child, zOrder);
}

// Order -----------------------------------------------------------------------------------

void CCSpriteBatchNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    CCNode::sortAllChildren();  // stable: equal z keep their order of arrival
    if (m_pChildren && m_pChildren->count() > 0) {
        // Index assignment walks each child's own children in order, so those have to be sorted
        // first.
        for (CCObject* object : *m_pChildren) static_cast<CCNode*>(object)->sortAllChildren();
        unsigned int index = 0;
        for (CCObject* object : *m_pChildren) {
            if (CCSprite* sprite = dynamic_cast<CCSprite*>(object)) {
                // Sprites left out because the atlas was full have no slot and must not use up an
                // index.
                if (sprite->getBatchNode() == this) updateAtlasIndex(sprite, &index);
            }
        }
    }
    m_bReorderChildDirty = false;
}

// Exchanges two slots in both the array and the atlas. Only the displaced sprite gets its index
// set here; the caller has already set that of the sprite moving to the new slot.
void CCSpriteBatchNode::swap(unsigned int oldIndex, unsigned int newIndex) {
    CCObject** items = m_pobDescendants->data->arr;
    ccV3F_C4B_T2F_Quad* quads = m_pobTextureAtlas->getQuads();

    CCObject* moving = items[oldIndex];
    items[oldIndex] = items[newIndex];
    static_cast<CCSprite*>(items[oldIndex])->setAtlasIndex(oldIndex);
    items[newIndex] = moving;

    const ccV3F_C4B_T2F_Quad quad = quads[oldIndex];
    quads[oldIndex] = quads[newIndex];
    quads[newIndex] = quad;
}

// Numbers a sprite's subtree in draw order: children with negative z, the sprite itself, then the
// rest. With children at z -1 and 2 and the counter at 0, the first child gets 0, the sprite 1 and
// the second child 2. The children must already be sorted by z.
unsigned int CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, unsigned int* curIndex) {
    auto take = [&](CCSprite* which) {
        const unsigned int oldIndex = which->getAtlasIndex();
        which->setAtlasIndex(*curIndex);
        which->setOrderOfArrival(0);
        // The old index has to be saved before it is overwritten, as it tells where the quad still
        // lies. Slots below the counter are final, so the swap only disturbs sprites that are
        // still to be numbered.
        if (oldIndex != *curIndex && oldIndex < m_pobDescendants->count()) swap(oldIndex, *curIndex);
        ++*curIndex;
    };

    CCArray* children = sprite->getChildren();
    const unsigned int count = children ? children->count() : 0;
    if (count == 0) {
        take(sprite);
        return *curIndex;
    }

    bool needNewIndex = true;
    // A first child at zero or above means none is negative, so the sprite goes before all of
    // them.
    if (static_cast<CCNode*>(children->objectAtIndex(0))->getZOrder() >= 0) {
        take(sprite);
        needNewIndex = false;
    }
    for (CCObject* object : *children) {
        CCSprite* child = static_cast<CCSprite*>(object);
        if (needNewIndex && child->getZOrder() >= 0) {
            take(sprite);
            needNewIndex = false;
        }
        updateAtlasIndex(child, curIndex);
    }
    // Reached with the flag still set only when every child has negative z, which puts the sprite
    // last.
    if (needNewIndex) take(sprite);
    return *curIndex;
}

// Drawing ---------------------------------------------------------------------------------

void CCSpriteBatchNode::visit() {
    if (!m_bVisible) return;
    kmGLPushMatrix();
    // Sorting has to precede drawing, because the corners are written to whatever slot a sprite
    // holds at that moment.
    sortAllChildren();
    transform();
    draw();
    kmGLPopMatrix();
    setOrderOfArrival(0);
}

void CCSpriteBatchNode::draw() {
    if (!m_pobTextureAtlas || m_pobTextureAtlas->getTotalQuads() == 0) return;
    if (!m_pShaderProgram) return;
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    if (m_pChildren) {
        // Each sprite is its own heap object, cold by now in a large batch: ask for the lines
        // of the ones a few places ahead while this one is rebuilt (a batch holds sprites only).
        constexpr unsigned int kAhead = 6;
        CCObject** children = m_pChildren->begin();
        const unsigned int count = m_pChildren->count();
        for (unsigned int i = 0; i < count; ++i) {
            // The cast relies on addChild refusing anything but sprites. With ten children, the
            // first pass prefetches child 6, and the last six passes prefetch nothing.
            if (i + kAhead < count) static_cast<const CCSprite*>(children[i + kAhead])->prefetchForUpdate();
            static_cast<CCNode*>(children[i])->updateTransform();
        }
    }

    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    // Comes after the update loop so that corners changed this frame are in the atlas when it is
    // drawn.
    m_pobTextureAtlas->drawQuads();
}

}  // namespace engine
