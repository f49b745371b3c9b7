#pragma once

#include <functional>

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {
class CCArray;
class CCInteger;
class CCSprite;
class CCSpriteBatchNode;
}  // namespace engine

// The ground of the play screen: an endless row of equal columns, each a block or a gap,
// scrolled right to left by move actions, with a background strip at a fifth of the speed.
// Ten columns are alive at a time; the leftmost retires once it has left the screen and a
// random one is appended (never two gaps in a row). Every gap's column number goes into both
// pets' gap lists, which the play screen trims as the pets pass them.
class ItemLayer : public engine::CCLayer {
public:
    // A value from 0 to n inclusive; CCRandomUtil::randomInt unless a test injects another.
    using RandomSource = std::function<int(int)>;

    static constexpr int kLiveColumns = 10;

    ItemLayer() = default;
    ~ItemLayer() override;

    static ItemLayer* create();
    bool init() override;
    // Called by the play screen once per frame; the scrolling itself is done by the actions.
    void update(float dt) override;

    virtual float getItemWidth() { return ItemWidth; }
    virtual void setItemWidth(float value) { ItemWidth = value; }
    // The ground line: the y on which running pets stand.
    virtual float getItemHeight() { return ItemHeight; }
    virtual void setItemHeight(float value) { ItemHeight = value; }
    virtual float getLayerVelocity() { return LayerVelocity; }
    virtual void setLayerVelocity(float value) { LayerVelocity = value; }
    // Column numbers (CCInteger) of the gaps pet 1 / pet 2 has not passed, ascending.
    virtual engine::CCArray* getFallItemArray_1() { return FallItemArray_1; }
    virtual void setFallItemArray_1(engine::CCArray* array);
    virtual engine::CCArray* getFallItemArray_2() { return FallItemArray_2; }
    virtual void setFallItemArray_2(engine::CCArray* array);

    // Starts both scrolling actions; called on the first tap of a play-through.
    void start();
    void pause();
    void resume();
    // A block sprite for a new column: from the pool, else new.
    engine::CCSprite* createItemSprite();
    // The ground container's x.
    float getItemLayerOffsetX();
    // Moves the node (in the same coordinates) over the distant roofs but behind the blocks:
    // a pet falling into a gap drops behind the blocks on either side of it.
    void addBehindBlocks(engine::CCNode* node);

    void setRandomSource(RandomSource source) { randomSource = std::move(source); }
    // The live columns, leftmost first: 1 block, 0 gap.
    engine::CCArray* getColumnArray() { return columnArray; }
    int getPassedColumnCount() const { return passedColumnCount; }
    engine::CCArray* getUsedItemArray() { return usedItemArray; }
    engine::CCArray* getFreeItemArray() { return freeItemArray; }
    engine::CCArray* getBackgroundArray() { return backgroundArray; }
    engine::CCSpriteBatchNode* getItemBatchNode() { return itemBatchNode; }
    engine::CCSpriteBatchNode* getBackgroundBatchNode() { return backgroundBatchNode; }

private:
    void recycleBackground();
    void advanceColumns();
    void appendBlock(int column);

    float ItemWidth = 0.f;
    float ItemHeight = 0.f;
    float LayerVelocity = 0.f;
    engine::CCArray* FallItemArray_1 = nullptr;
    engine::CCArray* FallItemArray_2 = nullptr;
    engine::CCSpriteBatchNode* itemBatchNode = nullptr;
    engine::CCArray* usedItemArray = nullptr;
    engine::CCArray* freeItemArray = nullptr;
    engine::CCSpriteBatchNode* backgroundBatchNode = nullptr;
    engine::CCArray* backgroundArray = nullptr;
    engine::CCArray* columnArray = nullptr;
    int passedColumnCount = 0;
    // The two column kinds, shared by every entry of columnArray, so that a retired column
    // costs no new box.
    engine::CCInteger* blockColumn = nullptr;
    engine::CCInteger* gapColumn = nullptr;
    RandomSource randomSource;
};
