#pragma once

#include <cstdint>

#include "engine/cocoa/CCGeometry.h"

namespace engine {

class CCTouch;
class EGLTouchDelegate;

enum ResolutionPolicy {
    // The design space is stretched over the whole frame; the aspect may change.
    kResolutionExactFit = 0,
    // The design space covers the whole frame keeping its aspect; parts fall outside.
    kResolutionNoBorder = 1,
    // The whole design space is shown keeping its aspect; bars may remain.
    kResolutionShowAll = 2,
    // The design height fills the frame; the design width follows the frame's aspect.
    kResolutionFixedHeight = 3,
    // The design width fills the frame; the design height follows the frame's aspect.
    kResolutionFixedWidth = 4,
    kResolutionUnKnown = 5,
};

// Touches the view protocol tracks at once; a touch that finds no free slot is ignored
// together with all its later events.
constexpr int kMaxTouches = 5;

// The engine's picture of the screen: frame size in pixels, design size in points, the
// resolution policy between them and the viewport it gives. It also turns raw touches (pixels,
// origin top left) into engine touches in design coordinates for the touch delegate.
class CCEGLViewProtocol {
public:
    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;

    virtual const CCSize& getFrameSize() const;
    // Sets both the frame size and the design size.
    virtual void setFrameSize(float width, float height);
    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const CCSize& getDesignResolutionSize() const;
    virtual void setTouchDelegate(EGLTouchDelegate* delegate);
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual CCRect getScissorRect();
    virtual void setViewName(const char* viewName);
    const char* getViewName() const { return m_szViewName; }

    // Each takes n platform touch ids with their positions in pixels (origin top left).
    // Ids are kept whole: 64-bit platform ids never collide by truncation.
    virtual void handleTouchesBegin(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const int64_t ids[], const float xs[], const float ys[]);
    // Frees every slot and sends the touches in progress as cancelled: used when their ends
    // can no longer arrive (focus lost, pointer gone). Nothing is sent when none is tracked.
    virtual void cancelAllTouches();

    const CCRect& getViewPortRect() const { return m_obViewPortRect; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }

    // Slots in use (bit i for slot i), for diagnostics and tests.
    static unsigned int getUsedTouchSlots();

protected:
    void endOrCancel(int num, const int64_t ids[], const float xs[], const float ys[], bool cancel);

    EGLTouchDelegate* m_pDelegate = nullptr;
    CCSize m_obScreenSize;  // frame size in pixels
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    char m_szViewName[50];
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    ResolutionPolicy m_eResolutionPolicy = kResolutionUnKnown;

private:
    // The touch's slot, and its place from frame pixels to design points through the viewport.
    void setTouchInPoints(CCTouch* touch, int slot, float x, float y) const;
};

}  // namespace engine
