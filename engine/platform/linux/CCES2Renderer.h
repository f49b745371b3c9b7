#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"

typedef struct SDL_Window SDL_Window;

namespace engine {

// Owns the OpenGL ES 2 context of the view's window. The window's EGL surface is the
// default framebuffer (name 0): its colour, depth and stencil buffers come from the EGL
// configuration chosen when the window was made, and presenting resolves multisampling.
class CCES2Renderer : public CCObject {
public:
    CCES2Renderer() = default;
    ~CCES2Renderer() override;

    // Makes an OpenGL ES 2 context for the window and makes it current; false when there is
    // none. The share group, when given, is a context to share objects with.
    bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, void* sharegroup, bool multiSampling,
                             unsigned int requestedSamples, SDL_Window* window);

    // Takes the surface size from the window; false when the framebuffer is not complete.
    bool resizeFromLayer(SDL_Window* window);

    int getBackingWidth() const { return backingWidth_; }
    int getBackingHeight() const { return backingHeight_; }
    std::string description() const;

    void* context() const { return context_; }
    GLuint depthFormat() const { return depthFormat_; }
    GLuint pixelFormat() const { return pixelFormat_; }
    bool multiSampling() const { return multiSampling_; }
    unsigned int samplesToUse() const { return samplesToUse_; }
    GLuint defaultFrameBuffer() const { return defaultFramebuffer_; }
    GLuint colorRenderBuffer() const { return colorRenderbuffer_; }
    GLuint msaaFrameBuffer() const { return msaaFramebuffer_; }
    GLuint msaaColorBuffer() const { return msaaColorbuffer_; }

private:
    void* context_ = nullptr;  // SDL_GLContext
    SDL_Window* window_ = nullptr;
    GLuint depthFormat_ = 0;
    GLuint pixelFormat_ = 0;
    bool multiSampling_ = false;
    unsigned int samplesToUse_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColorbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;
};

}  // namespace engine
