#pragma once

#include "engine/platform/CCEGLViewProtocol.h"

// A view protocol that is not the director's view, so only its own arithmetic runs.
class PlainView : public engine::CCEGLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};
