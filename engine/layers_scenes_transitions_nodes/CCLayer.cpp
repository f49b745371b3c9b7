/*
 * Connects a node to touch, accelerometer and key input, and adds a variant that draws a coloured
 * rectangle. The enable setters record a flag and reach the dispatchers only while the layer is
 * running; onEnter and onExit register and unregister according to those flags. A layer may
 * therefore be set up before it is on the stage, and it is registered again each time it enters.
 * CCLayerColor keeps four corners and four colours in arrays that must follow the content size and
 * displayed colour, so its overrides refresh them after the base class has done its work.
 */
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

#include "engine/CCDirector.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

// CCLayer ------------------------------------------------------------------------------

CCLayer::CCLayer() {
    // The position then refers to the lower left corner, while the centred anchor still serves
    // rotation and scaling.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCLayer::~CCLayer() { CC_SAFE_RELEASE(m_pScriptTouchHandlerEntry); }

CCLayer* CCLayer::create() {
    CCLayer* layer = new CCLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayer::init() {
    CCDirector* director = CCDirector::sharedDirector();
    if (!director) return false;
    // A virtual call: for a CCLayerColor it also moves the corners of the rectangle.
    setContentSize(director->getWinSize());
    // Input switched on before init is lost here for touch and accelerometer, so enable them after
    // it.
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (!dispatcher) return;
    // A script entry overrides the layer's own touch mode and priority. Its priority and
    // swallowing count for single touches; for multiple touches the layer is added with priority
    // 0.
    if (m_pScriptTouchHandlerEntry) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
        }
        return;
    }
    // m_nTouchPriority matters in the one-by-one mode alone, where touches are also swallowed.
    if (m_eTouchMode == kCCTouchesAllAtOnce) {
        dispatcher->addStandardDelegate(this, 0);
    } else {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

void CCLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority,
                                         bool swallowsTouches) {
    // Drops the former entry, so the layer holds one at most. The new entry is used when
    // registerWithTouchDispatcher next runs; a layer already registered is not touched here.
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry =
        CCTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    // Keeps the entry beyond the autorelease pool; unregistering or the destructor gives the
    // reference back.
    m_pScriptTouchHandlerEntry->retain();
}

void CCLayer::unregisterScriptTouchHandler() { CC_SAFE_RELEASE_NULL(m_pScriptTouchHandlerEntry); }

bool CCLayer::isTouchEnabled() { return m_bTouchEnabled; }

void CCLayer::setTouchEnabled(bool enabled) {
    if (m_bTouchEnabled == enabled) return;
    m_bTouchEnabled = enabled;
    // Off the stage the flag is enough, since onEnter reads it.
    if (!m_bRunning) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

void CCLayer::setTouchMode(ccTouchesMode mode) {
    if (m_eTouchMode == mode) return;
    m_eTouchMode = mode;
    if (m_bTouchEnabled) {
        // The dispatcher took the layer in under the old mode, so it is switched off and on to
        // register under the new one. Off the stage this just flips the flag and back.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchMode() { return m_eTouchMode; }

void CCLayer::setTouchPriority(int priority) {
    if (m_nTouchPriority == priority) return;
    m_nTouchPriority = priority;
    // Priority is passed at registration, so a new one needs the same off and on as a new mode.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchPriority() { return m_nTouchPriority; }

bool CCLayer::isAccelerometerEnabled() { return m_bAccelerometerEnabled; }

void CCLayer::setAccelerometerEnabled(bool enabled) {
    if (m_bAccelerometerEnabled == enabled) return;
    m_bAccelerometerEnabled = enabled;
    if (!m_bRunning) return;
    if (CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer()) {
        // The accelerometer takes one delegate: enabling replaces whichever was set, disabling
        // leaves none.
        accelerometer->setDelegate(enabled ? this : nullptr);
    }
}

void CCLayer::setAccelerometerInterval(double interval) {
    // The interval is not stored. A call before the layer is running or enabled has no effect and
    // must be repeated later.
    if (!m_bAccelerometerEnabled || !m_bRunning) return;
    if (CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer()) {
        accelerometer->setAccelerometerInterval(static_cast<float>(interval));
    }
}

bool CCLayer::isKeypadEnabled() { return m_bKeypadEnabled; }

void CCLayer::setKeypadEnabled(bool enabled) {
    if (m_bKeypadEnabled == enabled) return;
    m_bKeypadEnabled = enabled;
    if (!m_bRunning) return;
    if (CCKeypadDispatcher* dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher()) {
        if (enabled) {
            // The dispatcher's handler retains the layer for as long as it is registered. Within a
            // key delivery, adding and removing are put off until it ends.
            dispatcher->addDelegate(this);
        } else {
            dispatcher->removeDelegate(this);
        }
    }
}

void CCLayer::onEnter() {
    CCDirector* director = CCDirector::sharedDirector();
    // Registered before the children, so a parent layer comes before them among equals.
    if (m_bTouchEnabled) registerWithTouchDispatcher();

    // The children enter within this call. Keypad registration comes after it, so child layers
    // receive a key before their parent, the reverse of the touch order.
    CCNode::onEnter();

    if (m_bAccelerometerEnabled) {
        if (CCAccelerometer* accelerometer = director->getAccelerometer()) accelerometer->setDelegate(this);
    }
    if (m_bKeypadEnabled) {
        if (CCKeypadDispatcher* dispatcher = director->getKeypadDispatcher()) dispatcher->addDelegate(this);
    }
}

void CCLayer::onExit() {
    CCDirector* director = CCDirector::sharedDirector();
    // Undoes what onEnter registered. The flags stay set, so the next onEnter registers again.
    if (m_bTouchEnabled) {
        if (CCTouchDispatcher* dispatcher = director->getTouchDispatcher()) dispatcher->removeDelegate(this);
    }
    if (m_bAccelerometerEnabled) {
        if (CCAccelerometer* accelerometer = director->getAccelerometer())
            accelerometer->setDelegate(nullptr);
    }
    // Without this the keypad handler would go on holding a reference to the layer and sending it
    // keys.
    if (m_bKeypadEnabled) {
        if (CCKeypadDispatcher* dispatcher = director->getKeypadDispatcher())
            dispatcher->removeDelegate(this);
    }
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish() {
    // Another layer's onExit may have cleared the accelerometer delegate after this layer's
    // onEnter set it, so it is set once more when the transition is over.
    if (m_bAccelerometerEnabled) {
        if (CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer()) {
            accelerometer->setDelegate(this);
        }
    }
    CCNode::onEnterTransitionDidFinish();
}

bool CCLayer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
    // Claims the touch by default; a layer that wants only some touches overrides this.
    return true;
}

void CCLayer::didAccelerate(CCAcceleration* accelerationValue) { (void)accelerationValue; }

// CCLayerRGBA --------------------------------------------------------------------------

CCLayerRGBA* CCLayerRGBA::create() {
    CCLayerRGBA* layer = new CCLayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayerRGBA::init() {
    if (!CCLayer::init()) return false;
    resetColorAndOpacity();
    return true;
}

// CCLayerColor -------------------------------------------------------------------------

CCLayerColor::CCLayerColor() {
    m_tBlendFunc.src = CC_BLEND_SRC;
    m_tBlendFunc.dst = CC_BLEND_DST;
    // Zeroed because setContentSize writes just the components that can differ from zero.
    for (ccVertex2F& vertex : m_pSquareVertices) vertex = vertex2(0, 0);
    for (ccColor4F& color : m_pSquareColors) color = ccc4f(0, 0, 0, 0);
}

CCLayerColor* CCLayerColor::create() {
    CCLayerColor* layer = new CCLayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, GLfloat width, GLfloat height) {
    CCLayerColor* layer = new CCLayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color) {
    CCLayerColor* layer = new CCLayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayerColor::init() {
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(ccc4(0, 0, 0, 0), size.width, size.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color, GLfloat width, GLfloat height) {
    // Goes straight to CCLayer::init, past CCLayerRGBA::init; the colour and opacity it would
    // reset are assigned below.
    if (!CCLayer::init()) return false;
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    if (!program) return false;

    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    // Real and displayed values start out equal; they part when a parent's colour or opacity is
    // applied.
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    for (ccVertex2F& vertex : m_pSquareVertices) vertex = vertex2(0, 0);
    // Must follow the assignments above, since it copies the displayed values into the corners.
    updateColor();
    setContentSize(CCSize(width, height));
    setShaderProgram(program);
    return true;
}

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

void CCLayerColor::setContentSize(const CCSize& size) {
    // Corners in strip order: lower left, lower right, upper left, upper right. A size of 480 by
    // 320 gives (0,0), (480,0), (0,320), (480,320). The first corner is never moved.
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat width, GLfloat height) {
    setContentSize(CCSize(width, height));
}
void CCLayerColor::changeWidth(GLfloat width) { setContentSize(CCSize(width, m_obContentSize.height)); }
void CCLayerColor::changeHeight(GLfloat height) { setContentSize(CCSize(m_obContentSize.width, height)); }

void CCLayerColor::updateColor() {
    // Bytes become fractions: 255 gives 1 and 51 gives 0.2. The colour is not multiplied by the
    // opacity here, which suits the GL_SRC_ALPHA blending chosen in initWithColor.
    const ccColor4F color = ccc4f(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                                  _displayedColor.b / 255.0f, _displayedOpacity / 255.0f);
    for (ccColor4F& vertexColor : m_pSquareColors) vertexColor = color;
}

void CCLayerColor::setColor(const ccColor3B& color) {
    CCLayerRGBA::setColor(color);
    // The base class changes the displayed values but not the corner colours, so without this the
    // rectangle would keep its old colour.
    updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity) {
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

void CCLayerColor::updateDisplayedOpacity(GLubyte parentOpacity) {
    CCLayerRGBA::updateDisplayedOpacity(parentOpacity);
    // Reached when a parent's opacity changes, which also alters what this layer displays.
    updateColor();
}

void CCLayerColor::updateDisplayedColor(const ccColor3B& parentColor) {
    CCLayerRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCLayerColor::draw() {
    CCGLProgram* program = getShaderProgram();
    if (!program) return;
    ccGLEnable(m_eGLServerState);
    // The program must be current before its uniforms are set, as OpenGL writes them to the
    // program in use.
    program->use();
    program->setUniformsForBuiltins();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // Two floats per corner, tightly packed. The pointers lead to the layer's own arrays, which
    // OpenGL reads when glDrawArrays runs.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);

    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // Four corners make two triangles, 0-1-2 and 1-2-3, which share the diagonal.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}

}  // namespace engine
