#pragma once

#include "engine/CCProtocols.h"
#include "engine/ccTypes.h"
#include "engine/cocoa/CCAffineTransform.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {

class CCArray;
class CCAction;
class CCActionManager;
class CCCamera;
class CCComponent;
class CCComponentContainer;
class CCGLProgram;
class CCGridBase;
class CCScheduler;

enum {
    kCCNodeTagInvalid = -1,
};

// Element of the scene graph: a transform relative to the parent, children ordered by
// z-order then order of arrival, a tag, life-cycle hooks, and shortcuts that run actions
// and schedule updates through the director's action manager and scheduler.
class CCNode : public CCObject {
public:
    CCNode();
    ~CCNode() override;

    static CCNode* create();
    virtual bool init();

    // z-order: setZOrder reorders inside the parent; _setZOrder only stores.
    virtual void setZOrder(int zOrder);
    virtual void _setZOrder(int z);
    virtual int getZOrder();
    // Depth written into the node's matrix.
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();

    virtual void setScaleX(float scaleX);
    virtual float getScaleX();
    virtual void setScaleY(float scaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    virtual float getScale();  // scale X
    virtual void setScale(float scaleX, float scaleY);

    // Inline: a sprite's override runs it for every moved sprite of a batch.
    virtual void setPosition(const CCPoint& position) {
        m_obPosition = position;
        m_bTransformDirty = m_bInverseDirty = true;
    }
    virtual const CCPoint& getPosition();
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();

    virtual void setSkewX(float skewX);
    virtual float getSkewX();
    virtual void setSkewY(float skewY);
    virtual float getSkewY();

    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint();
    virtual const CCPoint& getAnchorPointInPoints();

    virtual void setContentSize(const CCSize& contentSize);
    virtual const CCSize& getContentSize() const;

    virtual void setVisible(bool visible);
    virtual bool isVisible();

    // Degrees; positive angles turn clockwise. setRotation sets both, getRotation gives X.
    virtual void setRotation(float rotation);
    virtual float getRotation();
    virtual void setRotationX(float rotationX);
    virtual float getRotationX();
    virtual void setRotationY(float rotationY);
    virtual float getRotationY();

    virtual void setOrderOfArrival(unsigned int orderOfArrival);
    virtual unsigned int getOrderOfArrival();

    virtual void setGLServerState(ccGLServerState state);
    virtual ccGLServerState getGLServerState();

    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // Hierarchy.
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    CCNode* getChildByTag(int tag);
    virtual CCArray* getChildren();
    unsigned int getChildrenCount() const;
    virtual void setParent(CCNode* parent);
    virtual CCNode* getParent();
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    virtual void sortAllChildren();

    // No grid can be made in this engine: always null.
    virtual CCGridBase* getGrid() { return nullptr; }

    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual void* getUserData();
    virtual void setUserData(void* userData);
    virtual CCObject* getUserObject();
    virtual void setUserObject(CCObject* userObject);
    virtual CCGLProgram* getShaderProgram();
    virtual void setShaderProgram(CCGLProgram* shaderProgram);
    // Created on first call.
    virtual CCCamera* getCamera();
    virtual bool isRunning();

    // Life cycle.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    virtual void draw();
    virtual void visit();

    // Actions.
    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCActionManager* getActionManager();
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // Scheduling.
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCScheduler* getScheduler();
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void schedule(SEL_SCHEDULE selector);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();
    void update(float delta) override;

    // Components: named helpers updated with the node every frame once one is added.
    CCComponent* getComponent(const char* name) const;
    virtual bool addComponent(CCComponent* component);
    virtual bool removeComponent(const char* name);
    virtual void removeAllComponents();

    // Transforms.
    void transform();
    void transformAncestors();
    virtual void updateTransform();
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    // The node's bounding box in its parent's space.
    CCRect boundingBox();

protected:
    void detachChild(CCNode* child, bool doCleanup);
    void insertChild(CCNode* child, int z);
    void childrenAlloc();
    bool hasAnchorPointInPoints() const;
    // nodeToParentTransform's general form, for a turned or skewed node.
    [[gnu::noinline]] void updateTurnedOrSkewedTransform();

    // What moving a node and rebuilding its transform touch comes first, right after the
    // object header: a batch of thousands of sprites walks these every frame, twice (set,
    // then rebuilt), and the fewer cache lines a node spreads them over the fewer it pulls in.
    CCPoint m_obPosition;
    bool m_bTransformDirty = true;
    bool m_bInverseDirty = true;
    bool m_bVisible = true;
    bool m_bIgnoreAnchorPointForPosition = false;
    float m_fVertexZ = 0.f;
    CCPoint m_obAnchorPointInPoints;
    float m_fScaleX = 1.f;
    float m_fScaleY = 1.f;
    float m_fRotationX = 0.f;
    float m_fRotationY = 0.f;
    float m_fSkewX = 0.f;
    float m_fSkewY = 0.f;
    CCAffineTransform m_sTransform;
    CCNode* m_pParent = nullptr;  // not retained
    CCArray* m_pChildren = nullptr;

    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sInverse;

    CCCamera* m_pCamera = nullptr;

    int m_nZOrder = 0;
    int m_nTag = kCCNodeTagInvalid;
    void* m_pUserData = nullptr;
    CCObject* m_pUserObject = nullptr;

    CCGLProgram* m_pShaderProgram = nullptr;
    ccGLServerState m_eGLServerState = CC_GL_ALL;
    unsigned int m_uOrderOfArrival = 0;

    CCScheduler* m_pScheduler = nullptr;
    CCActionManager* m_pActionManager = nullptr;
    // Made with the first component: most nodes never have one.
    CCComponentContainer* m_pComponentContainer = nullptr;

    bool m_bRunning = false;
    bool m_bReorderChildDirty = false;
};

// The cascade rules, shared with the colour-bearing node families (labels, ...) that cannot
// derive from CCCascadingRGBA below.
namespace rgba {
// Parent's displayed opacity when it cascades opacity, else 255.
GLubyte parentOpacityOf(CCNode* node);
// Parent's displayed colour when it cascades colour, else white.
ccColor3B parentColorOf(CCNode* node);
// truncate(real × parent / 255) in double precision.
GLubyte mixOpacity(GLubyte real, GLubyte parent);
ccColor3B mixColor(const ccColor3B& real, const ccColor3B& parent);
// Calls updateDisplayedOpacity/Color on every child that implements CCRGBAProtocol.
void cascadeOpacityToChildren(CCNode* node, GLubyte displayed);
void cascadeColorToChildren(CCNode* node, const ccColor3B& displayed);
}  // namespace rgba

// Colour and opacity that can cascade to the children, over a node class: CCNodeRGBA and
// CCLayerRGBA are this over CCNode and CCLayer.
template <class Base>
class CCCascadingRGBA : public Base, public CCRGBAProtocol {
public:
    GLubyte getOpacity() override { return _realOpacity; }
    GLubyte getDisplayedOpacity() override { return _displayedOpacity; }
    void setOpacity(GLubyte opacity) override {
        _displayedOpacity = _realOpacity = opacity;
        if (_cascadeOpacityEnabled) updateDisplayedOpacity(rgba::parentOpacityOf(this));
    }
    void updateDisplayedOpacity(GLubyte parentOpacity) override {
        _displayedOpacity = rgba::mixOpacity(_realOpacity, parentOpacity);
        if (_cascadeOpacityEnabled) rgba::cascadeOpacityToChildren(this, _displayedOpacity);
    }
    bool isCascadeOpacityEnabled() override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { _cascadeOpacityEnabled = enabled; }

    const ccColor3B& getColor() override { return _realColor; }
    const ccColor3B& getDisplayedColor() override { return _displayedColor; }
    void setColor(const ccColor3B& color) override {
        _displayedColor = _realColor = color;
        if (_cascadeColorEnabled) updateDisplayedColor(rgba::parentColorOf(this));
    }
    void updateDisplayedColor(const ccColor3B& parentColor) override {
        _displayedColor = rgba::mixColor(_realColor, parentColor);
        if (_cascadeColorEnabled) rgba::cascadeColorToChildren(this, _displayedColor);
    }
    bool isCascadeColorEnabled() override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }

    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    // Opaque white, cascading neither: the state init gives.
    void resetColorAndOpacity() {
        _displayedOpacity = _realOpacity = 255;
        _displayedColor = _realColor = ccWHITE;
        _cascadeOpacityEnabled = _cascadeColorEnabled = false;
    }

    GLubyte _displayedOpacity = 255;
    GLubyte _realOpacity = 255;
    ccColor3B _displayedColor = ccWHITE;
    ccColor3B _realColor = ccWHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
};

// A node with colour and opacity that can cascade to its children.
class CCNodeRGBA : public CCCascadingRGBA<CCNode> {
public:
    CCNodeRGBA() = default;
    ~CCNodeRGBA() override = default;

    static CCNodeRGBA* create();
    bool init() override;
};

}  // namespace engine
