#include "engine/platform/CCEGLView.h"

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
    CCDirectorCaller::destroy();
    if (EAGLView* view = EAGLView::sharedEGLView()) view->removeFromSuperview();
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor) {
    CCAssert(m_eResolutionPolicy == kResolutionUnKnown, "m_eResolutionPolicy == kResolutionUnKnown");
    m_fScaleX = m_fScaleY = contentScaleFactor;
    if (EAGLView* view = EAGLView::sharedEGLView()) view->layoutSubviews();
    return true;
}

}  // namespace engine
