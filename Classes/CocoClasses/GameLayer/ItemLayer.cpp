/*
 * Runs an endless ground out of a fixed window of columns. Repeating move actions slide two batch
 * nodes to the left, and update reads how far they have come, moving the background tile that has
 * left to the far end and replacing a passed ground column with a new block or gap. Columns have
 * absolute numbers that keep growing, and a block sits at number times ItemWidth inside the moving
 * batch node. Gap numbers go into both fall lists, while block sprites circulate between
 * usedItemArray and freeItemArray.
 */
#include "CocoClasses/GameLayer/ItemLayer.h"

#include "EngineExtension/CCRandomUtil.h"
#include "EngineExtension/CreateInitialised.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/textures/CCTexture2D.h"

using namespace engine;
using razorbill::RZResNumber;

namespace {

const char kBackgroundFile[] = "GameLayer/GameLayerBg_2.pvr.ccz";
const char kItemFile[] = "GameLayer/Item.pvr.ccz";
const char kItemFrame[] = "item.png";

// Alias parameters select nearest-texel sampling, which keeps neighbouring texels from blending in
// along the edges where tiles meet.
void setAliased(CCSprite* sprite) {
    if (sprite && sprite->getTexture()) sprite->getTexture()->setAliasTexParameters();
}

// The caller owns the reference from new. Nothing is autoreleased, so the destructor's releases
// are the matching ones.
CCArray* newArray() {
    auto* array = new CCArray();
    array->init();
    return array;
}

}  // namespace

ItemLayer::~ItemLayer() {
    CC_SAFE_RELEASE(FallItemArray_1);
    CC_SAFE_RELEASE(FallItemArray_2);
    CC_SAFE_RELEASE(usedItemArray);
    CC_SAFE_RELEASE(freeItemArray);
    CC_SAFE_RELEASE(backgroundArray);
    CC_SAFE_RELEASE(columnArray);
    CC_SAFE_RELEASE(blockColumn);
    CC_SAFE_RELEASE(gapColumn);
}

// Does nothing for null or for a node already in this layer, so repeated calls are harmless. The
// node is retained because leaving its old parent may drop the last reference, and cleanup is
// false so that its running actions survive the move.
void ItemLayer::addBehindBlocks(CCNode* node) {
    if (!node || node->getParent() == this) return;
    node->retain();
    node->removeFromParentAndCleanup(false);
    addChild(node, 0);
    // Same z: the later arrival draws later, so the blocks come again after the node.
    reorderChild(itemBatchNode, 0);
    node->release();
}

ItemLayer* ItemLayer::create() { return createInitialised<ItemLayer>(&ItemLayer::init); }

// Retains the new array before releasing the old one. advanceColumns adds each new gap to this
// list without a null test, so an array must be set while the ground runs.
void ItemLayer::setFallItemArray_1(CCArray* array) {
    if (array == FallItemArray_1) return;
    CC_SAFE_RETAIN(array);
    CC_SAFE_RELEASE(FallItemArray_1);
    FallItemArray_1 = array;
}

void ItemLayer::setFallItemArray_2(CCArray* array) {
    if (array == FallItemArray_2) return;
    CC_SAFE_RETAIN(array);
    CC_SAFE_RELEASE(FallItemArray_2);
    FallItemArray_2 = array;
}

bool ItemLayer::init() {
    if (!CCLayer::init()) return false;
    randomSource = [](int n) { return CCRandomUtil::randomInt(n); };

    backgroundArray = newArray();
    backgroundBatchNode = CCSpriteBatchNode::create(kBackgroundFile);
    // An empty batch node replaces one that failed to load, so start, pause and resume need no
    // null tests.
    if (!backgroundBatchNode) backgroundBatchNode = CCSpriteBatchNode::createWithTexture(nullptr);
    backgroundBatchNode->setAnchorPoint(CCPointZero);
    backgroundBatchNode->setPosition(CCPointZero);
    addChild(backgroundBatchNode, 0);
    if (backgroundBatchNode->getTexture()) backgroundBatchNode->getTexture()->setAliasTexParameters();
    for (int i = 0; i < 3; ++i) {
        CCSprite* tile = CCSprite::create(kBackgroundFile);
        if (!tile) break;
        tile->setAnchorPoint(CCPointZero);
        tile->setPosition(ccp(i * tile->getContentSize().width, 0));
        backgroundBatchNode->addChild(tile);
        backgroundArray->addObject(tile);
        setAliased(tile);
    }

    itemBatchNode = CCSpriteBatchNode::create(kItemFile);
    if (!itemBatchNode) itemBatchNode = CCSpriteBatchNode::createWithTexture(nullptr);
    itemBatchNode->setAnchorPoint(CCPointZero);
    itemBatchNode->setPosition(CCPointZero);
    addChild(itemBatchNode, 0);
    if (itemBatchNode->getTexture()) itemBatchNode->getTexture()->setAliasTexParameters();

    freeItemArray = newArray();
    usedItemArray = newArray();
    columnArray = newArray();
    FallItemArray_1 = newArray();
    FallItemArray_2 = newArray();
    // Every entry of columnArray points to one of these two shared objects: 1 marks a block, 0 a
    // gap.
    blockColumn = new CCInteger(1);
    gapColumn = new CCInteger(0);

    LayerVelocity = RZResNumber::create(250, 250, 280, 0, 450, 450)->floatValue();
    ItemHeight = RZResNumber::create(95, 95, 122, 0, 195, 195)->floatValue();
    CCSprite* measure = CCSprite::createWithSpriteFrameName(kItemFrame);
    ItemWidth = measure ? measure->getContentSize().width : 0.f;

    // Must follow the arrays and ItemWidth, which appendBlock uses. The opening window is all
    // blocks, so no gap can come before column kLiveColumns.
    for (int i = 0; i < kLiveColumns; ++i) appendBlock(i);
    return true;
}

// Returns a sprite that is already at the end of usedItemArray but has no parent yet; the caller
// adds it to the batch node. Returns null if the free list is empty and the frame cannot be found.
CCSprite* ItemLayer::createItemSprite() {
    if (freeItemArray->count() == 0) {
        CCSprite* sprite = CCSprite::createWithSpriteFrameName(kItemFrame);
        if (!sprite) return nullptr;
        usedItemArray->addObject(sprite);
        setAliased(sprite);
        return sprite;
    }
    auto* sprite = static_cast<CCSprite*>(freeItemArray->objectAtIndex(0));
    // Added to the used list first: the free list may hold the only reference, and removing the
    // sprite from it would then destroy it.
    usedItemArray->addObject(sprite);
    freeItemArray->removeObjectAtIndex(0);
    return sprite;
}

// Records the column even when no sprite can be made, so the window keeps its length and later
// columns keep their numbers.
void ItemLayer::appendBlock(int column) {
    columnArray->addObject(blockColumn);
    CCSprite* sprite = createItemSprite();
    if (!sprite) return;
    sprite->setAnchorPoint(CCPointZero);
    sprite->setPosition(ccp(static_cast<float>(static_cast<double>(column) * ItemWidth), 0));
    itemBatchNode->addChild(sprite);
}

// Old actions are stopped first, since a second pair would add to the first and double the speed.
// Each move lasts one second, so LayerVelocity is in points per second: at 250 the ground moves
// 250 and the background 50.
void ItemLayer::start() {
    backgroundBatchNode->stopAllActions();
    itemBatchNode->stopAllActions();
    backgroundBatchNode->runAction(
        CCRepeatForever::create(CCMoveBy::create(1.0f, ccp(-LayerVelocity * 0.2f, 0))));
    itemBatchNode->runAction(CCRepeatForever::create(CCMoveBy::create(1.0f, ccp(-LayerVelocity, 0))));
}

// The moves run on the batch nodes, not on this layer, so the nodes themselves have to be paused.
void ItemLayer::pause() {
    backgroundBatchNode->pauseSchedulerAndActions();
    itemBatchNode->pauseSchedulerAndActions();
}

void ItemLayer::resume() {
    backgroundBatchNode->resumeSchedulerAndActions();
    itemBatchNode->resumeSchedulerAndActions();
}

float ItemLayer::getItemLayerOffsetX() { return itemBatchNode->getPositionX(); }

void ItemLayer::update(float) {
    recycleBackground();
    advanceColumns();
}

// The front of backgroundArray is the leftmost tile. With tiles 480 wide at 0, 480 and 960, the
// first one moves to 1440 once its left edge is beyond -480 on screen, and it goes to the back of
// the array to keep the left-to-right order.
void ItemLayer::recycleBackground() {
    if (backgroundArray->count() == 0) return;
    auto* tile = static_cast<CCSprite*>(backgroundArray->objectAtIndex(0));
    const float width = tile->getContentSize().width;
    const CCPoint world = backgroundBatchNode->convertToWorldSpace(tile->getPosition());
    if (world.x >= -width) return;
    tile->setPosition(ccp(tile->getPositionX() + 3 * width, 0));
    tile->retain();
    backgroundArray->removeObjectAtIndex(0);
    backgroundArray->addObject(tile);
    tile->release();
}

void ItemLayer::advanceColumns() {
    // In double: after an hour the ground has moved about a million points, where a float
    // product of column number and width is off by a good part of a point.
    const double offset = itemBatchNode->getPositionX();
    // Advances at most one column per call; after a long frame the following calls catch up. With
    // a width of 100 and nothing passed yet, an offset of -100 changes nothing and -101 retires
    // column 0.
    if (!(offset < -static_cast<double>(passedColumnCount + 1) * ItemWidth)) return;

    passedColumnCount += 1;
    auto* first = static_cast<CCInteger*>(columnArray->objectAtIndex(0));
    // Blocks and their sprites are appended in the same order, so the oldest used sprite belongs
    // to the oldest block. A gap has no sprite and frees none.
    if (first->getValue() == 1 && usedItemArray->count() > 0) {
        auto* sprite = static_cast<CCSprite*>(usedItemArray->objectAtIndex(0));
        freeItemArray->addObject(sprite);
        sprite->removeFromParentAndCleanup(true);
        usedItemArray->removeObjectAtIndex(0);
    }
    columnArray->removeObjectAtIndex(0);

    // The window now starts at passedColumnCount, so this is the number of its last place. After
    // the first column has passed it equals kLiveColumns, one past the opening row.
    const int column = passedColumnCount + kLiveColumns - 1;
    auto* last = static_cast<CCInteger*>(columnArray->lastObject());
    // A gap is always followed by a block, so a gap is never wider than one column.
    if (last->getValue() < 1) {
        appendBlock(column);
        return;
    }
    // A draw above 4 gives a block, anything else a gap.
    const int r = randomSource(10);
    if (r > 4) {
        appendBlock(column);
        return;
    }
    // Column numbers grow with every advance, so both lists stay ascending, as GameLayer::walkGaps
    // requires. Each list gets its own number object.
    columnArray->addObject(gapColumn);
    // Held by the lists alone: no autorelease pool entry for a record made mid-frame.
    for (CCArray* list : {FallItemArray_1, FallItemArray_2}) {
        auto* gap = new CCInteger(column);
        list->addObject(gap);
        gap->release();
    }
}
