#pragma once

#include <string>

#include "engine/CCProtocols.h"
#include "engine/ccTypes.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"
#include "engine/script_support/TypeInfo.h"

namespace engine {

class CCAccelerometer;
class CCActionManager;
class CCArray;
class CCEGLView;
class CCFrameClock;
class CCKeypadDispatcher;
class CCLabelAtlas;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

enum ccDirectorProjection {
    kCCDirectorProjection2D = 0,
    kCCDirectorProjection3D = 1,
    kCCDirectorProjectionCustom = 2,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
};

// Draw calls issued since the statistics were last shown; every drawing node adds to it.
extern unsigned int g_uNumberOfDraws;

// Owner of the running scene, the projection and the engine's managers, and the frame
// loop that the platform's frame pacer calls once per display refresh.
class CCDirector : public CCObject, public TypeInfo {
public:
    // The single director; made (a CCDisplayLinkDirector) and initialised on first use.
    static CCDirector* sharedDirector();

    // The hash of the director's class name, for script bindings.
    long getClassTypeInfo() override { return classTypeInfo<CCDirector>(); }

    CCDirector();
    ~CCDirector() override;

    virtual bool init();

    CCScene* getRunningScene() { return m_pRunningScene; }
    CCScene* getNextScene() { return m_pNextScene; }

    double getAnimationInterval() const { return m_dAnimationInterval; }
    virtual void setAnimationInterval(double interval) = 0;

    bool isDisplayStats() const { return m_bDisplayStats; }
    void setDisplayStats(bool displayStats) { m_bDisplayStats = displayStats; }
    float getSecondsPerFrame() const { return m_fSecondsPerFrame; }
    float getFrameRate() const { return m_fFrameRate; }

    CCEGLView* getOpenGLView() { return m_pobOpenGLView; }
    void setOpenGLView(CCEGLView* view);
    // Called by the GL view when its design resolution changes: the design size becomes
    // the window size, the statistics are rebuilt and the GL defaults set again.
    void setWinSizeFromView(const CCSize& designSize);

    bool isPaused() const { return m_bPaused; }
    unsigned int getTotalFrames() const { return m_uTotalFrames; }

    ccDirectorProjection getProjection() const { return m_eProjection; }
    void setProjection(ccDirectorProjection projection);
    void setViewport();
    // Distance of the 3D projection's eye from the z = 0 plane.
    float getZEye() const;

    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }

    CCSize getWinSize() const { return m_obWinSizeInPoints; }
    CCSize getWinSizeInPixels() const;
    CCSize getVisibleSize();
    CCPoint getVisibleOrigin();

    // View coordinates (origin top left, y down, design units) to GL coordinates.
    CCPoint convertToGL(const CCPoint& point);
    CCPoint convertToUI(const CCPoint& point);

    // Scene management: the switch happens at the start of the next drawn frame.
    void runWithScene(CCScene* scene);
    void replaceScene(CCScene* scene);
    // Purges the director at the next frame.
    void end();
    // Frames keep coming at 4 a second, but nothing is updated.
    void pause();
    void resume();

    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    void drawScene();

    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);

    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    virtual CCScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(CCActionManager* actionManager);
    // Input services, made at init.
    virtual CCTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }
    virtual void setTouchDispatcher(CCTouchDispatcher* touchDispatcher);
    virtual CCKeypadDispatcher* getKeypadDispatcher() { return m_pKeypadDispatcher; }
    virtual void setKeypadDispatcher(CCKeypadDispatcher* keypadDispatcher);
    virtual CCAccelerometer* getAccelerometer() { return m_pAccelerometer; }
    // Takes ownership; the previous accelerometer is deleted.
    virtual void setAccelerometer(CCAccelerometer* accelerometer);

    virtual float getDeltaTime() const { return m_fDeltaTime; }

    // Time source of the frame deltas (not owned); null restores the monotonic clock.
    void setFrameClock(CCFrameClock* clock);
    CCFrameClock* getFrameClock() { return m_pFrameClock; }

    // Told after every projection change.
    void setDelegate(CCDirectorDelegate* delegate) { m_pProjectionDelegate = delegate; }
    CCDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }

protected:
    void purgeDirector();
    void setNextScene();
    void showStats();
    void createStatsLabel();
    void calculateDeltaTime();
    void setDefaultValues();
    // Last update = now; a failing clock leaves it.
    void resetLastUpdate();

    CCScheduler* m_pScheduler = nullptr;
    CCActionManager* m_pActionManager = nullptr;
    CCTouchDispatcher* m_pTouchDispatcher = nullptr;
    CCKeypadDispatcher* m_pKeypadDispatcher = nullptr;
    CCAccelerometer* m_pAccelerometer = nullptr;

    float m_fDeltaTime = 0.f;
    bool m_bPurgeDirecotorInNextLoop = false;
    CCEGLView* m_pobOpenGLView = nullptr;

    double m_dAnimationInterval = 1.0 / 60;
    double m_dOldAnimationInterval = 1.0 / 60;

    bool m_bDisplayStats = false;
    float m_fAccumDt = 0.f;
    float m_fFrameRate = 0.f;
    CCLabelAtlas* m_pFPSLabel = nullptr;
    CCLabelAtlas* m_pSPFLabel = nullptr;
    CCLabelAtlas* m_pDrawsLabel = nullptr;

    bool m_bPaused = false;
    unsigned int m_uTotalFrames = 0;
    unsigned int m_uFrames = 0;
    float m_fSecondsPerFrame = 0.f;

    CCScene* m_pRunningScene = nullptr;  // retained
    CCScene* m_pNextScene = nullptr;     // not retained: the scenes stack holds it
    bool m_bSendCleanupToScene = false;
    CCArray* m_pobScenesStack = nullptr;

    CCFrameClock* m_pFrameClock = nullptr;
    double m_dLastUpdate = 0.0;
    bool m_bHasLastUpdate = false;

    ccDirectorProjection m_eProjection = kCCDirectorProjectionDefault;
    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor = 1.f;

    CCDirectorDelegate* m_pProjectionDelegate = nullptr;

    friend class CCEGLViewProtocol;
};

// The director driven by the platform's frame pacer.
class CCDisplayLinkDirector : public CCDirector {
public:
    CCDisplayLinkDirector() = default;

    void mainLoop() override;
    void setAnimationInterval(double value) override;
    void startAnimation() override;
    void stopAnimation() override;

    // True while the animation is stopped: frames draw nothing.
    bool isAnimationStopped() const { return m_bInvalid; }

protected:
    bool m_bInvalid = false;
};

}  // namespace engine
