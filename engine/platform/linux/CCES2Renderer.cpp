/*
 * Creates an OpenGL context for an SDL window, holds it for the object's life and deletes it in
 * the destructor. initWithDepthFormat has to succeed before resizeFromLayer, whose GL calls act on
 * the current context. The window is only remembered, never destroyed here.
 */
#include "engine/platform/linux/CCES2Renderer.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "engine/platform/CCCommon.h"

namespace engine {

CCES2Renderer::~CCES2Renderer() {
    CCLOG("deallocing %s", description().c_str());
    if (context_) {
        // Unbinds the context only if it is the current one, so another renderer's context stays
        // bound.
        if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
}

bool CCES2Renderer::initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, void* sharegroup,
                                        bool multiSampling, unsigned int requestedSamples,
                                        SDL_Window* window) {
    if (!window) return false;
    if (sharegroup) {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        // SDL shares objects with whichever context is current at creation, so the share group is
        // bound first. The attribute outlasts this call, which is why the other branch sets it
        // back to 0.
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(sharegroup));
    } else {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return false;
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        // The fields are not filled in yet, so the destructor would not know of this context.
        SDL_GL_DeleteContext(context);
        return false;
    }
    context_ = context;
    window_ = window;
    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    multiSampling_ = multiSampling;
    if (multiSampling_) {
        int samples = 0;
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
        // Keeps the smaller count: 4 requested and 2 reported gives 2, while a report of 0 keeps
        // the 4.
        samplesToUse_ = samples > 0 && static_cast<unsigned int>(samples) < requestedSamples
                            ? static_cast<unsigned int>(samples)
                            : requestedSamples;
    }
    ccGLPrintError("CCES2Renderer::initWithDepthFormat", __LINE__);
    return true;
}

bool CCES2Renderer::resizeFromLayer(SDL_Window* window) {
    if (!window) return false;
    // This size is in pixels, which can exceed the window's own size on high-density displays.
    // Both fields are already updated when the check below fails.
    SDL_GL_GetDrawableSize(window, &backingWidth_, &backingHeight_);
    CCLOG("surface size: %dx%d", backingWidth_, backingHeight_);
    ccGLPrintError("CCES2Renderer::resizeFromLayer", __LINE__);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("CCES2Renderer::resizeFromLayer(): Failed to make complete framebuffer object 0x%X", status);
        return false;
    }
    return true;
}

std::string CCES2Renderer::description() const {
    char text[96];
    // Shows only the low 32 bits of the address.
    std::snprintf(text, sizeof(text), "<CCES2Renderer = %08X | size = %ix%i>",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), backingWidth_,
                  backingHeight_);
    return text;
}

}  // namespace engine
