#pragma once

#include <climits>

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"

namespace engine {

class CCTouchScriptHandlerEntry;

enum ccTouchesMode {
    kCCTouchesAllAtOnce = 0,  // a standard delegate
    kCCTouchesOneByOne = 1,   // a targeted delegate
};

// A full-screen node that can take touches, accelerometer samples and keypad keys. It
// registers with those services only while it is running; its position is its lower-left
// corner.
class CCLayer : public CCNode,
                public CCTouchDelegate,
                public CCAccelerometerDelegate,
                public CCKeypadDelegate {
public:
    CCLayer();
    ~CCLayer() override;

    static CCLayer* create();
    // Content size = the window size; false only without a director.
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // Claims every touch.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void didAccelerate(CCAcceleration* accelerationValue) override;

    // One by one: a swallowing targeted delegate at the touch priority. All at once: a
    // standard delegate at priority 0 (the touch priority does not apply).
    virtual void registerWithTouchDispatcher();
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = INT_MIN,
                                            bool swallowsTouches = false);
    virtual void unregisterScriptTouchHandler();

    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool enabled);
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool enabled);

    CCTouchScriptHandlerEntry* getScriptTouchHandlerEntry() const { return m_pScriptTouchHandlerEntry; }

protected:
    bool m_bTouchEnabled = false;
    bool m_bAccelerometerEnabled = false;
    bool m_bKeypadEnabled = false;
    int m_nTouchPriority = 0;
    ccTouchesMode m_eTouchMode = kCCTouchesAllAtOnce;
    CCTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry = nullptr;
};

// A layer with the colour and opacity cascade of CCNodeRGBA.
class CCLayerRGBA : public CCCascadingRGBA<CCLayer> {
public:
    CCLayerRGBA() = default;
    ~CCLayerRGBA() override = default;

    static CCLayerRGBA* create();
    bool init() override;
};

// A layer that fills its content rectangle with one colour.
class CCLayerColor : public CCLayerRGBA, public CCBlendProtocol {
public:
    CCLayerColor();
    ~CCLayerColor() override = default;

    // Null when the layer cannot be initialised.
    static CCLayerColor* create();
    static CCLayerColor* create(const ccColor4B& color, GLfloat width, GLfloat height);
    // Covers the window.
    static CCLayerColor* create(const ccColor4B& color);

    // Transparent black over the window.
    bool init() override;
    virtual bool initWithColor(const ccColor4B& color, GLfloat width, GLfloat height);
    virtual bool initWithColor(const ccColor4B& color);

    void setContentSize(const CCSize& size) override;
    void draw() override;
    void setColor(const ccColor3B& color) override;
    void setOpacity(GLubyte opacity) override;
    // The displayed values reach the vertices too.
    void updateDisplayedOpacity(GLubyte parentOpacity) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;

    void changeWidth(GLfloat width);
    void changeHeight(GLfloat height);
    void changeWidthAndHeight(GLfloat width, GLfloat height);

    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }

    const ccVertex2F* getSquareVertices() const { return m_pSquareVertices; }
    const ccColor4F* getSquareColors() const { return m_pSquareColors; }

protected:
    virtual void updateColor();

    ccBlendFunc m_tBlendFunc;
    ccVertex2F m_pSquareVertices[4];
    ccColor4F m_pSquareColors[4];
};

}  // namespace engine
