/*
 * Keeps a tree of nodes, each with a place, scale, turn and skew relative to its parent, and draws
 * it from the root down. Setters only mark the cached matrices stale; they are rebuilt when visit
 * or a coordinate conversion asks for them. Adding or reordering a child marks the list unsorted,
 * and the next visit sorts it before drawing. Entering and leaving the running state passes
 * through the whole subtree and resumes or pauses each node's actions and timers, which live in
 * the shared managers and not in the node. The helpers at the end combine a node's colour and
 * opacity with those of its parent.
 */
#include "engine/base_nodes/CCNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base_nodes/CCCamera.h"
#include "engine/cocoa/CCArray.h"
#include "engine/math/TransformUtils.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/support/component/CCComponent.h"

namespace engine {

namespace {
// Order of arrival handed to the next child added or reordered.
unsigned int s_globalOrderOfArrival = 1;

constexpr float kDegreesToRadians = 0.017453292f;

// CCPoint::equals against the origin, written out and inlined: this runs for every moved node.
bool isOrigin(const CCPoint& point) {
    // Each coordinate is tested against about 0.00000012, so an anchor offset of that size or less
    // counts as none.
    return std::fabs(point.x) < FLT_EPSILON && std::fabs(point.y) < FLT_EPSILON;
}
constexpr unsigned int kRepeatForever = 0xFFFFFFFE;
}  // namespace

// The director's managers are retained, so they outlive the node even if the director lets them
// go. Both can be replaced later through setActionManager and setScheduler.
CCNode::CCNode()
    : m_sTransform(CCAffineTransformMakeIdentity()), m_sInverse(CCAffineTransformMakeIdentity()) {
    CCDirector* director = CCDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    CC_SAFE_RETAIN(m_pActionManager);
    m_pScheduler = director->getScheduler();
    CC_SAFE_RETAIN(m_pScheduler);
}

CCNode::~CCNode() {
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pCamera);
    CC_SAFE_RELEASE(m_pShaderProgram);
    CC_SAFE_RELEASE(m_pUserObject);

    if (m_pChildren) {
        for (CCObject* object : *m_pChildren) {
            // A child may be retained elsewhere and outlive this node. Its parent pointer is not a
            // retained one, so it is cleared before the list lets the children go.
            if (object) static_cast<CCNode*>(object)->m_pParent = nullptr;
        }
    }
    CC_SAFE_RELEASE(m_pChildren);

    if (m_pComponentContainer) {
        m_pComponentContainer->removeAll();
        delete m_pComponentContainer;
    }
}

CCNode* CCNode::create() {
    CCNode* node = new CCNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCNode::init() { return true; }

// Properties -------------------------------------------------------------------------

void CCNode::setZOrder(int zOrder) {
    _setZOrder(zOrder);
    // The parent stamps a new arrival number, so setting even the same z-order again moves the
    // node in front of siblings that share it.
    if (m_pParent) m_pParent->reorderChild(this, zOrder);
}

// Stores the value without marking the parent's list unsorted. insertChild and reorderChild do
// that themselves.
void CCNode::_setZOrder(int z) { m_nZOrder = z; }
int CCNode::getZOrder() { return m_nZOrder; }

// Needs no dirty flag: transform() writes the value into the 4x4 matrix at each visit, outside the
// cached affine one.
void CCNode::setVertexZ(float vertexZ) { m_fVertexZ = vertexZ; }
float CCNode::getVertexZ() { return m_fVertexZ; }

// Both cached matrices go stale together but are rebuilt separately, each at its next request, so
// several changes between two visits cost one rebuild.
void CCNode::setScaleX(float scaleX) {
    m_fScaleX = scaleX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getScaleX() { return m_fScaleX; }

void CCNode::setScaleY(float scaleY) {
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getScaleY() { return m_fScaleY; }

void CCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}
// Answers with the horizontal scale alone: after setScale(2, 3) it gives 2.
float CCNode::getScale() { return m_fScaleX; }

void CCNode::setScale(float scaleX, float scaleY) {
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCPoint& CCNode::getPosition() { return m_obPosition; }
void CCNode::setPosition(float x, float y) { setPosition(CCPoint(x, y)); }
void CCNode::getPosition(float* x, float* y) {
    if (x) *x = m_obPosition.x;
    if (y) *y = m_obPosition.y;
}
// Goes through setPosition with y kept, so a move along one axis takes the same path as a full
// one.
void CCNode::setPositionX(float x) { setPosition(CCPoint(x, m_obPosition.y)); }
float CCNode::getPositionX() { return m_obPosition.x; }
void CCNode::setPositionY(float y) { setPosition(CCPoint(m_obPosition.x, y)); }
float CCNode::getPositionY() { return m_obPosition.y; }

void CCNode::setSkewX(float skewX) {
    m_fSkewX = skewX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getSkewX() { return m_fSkewX; }
void CCNode::setSkewY(float skewY) {
    m_fSkewY = skewY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getSkewY() { return m_fSkewY; }

void CCNode::setAnchorPoint(const CCPoint& point) {
    if (point.equals(m_obAnchorPoint)) return;
    m_obAnchorPoint = point;
    // The anchor is a fraction of the content size: (0.5, 0.5) on a node of 100 by 40 gives (50,
    // 20) in points. setContentSize repeats this product, so the two stay in step whichever is set
    // last.
    m_obAnchorPointInPoints = CCPoint(m_obContentSize.width * point.x, m_obContentSize.height * point.y);
    m_bTransformDirty = m_bInverseDirty = true;
}
const CCPoint& CCNode::getAnchorPoint() { return m_obAnchorPoint; }
const CCPoint& CCNode::getAnchorPointInPoints() { return m_obAnchorPointInPoints; }

void CCNode::setContentSize(const CCSize& size) {
    if (size.equals(m_obContentSize)) return;
    m_obContentSize = size;
    m_obAnchorPointInPoints =
        CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}
const CCSize& CCNode::getContentSize() const { return m_obContentSize; }

void CCNode::setVisible(bool visible) { m_bVisible = visible; }
bool CCNode::isVisible() { return m_bVisible; }

void CCNode::setRotation(float rotation) {
    m_fRotationX = m_fRotationY = rotation;
    m_bTransformDirty = m_bInverseDirty = true;
}
// Answers with the X rotation alone, which differs from the Y rotation once the two are set apart.
float CCNode::getRotation() { return m_fRotationX; }
void CCNode::setRotationX(float rotationX) {
    m_fRotationX = rotationX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getRotationX() { return m_fRotationX; }
void CCNode::setRotationY(float rotationY) {
    m_fRotationY = rotationY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getRotationY() { return m_fRotationY; }

void CCNode::setOrderOfArrival(unsigned int orderOfArrival) { m_uOrderOfArrival = orderOfArrival; }
unsigned int CCNode::getOrderOfArrival() { return m_uOrderOfArrival; }

void CCNode::setGLServerState(ccGLServerState state) { m_eGLServerState = state; }
ccGLServerState CCNode::getGLServerState() { return m_eGLServerState; }

void CCNode::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == m_bIgnoreAnchorPointForPosition) return;
    // When set, the matrix adds the anchor offset back to the position, so at scale 1 and without
    // a turn the node's own origin lands on the position. Scaling and turning still pivot on the
    // anchor point.
    m_bIgnoreAnchorPointForPosition = ignore;
    m_bTransformDirty = m_bInverseDirty = true;
}
bool CCNode::isIgnoreAnchorPointForPosition() { return m_bIgnoreAnchorPointForPosition; }

int CCNode::getTag() const { return m_nTag; }
void CCNode::setTag(int tag) { m_nTag = tag; }
void* CCNode::getUserData() { return m_pUserData; }
// A plain pointer that the node neither retains nor frees; its owner must keep it valid.
// setUserObject is the retained counterpart.
void CCNode::setUserData(void* userData) { m_pUserData = userData; }
CCObject* CCNode::getUserObject() { return m_pUserObject; }

void CCNode::setUserObject(CCObject* userObject) {
    // The new object is retained first, so passing the one already held does not destroy it on the
    // next line. The shader and manager setters keep the same order.
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = userObject;
}

CCGLProgram* CCNode::getShaderProgram() { return m_pShaderProgram; }

void CCNode::setShaderProgram(CCGLProgram* shaderProgram) {
    CC_SAFE_RETAIN(shaderProgram);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = shaderProgram;
}

CCCamera* CCNode::getCamera() {
    // Made on the first request and kept until the destructor. From then on transform() applies it
    // at each visit, so asking for a camera adds work to this node's drawing.
    if (!m_pCamera) m_pCamera = new CCCamera();
    return m_pCamera;
}

bool CCNode::isRunning() { return m_bRunning; }

// Hierarchy ------------------------------------------------------------------------

void CCNode::childrenAlloc() {
    m_pChildren = CCArray::createWithCapacity(4);
    // The array comes back autoreleased; without this reference it would go away with the pool
    // while the node still points to it.
    m_pChildren->retain();
}

// Null until the first child is added, so callers must check it.
CCArray* CCNode::getChildren() { return m_pChildren; }

unsigned int CCNode::getChildrenCount() const { return m_pChildren ? m_pChildren->count() : 0; }

// Looks at direct children only and returns the first match in the list's present order. If
// children share a tag, sorting can change which one is found.
CCNode* CCNode::getChildByTag(int tag) {
    if (!m_pChildren) return nullptr;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (child && child->m_nTag == tag) return child;
    }
    return nullptr;
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    CC_REFUSE_UNLESS_VOID(child != nullptr, "CCNode::addChild", "Argument must be non-nil");
    CCAssert(child->m_pParent == nullptr, "child already added. It can't be added again");

    if (!m_pChildren) childrenAlloc();
    insertChild(child, zOrder);

    child->m_nTag = tag;
    child->setParent(this);
    // Breaks ties between equal z-orders: the counter rises with each child added or reordered, so
    // the newest is drawn last among its equals.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A running parent takes the child through both entry stages at once. Otherwise the child
    // waits for the parent's own onEnter. The parent is set before this, so the child can reach it
    // from its callbacks.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::addChild(CCNode* child, int zOrder) { addChild(child, zOrder, child->m_nTag); }

void CCNode::addChild(CCNode* child) { addChild(child, child->m_nZOrder, child->m_nTag); }

void CCNode::insertChild(CCNode* child, int z) {
    // The child goes to the end of the list whatever its z-order; sortAllChildren moves it into
    // place at the next visit.
    m_bReorderChildDirty = true;
    ccArrayAppendObjectWithResize(m_pChildren->data, child);
    child->_setZOrder(z);
}

void CCNode::setParent(CCNode* parent) { m_pParent = parent; }
CCNode* CCNode::getParent() { return m_pParent; }

void CCNode::removeFromParent() { removeFromParentAndCleanup(true); }

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    // The parent's list may hold the last reference, so the node can be gone when this returns.
    // Retain it first if it is still needed.
    if (m_pParent) m_pParent->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child) { removeChild(child, true); }

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!m_pChildren) return;
    // A node that is not in the list is ignored, so a child of another parent is neither stopped
    // nor detached.
    if (m_pChildren->containsObject(child)) detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int tag) { removeChildByTag(tag, true); }

void CCNode::removeChildByTag(int tag, bool cleanup) {
    CCNode* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void CCNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!m_pChildren || m_pChildren->count() == 0) return;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (!child) continue;
        if (m_bRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        // Without cleanup, actions and timers stay registered but paused by onExit, and they go on
        // when the child is added to a running parent again.
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    // The list is emptied only after the loop, so it still holds its reference to each child while
    // the callbacks run.
    m_pChildren->removeAllObjects();
}

// The order matters: the child exits while it still knows its parent, then drops its actions and
// timers, then loses the parent pointer. Removal from the list comes last because it may destroy
// the child.
void CCNode::detachChild(CCNode* child, bool doCleanup) {
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    m_pChildren->removeObject(child);
}

void CCNode::reorderChild(CCNode* child, int zOrder) {
    CCAssert(child != nullptr, "Child must be non-nil");
    m_bReorderChildDirty = true;
    // A new number puts the child behind its equals in the list, so it is drawn over them.
    // Siblings already drawn hold 0 and the counter starts at 1, so a fresh number is larger until
    // the counter wraps.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    // Insertion sort: stable, and nearly free on an array that is almost in order.
    const int length = static_cast<int>(m_pChildren->data->num);
    CCObject** items = m_pChildren->data->arr;
    for (int i = 1; i < length; ++i) {
        CCNode* moving = static_cast<CCNode*>(items[i]);
        int j = i - 1;
        // Shifts larger entries right until the place for the moving one is free. With (z-order,
        // arrival) pairs (0, 5), (1, 6), (0, 7), the last passes (1, 6) and stops at (0, 5),
        // giving (0, 5), (0, 7), (1, 6). Only pointers move within the array, so no reference
        // counts change.
        while (j >= 0) {
            CCNode* other = static_cast<CCNode*>(items[j]);
            const bool after = moving->m_nZOrder < other->m_nZOrder ||
                               (moving->m_nZOrder == other->m_nZOrder &&
                                moving->m_uOrderOfArrival < other->m_uOrderOfArrival);
            if (!after) break;
            items[j + 1] = other;
            --j;
        }
        items[j + 1] = moving;
    }
    m_bReorderChildDirty = false;
}

// Life cycle -----------------------------------------------------------------------

namespace {
// By index, with the count read again: a child may add siblings while it is called.
template <typename Visit>
void forEachChild(CCArray* children, Visit&& visit) {
    for (unsigned int i = 0; children && i < children->data->num; ++i) {
        if (CCObject* object = children->data->arr[i]) visit(static_cast<CCNode*>(object));
    }
}
}  // namespace

void CCNode::onEnter() {
    forEachChild(m_pChildren, [](CCNode* child) { child->onEnter(); });
    resumeSchedulerAndActions();
    // Set after the loop on purpose of order: a sibling added by a child's onEnter finds this
    // still false, so addChild leaves it alone and the loop enters it once.
    m_bRunning = true;
}

// A second pass, run once the subtree has entered. The base only hands it down and changes no
// state of its own.
void CCNode::onEnterTransitionDidFinish() {
    forEachChild(m_pChildren, [](CCNode* child) { child->onEnterTransitionDidFinish(); });
}

void CCNode::onExitTransitionDidStart() {
    forEachChild(m_pChildren, [](CCNode* child) { child->onExitTransitionDidStart(); });
}

// The reverse of onEnter: the node pauses and stops counting as running before its children exit.
// Actions and timers stay registered, so a later onEnter resumes them; cleanup is what removes
// them.
void CCNode::onExit() {
    pauseSchedulerAndActions();
    m_bRunning = false;
    forEachChild(m_pChildren, [](CCNode* child) { child->onExit(); });
}

// The action manager retains a target that has actions, so a node taken out of the tree without
// this could be kept alive by its own actions.
void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    forEachChild(m_pChildren, [](CCNode* child) { child->cleanup(); });
}

// Drawing ----------------------------------------------------------------------------

void CCNode::draw() {}

void CCNode::visit() {
    // Hides the whole subtree, since the children are reached only from here.
    if (!m_bVisible) return;

    // Saves the parent's matrix. Children multiply theirs onto this node's, and the pop at the end
    // gives the next sibling the parent's matrix back.
    kmGLPushMatrix();
    transform();

    if (m_pChildren && m_pChildren->data->num > 0) {
        sortAllChildren();
        ccArray* children = m_pChildren->data;
        unsigned int i = 0;
        for (; i < children->num; ++i) {
            CCNode* child = static_cast<CCNode*>(children->arr[i]);
            // The list is sorted, so the negative z-orders are all in front and the first other
            // child ends the loop. With z-orders -1, 0 and 2, child -1 is drawn, then this node,
            // then 0 and 2 over it.
            if (child && child->m_nZOrder < 0) {
                child->visit();
            } else {
                break;
            }
        }
        draw();
        // The count is read again after each child: a child's visit may change the list.
        for (; i < children->num; ++i) {
            CCNode* child = static_cast<CCNode*>(children->arr[i]);
            if (child) child->visit();
        }
    } else {
        draw();
    }

    // Once drawn, children compare by z-order alone; later arrivals sort after them.
    m_uOrderOfArrival = 0;

    kmGLPopMatrix();
}

// Recurses to the root before multiplying, so the outermost matrix goes first. The node's own
// matrix is left out and the current matrix stays changed, so a caller that needs the old one must
// push and pop around it.
void CCNode::transformAncestors() {
    if (m_pParent) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

void CCNode::transform() {
    kmMat4 transfrom4x4;
    CCAffineTransform tmpAffine = nodeToParentTransform();
    CGAffineToGL(&tmpAffine, transfrom4x4.mat);
    // The affine matrix has no depth. Element 14 is the z translation in the column-major layout
    // that OpenGL uses.
    transfrom4x4.mat[14] = m_fVertexZ;
    kmGLMultMatrix(&transfrom4x4);

    // The camera only ever holds its neutral position here, but is applied when present.
    if (m_pCamera) {
        // The look-at is applied about the anchor point: the origin moves there and back again
        // around locate(). With the anchor at the origin, both moves would do nothing and are
        // skipped.
        const bool translate = m_obAnchorPointInPoints.x != 0.f || m_obAnchorPointInPoints.y != 0.f;
        if (translate) kmGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0);
        m_pCamera->locate();
        if (translate) kmGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0);
    }
}

void CCNode::updateTransform() {
    if (!m_pChildren) return;
    for (CCObject* object : *m_pChildren) {
        if (object) static_cast<CCNode*>(object)->updateTransform();
    }
}

// Actions ------------------------------------------------------------------------------

void CCNode::setActionManager(CCActionManager* actionManager) {
    if (actionManager == m_pActionManager) return;
    // The running actions belong to the old manager and are not carried over. They must be removed
    // while the node still points to it.
    stopAllActions();
    CC_SAFE_RETAIN(actionManager);
    CC_SAFE_RELEASE(m_pActionManager);
    m_pActionManager = actionManager;
}

CCActionManager* CCNode::getActionManager() { return m_pActionManager; }

CCAction* CCNode::runAction(CCAction* action) {
    CC_REFUSE_UNLESS(action != nullptr, "CCNode::runAction", "Argument must be non-nil", nullptr);
    // A node that is not running adds its action paused, and onEnter resumes it. A node added to
    // the tree later thus plays its actions from the start.
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions() {
    if (m_pActionManager) m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) { m_pActionManager->removeAction(action); }

void CCNode::stopActionByTag(int tag) { m_pActionManager->removeActionByTag(tag, this); }

CCAction* CCNode::getActionByTag(int tag) { return m_pActionManager->getActionByTag(tag, this); }

unsigned int CCNode::numberOfRunningActions() {
    return m_pActionManager->numberOfRunningActionsInTarget(this);
}

// Scheduling ---------------------------------------------------------------------------

void CCNode::setScheduler(CCScheduler* scheduler) {
    if (scheduler == m_pScheduler) return;
    // Timers are dropped, not moved, and this has to happen before the old scheduler is replaced.
    unscheduleAllSelectors();
    CC_SAFE_RETAIN(scheduler);
    CC_SAFE_RELEASE(m_pScheduler);
    m_pScheduler = scheduler;
}

CCScheduler* CCNode::getScheduler() { return m_pScheduler; }

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority) {
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::unscheduleUpdate() { m_pScheduler->unscheduleUpdateForTarget(this); }

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    CCAssert(selector, "Argument must be non-nil");
    CCAssert(interval >= 0, "Argument must be positive");
    m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kRepeatForever, 0.0f);
}

// A repeat of 0 leaves a single call once the delay is over.
void CCNode::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void CCNode::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, kRepeatForever, 0.0f); }

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (selector == nullptr) return;
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    if (m_pScheduler) m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
}

void CCNode::update(float delta) {
    // Components are stepped from here, so an override that does not call this one leaves them
    // without their frame.
    if (m_pComponentContainer && !m_pComponentContainer->isEmpty()) m_pComponentContainer->visit(delta);
}

CCComponent* CCNode::getComponent(const char* name) const {
    return m_pComponentContainer ? m_pComponentContainer->get(name) : nullptr;
}

bool CCNode::addComponent(CCComponent* component) {
    // Made with the first component, so nodes without any carry only a null pointer. The node owns
    // it and deletes it in the destructor.
    if (!m_pComponentContainer) m_pComponentContainer = new CCComponentContainer(this);
    return m_pComponentContainer->add(component);
}

bool CCNode::removeComponent(const char* name) {
    return m_pComponentContainer && m_pComponentContainer->remove(name);
}

void CCNode::removeAllComponents() {
    if (m_pComponentContainer) m_pComponentContainer->removeAll();
}

// Transforms -----------------------------------------------------------------------------

CCAffineTransform CCNode::nodeToParentTransform() {
    if (m_bTransformDirty) {
        // Most moved nodes are neither turned nor skewed: scale and translation alone, the
        // values the full form gives with cosines 1 and sines 0, without its frame and calls.
        if (m_fRotationX == 0.f && m_fRotationY == 0.f && m_fSkewX == 0.f && m_fSkewY == 0.f) {
            float x = m_obPosition.x;
            float y = m_obPosition.y;
            if (m_bIgnoreAnchorPointForPosition) {
                x += m_obAnchorPointInPoints.x;
                y += m_obAnchorPointInPoints.y;
            }
            if (!isOrigin(m_obAnchorPointInPoints)) {
                // The anchor offset is scaled before it is taken off, which keeps the anchor at
                // the position. Position (100, 50), anchor (50, 20) and scale 2 give a translation
                // of (0, 10).
                x += -m_obAnchorPointInPoints.x * m_fScaleX;
                y += -m_obAnchorPointInPoints.y * m_fScaleY;
            }
            m_sTransform = {m_fScaleX, 0.f, 0.f, m_fScaleY, x, y};
        } else {
            updateTurnedOrSkewedTransform();
        }
        // Only this flag is cleared; the inverse keeps its own and stays stale until
        // parentToNodeTransform is called.
        m_bTransformDirty = false;
    }
    return m_sTransform;
}

bool CCNode::hasAnchorPointInPoints() const { return !isOrigin(m_obAnchorPointInPoints); }

// Builds the matrix when a rotation or skew is set. Local points are moved by the anchor, skewed,
// scaled and turned, then moved to the position; without skew the anchor step is worked into the
// translation early.
void CCNode::updateTurnedOrSkewedTransform() {
    float x = m_obPosition.x;
    float y = m_obPosition.y;
    if (m_bIgnoreAnchorPointForPosition) {
        x += m_obAnchorPointInPoints.x;
        y += m_obAnchorPointInPoints.y;
    }

    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (m_fRotationX != 0.f || m_fRotationY != 0.f) {
        // Negated because positive rotation is clockwise here, while the sine and cosine turn the
        // other way with y pointing up. At 90 degrees the cosine is 0 and the sine -1, so the
        // node's x axis points down.
        const float radiansX = -m_fRotationX * kDegreesToRadians;
        cx = cosf(radiansX);
        sx = sinf(radiansX);
        // Plain rotations turn both axes alike: the sines are the costliest part of a frame.
        if (m_fRotationY == m_fRotationX) {
            cy = cx;
            sy = sx;
        } else {
            const float radiansY = -m_fRotationY * kDegreesToRadians;
            cy = cosf(radiansY);
            sy = sinf(radiansY);
        }
    }

    const bool needsSkewMatrix = m_fSkewX != 0.f || m_fSkewY != 0.f;
    const bool hasAnchor = hasAnchorPointInPoints();

    // With no skew the anchor point folds into the translation directly.
    if (!needsSkewMatrix && hasAnchor) {
        // The anchor offset goes through the same turn and scale as the node's points. With 90
        // degrees, scale 1 and anchor (50, 20), the node's origin lands at (-20, 50) from the
        // position.
        x += cy * -m_obAnchorPointInPoints.x * m_fScaleX + -sx * -m_obAnchorPointInPoints.y * m_fScaleY;
        y += sy * -m_obAnchorPointInPoints.x * m_fScaleX + cx * -m_obAnchorPointInPoints.y * m_fScaleY;
    }

    // The Y rotation turns the node's x axis (a, b) and the X rotation its y axis (c, d). With
    // different values the axes are no longer at right angles.
    m_sTransform.a = cy * m_fScaleX;
    m_sTransform.b = sy * m_fScaleX;
    m_sTransform.c = -sx * m_fScaleY;
    m_sTransform.d = cx * m_fScaleY;
    m_sTransform.tx = x;
    m_sTransform.ty = y;

    if (needsSkewMatrix) {
        CCAffineTransform skewMatrix = CCAffineTransformMake(
            1.0f, tanf(m_fSkewY * kDegreesToRadians), tanf(m_fSkewX * kDegreesToRadians), 1.0f, 0.0f, 0.0f);
        // Skew acts on the local points before scale and turn: a skewX of 45 moves a point 10
        // units up by 10 to the right. The anchor is taken off afterwards through the finished
        // matrix, so that its offset is skewed as well.
        m_sTransform = CCAffineTransformConcat(skewMatrix, m_sTransform);
        if (hasAnchor) {
            m_sTransform = CCAffineTransformTranslate(m_sTransform, -m_obAnchorPointInPoints.x,
                                                      -m_obAnchorPointInPoints.y);
        }
    }
}

CCAffineTransform CCNode::parentToNodeTransform() {
    if (m_bInverseDirty) {
        // Goes through nodeToParentTransform, which refreshes the forward matrix first if it is
        // stale too.
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform() {
    CCAffineTransform t = nodeToParentTransform();
    // The node's own matrix applies first, then each parent's on the way up: x = 10 in a parent at
    // 100 with scale 2 becomes 10 * 2 + 100 = 120. Vertex z and cameras have no part in it, and
    // the result is not cached, so each call walks to the root.
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

// Needs a nonzero scale on both axes for the node and its ancestors, since a flattened matrix has
// no inverse.
CCAffineTransform CCNode::worldToNodeTransform() { return CCAffineTransformInvert(nodeToWorldTransform()); }

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
    CCPoint nodePoint = convertToNodeSpace(worldPoint);
    // Measures from the anchor point instead of the node's origin: with the anchor at (50, 20),
    // node point (60, 20) becomes (10, 0). convertToWorldSpaceAR adds the offset back before it
    // converts.
    return CCPoint(nodePoint.x - m_obAnchorPointInPoints.x, nodePoint.y - m_obAnchorPointInPoints.y);
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
    return convertToWorldSpace(
        CCPoint(nodePoint.x + m_obAnchorPointInPoints.x, nodePoint.y + m_obAnchorPointInPoints.y));
}

// The box is in the parent's space and covers the node's own content size; children that reach
// beyond it do not count.
CCRect CCNode::boundingBox() {
    const CCAffineTransform t = nodeToParentTransform();
    const float w = m_obContentSize.width;
    const float h = m_obContentSize.height;
    // A turn, skew or negative scale can make any corner the outermost, so all four are compared.
    // A node of 100 by 40 turned by 90 degrees gives a box of 40 by 100.
    const CCPoint corners[4] = {
        CCPointApplyAffineTransform(CCPoint(0, 0), t), CCPointApplyAffineTransform(CCPoint(w, 0), t),
        CCPointApplyAffineTransform(CCPoint(0, h), t), CCPointApplyAffineTransform(CCPoint(w, h), t)};
    // Starts from a real corner; starting from zero would stretch the box to the parent's origin.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CCPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

// Colour and opacity -----------------------------------------------------------------------

namespace rgba {

GLubyte parentOpacityOf(CCNode* node) {
    // The cast gives null for a missing parent and for a plain node without colour support. Both
    // then count as fully opaque, which leaves the node's own opacity unchanged.
    CCRGBAProtocol* parent = dynamic_cast<CCRGBAProtocol*>(node->getParent());
    if (parent && parent->isCascadeOpacityEnabled()) return parent->getDisplayedOpacity();
    return 255;
}

ccColor3B parentColorOf(CCNode* node) {
    CCRGBAProtocol* parent = dynamic_cast<CCRGBAProtocol*>(node->getParent());
    if (parent && parent->isCascadeColorEnabled()) return parent->getDisplayedColor();
    // White is the neutral value: mixColor with it returns the node's own colour.
    return ccWHITE;
}

// Multiplies the two as fractions of 255 and drops the remainder: 128 under a parent at 128 gives
// 64, and a parent at 255 changes nothing.
GLubyte mixOpacity(GLubyte real, GLubyte parent) { return static_cast<GLubyte>(real * parent / 255.0); }

ccColor3B mixColor(const ccColor3B& real, const ccColor3B& parent) {
    return ccColor3B{static_cast<GLubyte>(real.r * parent.r / 255.0),
                     static_cast<GLubyte>(real.g * parent.g / 255.0),
                     static_cast<GLubyte>(real.b * parent.b / 255.0)};
}

void cascadeOpacityToChildren(CCNode* node, GLubyte displayed) {
    CCArray* children = node->getChildren();
    if (!children) return;
    for (CCObject* object : *children) {
        CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(object);
        // Plain children are passed over, and this call goes no deeper than them. That matches
        // parentOpacityOf, which looks only at the direct parent.
        if (item) item->updateDisplayedOpacity(displayed);
    }
}

void cascadeColorToChildren(CCNode* node, const ccColor3B& displayed) {
    CCArray* children = node->getChildren();
    if (!children) return;
    for (CCObject* object : *children) {
        CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(object);
        if (item) item->updateDisplayedColor(displayed);
    }
}

}  // namespace rgba

CCNodeRGBA* CCNodeRGBA::create() {
    CCNodeRGBA* node = new CCNodeRGBA();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCNodeRGBA::init() {
    // The base goes first, and a failure there leaves colour and opacity untouched. Subclasses
    // should come through here before they set colours, as CCAtlasNode::initWithTexture does.
    if (!CCNode::init()) return false;
    resetColorAndOpacity();
    return true;
}

}  // namespace engine
