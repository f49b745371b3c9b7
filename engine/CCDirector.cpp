/*
 * Drives the game frame by frame: each mainLoop call measures the elapsed time, steps the
 * scheduler, carries out a requested scene switch, draws the running scene and swaps the buffers.
 * runWithScene and replaceScene only note the next scene; drawScene lets setNextScene swap it in
 * once the updates are done. The window size in points determines the projection and thereby the
 * touch conversions, so a new view or size has to go through the setters that rebuild them. end()
 * likewise only raises a flag, and the following mainLoop call dismantles scenes, caches and the
 * director itself.
 */
#include "engine/CCDirector.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/CCConfiguration.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionManager.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/math/kmVec3.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/CCFrameClock.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/ccFPSImages.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

// Has external linkage so that drawing code elsewhere can add to it; showStats displays it and
// sets it back to zero.
unsigned int g_uNumberOfDraws = 0;

namespace {
CCDisplayLinkDirector* s_sharedDirector = nullptr;

// Frame interval while paused: four frames a second.
constexpr double kPausedAnimationInterval = 1.0 / 4;

// The application object, or null when none was made (tests drive frames by hand).
struct ApplicationLookup : CCApplication {
    // Deriving from CCApplication opens its static pointer to this function; no ApplicationLookup
    // object is created.
    static CCApplication* current() { return sm_pSharedApplication; }
};
}  // namespace

CCDirector* CCDirector::sharedDirector() {
    if (!s_sharedDirector) {
        // The pointer is set before init, so code called from init that asks for the shared
        // director finds this one instead of starting a second.
        s_sharedDirector = new CCDisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

CCDirector::CCDirector() = default;

// Builds the managers and leaves the director without view or scene. No GL call is made here: the
// view arrives later through setOpenGLView, and until then the methods that need one return early.
bool CCDirector::init() {
    setDefaultValues();

    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pobScenesStack = new CCArray();
    m_pobScenesStack->init();

    m_pFPSLabel = m_pSPFLabel = m_pDrawsLabel = nullptr;
    m_uTotalFrames = m_uFrames = 0;
    m_fAccumDt = 0.f;
    m_fFrameRate = 0.f;
    m_fSecondsPerFrame = 0.f;
    m_bHasLastUpdate = false;
    m_bPaused = false;
    m_bPurgeDirecotorInNextLoop = false;
    m_obWinSizeInPoints = CCSizeZero;
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;
    m_pFrameClock = CCMonotonicClock::sharedClock();

    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    // Actions step before every other per-frame update.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, INT_MIN, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    m_pAccelerometer = new CCAccelerometer();

    // The base autorelease pool, matched by the pop in the destructor.
    CCPoolManager::sharedPoolManager()->push();
    return true;
}

CCDirector::~CCDirector() {
    CC_SAFE_RELEASE(m_pFPSLabel);
    CC_SAFE_RELEASE(m_pSPFLabel);
    CC_SAFE_RELEASE(m_pDrawsLabel);

    CC_SAFE_RELEASE(m_pRunningScene);
    CC_SAFE_RELEASE(m_pobScenesStack);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    CC_SAFE_DELETE(m_pAccelerometer);

    // Popped only after the members are released, so objects they autorelease on the way out still
    // find a pool.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::purgePoolManager();

    // Lets the next sharedDirector call build a new director instead of returning a dead pointer.
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

// Takes the startup settings from the configuration. They are read once, so entries changed later
// have no effect until this runs again.
void CCDirector::setDefaultValues() {
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();

    // Without an "engine.fps" entry the interval is 1/60, about 0.0167 s; an entry of 30 gives
    // 0.0333 s.
    m_dAnimationInterval = m_dOldAnimationInterval = 1.0 / conf->getNumber("engine.fps", 60);
    m_bDisplayStats = conf->getBool("engine.display_fps", false);

    // Text that matches none of the three names leaves m_eProjection as it was.
    const char* projection = conf->getCString("engine.gl.projection", "3d");
    if (strcmp(projection, "3d") == 0) {
        m_eProjection = kCCDirectorProjection3D;
    } else if (strcmp(projection, "2d") == 0) {
        m_eProjection = kCCDirectorProjection2D;
    } else if (strcmp(projection, "custom") == 0) {
        m_eProjection = kCCDirectorProjectionCustom;
    }

    const char* pixelFormat = conf->getCString("engine.texture.pixel_format_for_png", "rgba8888");
    if (strcmp(pixelFormat, "rgba8888") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    } else if (strcmp(pixelFormat, "rgba4444") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    } else if (strcmp(pixelFormat, "rgba5551") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);
    }

    CCTexture2D::PVRImagesHavePremultipliedAlpha(
        conf->getBool("engine.texture.pvrv2_has_alpha_premultiplied", false));
}

// GL view and projection -----------------------------------------------------------------

void CCDirector::setOpenGLView(CCEGLView* view) {
    CCAssert(view, "opengl view should not be null");
    if (m_pobOpenGLView == view) return;

    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    // Needs the view's GL context to be current already, since it queries GL.
    conf->gatherGPUInfo();
    conf->dumpInfo();

    // The platform layer owns its view: the director only points at it.
    m_pobOpenGLView = view;
    // View and size are both stored before the two calls below: the labels need the view, and the
    // projection is computed from the size.
    m_obWinSizeInPoints = view->getDesignResolutionSize();

    createStatsLabel();
    setGLDefaultValues();

    if (m_pTouchDispatcher) {
        view->setTouchDelegate(m_pTouchDispatcher);
        m_pTouchDispatcher->setDispatchEvents(true);
    }
}

// For a changed design size under the same view, which setOpenGLView would skip as already set.
// Both the stats labels and the projection depend on the size and are rebuilt.
void CCDirector::setWinSizeFromView(const CCSize& designSize) {
    m_obWinSizeInPoints = designSize;
    createStatsLabel();
    setGLDefaultValues();
}

void CCDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    // Called without a view too: the matrices live in main memory, so point conversion works even
    // when nothing can be drawn.
    setProjection(m_eProjection);
    if (m_pobOpenGLView) glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void CCDirector::setAlphaBlending(bool on) {
    if (!m_pobOpenGLView) return;
    if (on) {
        ccGLBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    } else {
        // Source times one plus destination times zero simply overwrites, which has the effect of
        // no blending.
        ccGLBlendFunc(GL_ONE, GL_ZERO);
    }
}

void CCDirector::setDepthTest(bool on) {
    if (!m_pobOpenGLView) return;
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a later drawing at the same depth cover an earlier one, so nodes
        // sharing a z keep their draw order.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// The distance at which the 60 degree view of setProjection just spans the window at z = 0. The
// visible height there is 2 x tan(30°) = 1.1547 times the distance: a height of 640 gives 553.3,
// which sees about 639 units, so points and screen units practically agree.
float CCDirector::getZEye() const { return m_obWinSizeInPoints.height / 1.1566f; }

void CCDirector::setViewport() {
    if (m_pobOpenGLView) {
        m_pobOpenGLView->setViewPortInPoints(0, 0, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
    }
}

// Rebuilds both matrix stacks from the window size and remembers the mode, so a resize can apply
// it again. The 2D and 3D cases finish with the modelview stack selected, which is the one
// drawScene then pushes and pops.
void CCDirector::setProjection(ccDirectorProjection projection) {
    const CCSize size = m_obWinSizeInPoints;
    setViewport();

    switch (projection) {
        case kCCDirectorProjection2D: {
            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLLoadIdentity();
            kmMat4 orthoMatrix;
            // Points map directly to the window from the bottom left corner; z only orders depth
            // and is clipped beyond 1024 either way.
            kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1024, 1024);
            kmGLMultMatrix(&orthoMatrix);
            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLLoadIdentity();
            break;
        }
        case kCCDirectorProjection3D: {
            // The far plane lies at twice this distance, so for a height of 640 content stays
            // visible to about 553 units behind z = 0.
            const float zeye = getZEye();
            kmMat4 matrixPerspective, matrixLookup;

            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLLoadIdentity();
            // A window without height has no aspect: the perspective call then writes nothing.
            if (kmMat4PerspectiveProjection(&matrixPerspective, 60, size.width / size.height, 0.1f,
                                            zeye * 2)) {
                kmGLMultMatrix(&matrixPerspective);
            }

            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLLoadIdentity();
            kmVec3 eye, center, up;
            // Eye and target share the window's centre, so the camera looks straight down the z
            // axis and the plane z = 0 appears undistorted.
            kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
            kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
            kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
            kmMat4LookAt(&matrixLookup, &eye, &center, &up);
            kmGLMultMatrix(&matrixLookup);
            break;
        }
        case kCCDirectorProjectionCustom:
            // No matrix is set here; a custom projection is left to the delegate called below.
            break;
    }

    m_eProjection = projection;
    // The matrices changed behind the shaders' back, so they must be told to upload the projection
    // again.
    ccSetProjectionMatrixDirty();
    if (m_pProjectionDelegate) m_pProjectionDelegate->updateProjection();
}

// A size of 568x320 points at a scale factor of 2 gives 1136x640 pixels.
CCSize CCDirector::getWinSizeInPixels() const {
    return CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                  m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

CCSize CCDirector::getVisibleSize() {
    if (m_pobOpenGLView) return m_pobOpenGLView->getVisibleSize();
    return CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin() {
    if (m_pobOpenGLView) return m_pobOpenGLView->getVisibleOrigin();
    return CCPointZero;
}

void CCDirector::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor != m_fContentScaleFactor) {
        m_fContentScaleFactor = scaleFactor;
        // The labels are made anew under the new factor; the projection stays, since it works in
        // points.
        createStatsLabel();
    }
}

namespace {
// Size that view coordinates are given in: the design size, or the window size without a view.
CCSize viewDesignSize(CCEGLView* view, const CCSize& winSize) {
    return view ? view->getDesignResolutionSize() : winSize;
}
}  // namespace

// Turns a view position, with y running down from the top, into a point on the plane z = 0. The
// position is mapped to clip space and taken back through the inverse of the current matrices, so
// the result depends on the projection and modelview in force at the call.
CCPoint CCDirector::convertToGL(const CCPoint& uiPoint) {
    kmMat4 transform;
    // clip = projection x modelview
    kmMat4 projection, modelview;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    kmMat4Multiply(&transform, &projection, &modelview);

    kmMat4 transformInv;
    // Matrices without an inverse allow no conversion, and the point comes back unchanged.
    if (!kmMat4Inverse(&transformInv, &transform)) return uiPoint;

    // The depth at which the world origin lands after the perspective division. With the camera
    // facing the plane z = 0 squarely, that whole plane shares it, so unprojecting at this depth
    // gives points on the plane.
    const kmScalar zClip = transform.mat[14] / transform.mat[15];
    const CCSize glSize = viewDesignSize(m_pobOpenGLView, m_obWinSizeInPoints);
    // Maps 0..width to -1..1 and flips y: in a 1136x640 view (0, 0) becomes (-1, 1), the top left
    // corner, and (568, 320) becomes (0, 0).
    kmVec3 clipCoord = {2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height,
                        zClip};

    kmVec3 glCoord;
    kmVec3TransformCoord(&glCoord, &clipCoord, &transformInv);
    return CCPoint(glCoord.x, glCoord.y);
}

// The way back from convertToGL for points at z = 0: it projects forward, so no inverse is needed.
CCPoint CCDirector::convertToUI(const CCPoint& glPoint) {
    kmMat4 transform, projection, modelview;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    kmMat4Multiply(&transform, &projection, &modelview);

    kmVec3 clipCoord;
    kmVec3 glCoord = {glPoint.x, glPoint.y, 0.0f};
    kmVec3TransformCoord(&clipCoord, &glCoord, &transform);

    const CCSize glSize = viewDesignSize(m_pobOpenGLView, m_obWinSizeInPoints);
    // Halves and shifts -1..1 to 0..1 and flips y, so the clip corner (-1, -1) of a 1136x640 view
    // becomes (0, 640), the bottom left.
    return CCPoint(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

// Managers ----------------------------------------------------------------------------

void CCDirector::setScheduler(CCScheduler* scheduler) {
    if (m_pScheduler == scheduler) return;
    // Retained before the old one is released, in case the old manager holds the last other
    // reference to the new one. The setters below keep the same order.
    CC_SAFE_RETAIN(scheduler);
    CC_SAFE_RELEASE(m_pScheduler);
    m_pScheduler = scheduler;
}

void CCDirector::setActionManager(CCActionManager* actionManager) {
    if (m_pActionManager == actionManager) return;
    CC_SAFE_RETAIN(actionManager);
    CC_SAFE_RELEASE(m_pActionManager);
    m_pActionManager = actionManager;
}

void CCDirector::setTouchDispatcher(CCTouchDispatcher* touchDispatcher) {
    if (m_pTouchDispatcher == touchDispatcher) return;
    CC_SAFE_RETAIN(touchDispatcher);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    m_pTouchDispatcher = touchDispatcher;
}

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher* keypadDispatcher) {
    // With no test for the same object, the order matters even more: releasing first could destroy
    // the very dispatcher being set.
    CC_SAFE_RETAIN(keypadDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    m_pKeypadDispatcher = keypadDispatcher;
}

void CCDirector::setAccelerometer(CCAccelerometer* accelerometer) {
    // Ownership passes to the director with the pointer, so setting the current one again must not
    // reach the delete.
    if (m_pAccelerometer == accelerometer) return;
    delete m_pAccelerometer;  // not reference-counted
    m_pAccelerometer = accelerometer;
}

void CCDirector::setFrameClock(CCFrameClock* clock) {
    // Only pointed at, neither retained nor deleted, so a caller's clock has to outlive its use
    // here. Null selects the monotonic clock.
    m_pFrameClock = clock ? clock : CCMonotonicClock::sharedClock();
    // Readings of different clocks do not compare.
    m_bHasLastUpdate = false;
    // If the new clock cannot be read yet, the flag stays false and the next frame reports a delta
    // of zero.
    resetLastUpdate();
}

// Frames --------------------------------------------------------------------------------

void CCDirector::resetLastUpdate() {
    double now = 0;
    // A failed reading keeps the earlier one, and with it the flag.
    if (m_pFrameClock->now(&now)) {
        m_dLastUpdate = now;
        m_bHasLastUpdate = true;
    }
}

void CCDirector::calculateDeltaTime() {
    double now = 0;
    if (!m_pFrameClock->now(&now)) {
        // m_dLastUpdate is left alone, so the next successful reading covers the whole gap since
        // the last good one.
        m_fDeltaTime = 0;
        return;
    }
    // Before the first reading there is no previous frame to measure from.
    if (!m_bHasLastUpdate) {
        m_fDeltaTime = 0;
    } else {
        m_fDeltaTime = static_cast<float>(now - m_dLastUpdate);
        // A clock that steps back gives a zero delta, so scheduled updates do not run backwards.
        if (m_fDeltaTime < 0) m_fDeltaTime = 0;
    }
    m_dLastUpdate = now;
    m_bHasLastUpdate = true;
}

// One complete frame. Pausing stops only the scheduler: scene switches, drawing and swapping go
// on, and the time is still read each frame, so the pause does not pile up into one large delta.
void CCDirector::drawScene() {
    calculateDeltaTime();

    if (!m_bPaused) m_pScheduler->update(m_fDeltaTime);

    if (m_pobOpenGLView) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Scene switches wait until this frame's updates have run.
    if (m_pNextScene) setNextScene();

    // Saves the modelview matrix, so whatever the scene and labels leave on top of the stack does
    // not leak into the next frame.
    kmGLPushMatrix();
    if (m_pRunningScene) m_pRunningScene->visit();
    if (m_bDisplayStats) showStats();
    kmGLPopMatrix();

    m_uTotalFrames++;

    if (m_pobOpenGLView) m_pobOpenGLView->swapBuffers();

    if (m_bDisplayStats) {
        double now = 0;
        // m_dLastUpdate was read at the start of this frame, so this is the time spent on its work
        // and swap rather than the distance between frames. showStats can only display it from the
        // next frame on.
        if (m_pFrameClock->now(&now)) m_fSecondsPerFrame = static_cast<float>(now - m_dLastUpdate);
    }
}

// Hands the running role from one scene to the next. When transition T leads from A to B, the
// first call enters T and leaves A's exit to it; the second exits T and, finding B already
// running, does not enter it again.
void CCDirector::setNextScene() {
    const bool runningIsTransition = m_pRunningScene && m_pRunningScene->isTransition();
    const bool newIsTransition = m_pNextScene->isTransition();

    // A transition gives the outgoing scene its exit itself.
    if (!newIsTransition && m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        // False after runWithScene and true after replaceScene, so a replaced scene also gets its
        // cleanup.
        if (m_bSendCleanupToScene) m_pRunningScene->cleanup();
    }

    // Dropped only after the exit calls above, since this may be the last reference to the old
    // scene.
    CC_SAFE_RELEASE(m_pRunningScene);
    m_pRunningScene = m_pNextScene;
    // m_pNextScene carried no reference of its own; this one belongs to m_pRunningScene until the
    // next switch or purgeDirector.
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    // A transition has already entered the scene it hands over; any other scene, also one
    // that cuts a transition short, is entered here.
    if (m_pRunningScene && !(runningIsTransition && m_pRunningScene->isRunning())) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

// Begins with the first scene. It is only queued here: the next drawScene enters it, after that
// frame's updates.
void CCDirector::runWithScene(CCScene* scene) {
    CC_REFUSE_UNLESS_VOID(scene != nullptr, "CCDirector::runWithScene", "the scene should not be null");
    CCAssert(m_pRunningScene == nullptr,
             "This command can only be used to start the CCDirector. There is already a scene present.");

    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(scene);
    m_pNextScene = scene;
    startAnimation();
}

void CCDirector::replaceScene(CCScene* scene) {
    CC_REFUSE_UNLESS_VOID(scene != nullptr, "CCDirector::replaceScene", "the scene should not be null");
    // The top of the stack is the scene to replace, so with an empty stack there is nothing to put
    // the new one in place of.
    const unsigned int count = m_pobScenesStack->count();
    CCAssert(count > 0, "replaceScene needs a running scene");
    if (count == 0) return;

    m_bSendCleanupToScene = true;
    m_pobScenesStack->replaceObjectAtIndex(count - 1, scene);
    // A second call before the next frame simply overwrites this, and only the last scene is ever
    // entered.
    m_pNextScene = scene;
}

// Deferred so that a callback inside a frame can ask for the end without the director disappearing
// beneath it.
void CCDirector::end() { m_bPurgeDirecotorInNextLoop = true; }

// Takes everything down in dependency order. Callbacks and touches are cut off first, so none
// arrives at a scene that is being dismantled.
void CCDirector::purgeDirector() {
    m_pScheduler->unscheduleAll();
    if (m_pTouchDispatcher) m_pTouchDispatcher->removeAllDelegates();

    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    // A scene still waiting for its switch is forgotten without having been entered.
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();

    stopAnimation();

    // The labels draw with a cached texture, so they go before the caches; the null pointers keep
    // the destructor from releasing them twice.
    CC_SAFE_RELEASE_NULL(m_pFPSLabel);
    CC_SAFE_RELEASE_NULL(m_pSPFLabel);
    CC_SAFE_RELEASE_NULL(m_pDrawsLabel);

    // Caches and singletons that live in the director's care, users before what they use.
    CCLabelBMFont::purgeCachedData();
    ccDrawFree();
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCFileUtils::purgeFileUtils();
    CCConfiguration::purgeConfiguration();
    CCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    // Comes after the purges: the remembered GL state could otherwise name programs or textures
    // that no longer exist, and a later bind of a reused name would be skipped.
    ccGLInvalidateStateCache();

    if (m_pobOpenGLView) {
        // The view outlives the director: it must not keep handing touches to this one.
        if (m_pobOpenGLView->getTouchDelegate() == m_pTouchDispatcher)
            m_pobOpenGLView->setTouchDelegate(nullptr);
        m_pobOpenGLView->end();
        m_pobOpenGLView = nullptr;
    }

    // Gives up the reference from new, which may run the destructor, so no member may be touched
    // after this.
    release();
}

void CCDirector::pause() {
    // A second pause would save the slow interval of 0.25 s as the one to return to.
    if (m_bPaused) return;
    m_dOldAnimationInterval = m_dAnimationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    m_bPaused = true;
}

void CCDirector::resume() {
    if (!m_bPaused) return;
    setAnimationInterval(m_dOldAnimationInterval);
    // setAnimationInterval takes a new reading only while the loop runs; this covers a stopped
    // director as well, so the first frame after the pause does not include the time before it.
    resetLastUpdate();
    m_bPaused = false;
    m_fDeltaTime = 0;
}

// Statistics ----------------------------------------------------------------------------

void CCDirector::createStatsLabel() {
    CCTextureCache* textureCache = CCTextureCache::sharedTextureCache();
    if (m_pFPSLabel && m_pSPFLabel) {
        CC_SAFE_RELEASE_NULL(m_pFPSLabel);
        CC_SAFE_RELEASE_NULL(m_pSPFLabel);
        CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
        // The old digit texture has to leave the cache, or the key would bring it back instead of
        // a newly made one.
        textureCache->removeTextureForKey("cc_fps_images");
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // The digits become a texture: without a GL view there is nothing to make it in.
    if (!m_pobOpenGLView) return;

    // The default format is shared by all textures, so it is changed just for the digits and
    // restored on both ways out.
    const CCTexture2DPixelFormat savedFormat = CCTexture2D::defaultAlphaPixelFormat();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);

    CCImage* image = new CCImage();
    const bool decoded = image->initWithImageData(const_cast<unsigned char*>(cc_fps_images_png),
                                                  static_cast<int>(cc_fps_images_len()), CCImage::kFmtPng);
    CCTexture2D* texture = decoded ? textureCache->addUIImage(image, "cc_fps_images") : nullptr;
    image->release();
    if (!texture) {
        CCTexture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }

    // The digits are sized for a height of 320, so a design height of 640 doubles them.
    const float factor = m_pobOpenGLView->getDesignResolutionSize().height / 320.0f;
    auto makeLabel = [texture, factor](const char* text) {
        CCLabelAtlas* label = new CCLabelAtlas();
        label->setIgnoreContentScaleFactor(true);
        // Each glyph cell is 12x32 and the first one is '.'; by character code '0' is therefore
        // two cells further on.
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(factor);
        return label;
    };
    m_pFPSLabel = makeLabel("00.0");
    m_pSPFLabel = makeLabel("0.000");
    m_pDrawsLabel = makeLabel("000");

    CCTexture2D::setDefaultAlphaPixelFormat(savedFormat);

    const CCPoint origin = m_pobOpenGLView->getVisibleOrigin();
    // The lines stack upward from the visible corner: at factor 2 the frame rate sits at 0, the
    // seconds per frame at 34 and the draw count at 68.
    m_pDrawsLabel->setPosition(ccpAdd(CCPoint(0, 34 * factor), origin));
    m_pSPFLabel->setPosition(ccpAdd(CCPoint(0, 17 * factor), origin));
    m_pFPSLabel->setPosition(origin);
}

// Called once per drawn frame while statistics are on, after the scene, so the labels lie on top
// of it.
void CCDirector::showStats() {
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;

    if (m_pFPSLabel && m_pSPFLabel && m_pDrawsLabel) {
        // The texts change about twice a second, which keeps them readable and avoids rebuilding
        // them each frame.
        if (m_fAccumDt > 0.5f) {
            char text[32];
            snprintf(text, sizeof(text), "%.3f", m_fSecondsPerFrame);
            m_pSPFLabel->setString(text);

            // An average over the collected frames: 31 frames in 0.517 s show as 60.0.
            m_fFrameRate = m_uFrames / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0;

            snprintf(text, sizeof(text), "%.1f", m_fFrameRate);
            m_pFPSLabel->setString(text);
            snprintf(text, sizeof(text), "%4lu", static_cast<unsigned long>(g_uNumberOfDraws));
            m_pDrawsLabel->setString(text);
        }
        m_pDrawsLabel->visit();
        m_pFPSLabel->visit();
        m_pSPFLabel->visit();
    }
    // Reset after the labels are drawn, so whatever they add is dropped and the next count starts
    // with the next scene.
    g_uNumberOfDraws = 0;
}

// CCDisplayLinkDirector --------------------------------------------------------------------

void CCDisplayLinkDirector::mainLoop() {
    if (m_bPurgeDirecotorInNextLoop) {
        // Lowered beforehand, because purgeDirector may destroy this object.
        m_bPurgeDirecotorInNextLoop = false;
        purgeDirector();
    } else if (!m_bInvalid) {
        drawScene();
        // Objects autoreleased during the frame stay valid until here, so anything meant to last
        // longer needs its own reference.
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// Only makes mainLoop idle; a purge asked for through end() is still carried out.
void CCDisplayLinkDirector::stopAnimation() { m_bInvalid = true; }

void CCDisplayLinkDirector::startAnimation() {
    // Time spent stopped must not count towards the first frame's delta.
    resetLastUpdate();
    m_bInvalid = false;
    // Without an application object the interval is merely stored, and frames come from whoever
    // calls mainLoop.
    if (CCApplication* application = ApplicationLookup::current()) {
        application->setAnimationInterval(m_dAnimationInterval);
    }
}

void CCDisplayLinkDirector::setAnimationInterval(double interval) {
    m_dAnimationInterval = interval;
    // Restarting passes the interval on to the application. A stopped director keeps it for the
    // next startAnimation, so setting an interval does not start the loop by itself.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

}  // namespace engine
