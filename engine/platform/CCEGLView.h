#pragma once

#include "engine/platform/CCEGLViewProtocol.h"

namespace engine {

// The process-wide GL view: the view protocol over the platform view (EAGLView), which it
// asks to present frames, show the keyboard and go away.
class CCEGLView : public CCEGLViewProtocol {
public:
    // Made on first call; frame and design size start as the platform view's size in pixels.
    static CCEGLView* sharedOpenGLView();

    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    // Stops the frame pacer and closes the platform view.
    void end() override;
    // Only before a design resolution is set.
    virtual bool setContentScaleFactor(float contentScaleFactor);
    // A frame smaller than the platform view (setFrameSize) sits in the middle of it: the design
    // space lands in the frame, the bars around it stay the clear colour, and touches are
    // mapped into it.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) override;

protected:
    CCEGLView();
    ~CCEGLView() override;
};

}  // namespace engine
