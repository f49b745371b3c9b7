#pragma once

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCArray;
class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

// Draws every descendant sprite sharing its texture with one GL draw call. The sprites'
// quads sit in the batch's atlas in drawing order, kept in step with the z-order whenever
// children are added, removed or reordered.
class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
public:
    static constexpr unsigned int kDefaultCapacity = 29;

    CCSpriteBatchNode() = default;
    ~CCSpriteBatchNode() override;

    static CCSpriteBatchNode* createWithTexture(CCTexture2D* texture,
                                                unsigned int capacity = kDefaultCapacity);
    // Null when the file's texture cannot be loaded.
    static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity = kDefaultCapacity);

    // A new empty texture and the default capacity.
    bool init() override;
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);
    // False when the file's texture cannot be loaded.
    bool initWithFile(const char* fileImage, unsigned int capacity);

    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    // Every sprite drawn by the batch, in atlas order.
    CCArray* getDescendants() { return m_pobDescendants; }

    // Used by the sprites.
    void appendChild(CCSprite* sprite);
    void removeSpriteFromAtlas(CCSprite* sprite);
    unsigned int updateAtlasIndex(CCSprite* sprite, unsigned int* curIndex);
    void reorderBatch(bool reorder) { m_bReorderChildDirty = reorder; }
    bool isReorderDirty() const { return m_bReorderChildDirty; }

    // CCTextureProtocol
    CCTexture2D* getTexture() override;
    // Blending follows the texture's premultiplied flag, as for sprites.
    void setTexture(CCTexture2D* texture) override;
    void setBlendFunc(ccBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_blendFunc; }

    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int zOrder) override;
    void sortAllChildren() override;
    void draw() override;
    void visit() override;

private:
    void updateBlendFunc();
    void swap(unsigned int oldIndex, unsigned int newIndex);

    CCTextureAtlas* m_pobTextureAtlas = nullptr;
    ccBlendFunc m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CCArray* m_pobDescendants = nullptr;
};

}  // namespace engine
