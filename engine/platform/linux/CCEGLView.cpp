#include "engine/platform/CCEGLView.h"

#include <cmath>

#include "engine/CCDirector.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/EAGLView.h"

namespace engine {

namespace {
CCEGLView* s_pEglView = nullptr;
}

CCEGLView::CCEGLView() {
    if (EAGLView* view = EAGLView::sharedEGLView()) {
        m_obScreenSize.setSize(static_cast<float>(view->getWidth()), static_cast<float>(view->getHeight()));
        m_obDesignResolutionSize = m_obScreenSize;
    }
}

CCEGLView::~CCEGLView() = default;

CCEGLView* CCEGLView::sharedOpenGLView() {
    if (!s_pEglView) s_pEglView = new CCEGLView();
    return s_pEglView;
}

bool CCEGLView::isOpenGLReady() { return EAGLView::sharedEGLView() != nullptr; }

void CCEGLView::swapBuffers() {
    if (EAGLView* view = EAGLView::sharedEGLView()) view->swapBuffers();
}

void CCEGLView::setIMEKeyboardState(bool open) {
    EAGLView* view = EAGLView::sharedEGLView();
    if (!view) return;
    if (open) {
        view->becomeFirstResponder();
    } else {
        view->resignFirstResponder();
    }
}

void CCEGLView::end() {
    // The director ended: on a desktop that is the end of the program, which the run loop's
    // owner closes the way a closed window does. The loop must not pump another event first:
    // the hidden window's focus loss would wake a new director.
    CCDirectorCaller::destroy();
    CCDirectorCaller::requestQuit();
    if (EAGLView* view = EAGLView::sharedEGLView()) view->removeFromSuperview();
}

void CCEGLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    CCEGLViewProtocol::setDesignResolutionSize(width, height, resolutionPolicy);
    EAGLView* view = EAGLView::sharedEGLView();
    if (!view || width == 0.0f || height == 0.0f) return;  // refused by the protocol: nothing changed
    // The protocol centres the viewport in the frame; the frame is centred in the surface.
    m_obViewPortRect.origin.x +=
        std::floor((static_cast<float>(view->getWidth()) - m_obScreenSize.width) / 2);
    m_obViewPortRect.origin.y +=
        std::floor((static_cast<float>(view->getHeight()) - m_obScreenSize.height) / 2);
    // The protocol gave the director the unshifted viewport: give it again.
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getOpenGLView() == this) director->setWinSizeFromView(m_obDesignResolutionSize);
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor) {
    CCAssert(m_eResolutionPolicy == kResolutionUnKnown, "m_eResolutionPolicy == kResolutionUnKnown");
    m_fScaleX = m_fScaleY = contentScaleFactor;
    if (EAGLView* view = EAGLView::sharedEGLView()) view->layoutSubviews();
    return true;
}

}  // namespace engine
