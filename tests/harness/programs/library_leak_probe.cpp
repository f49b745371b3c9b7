// Uses the libraries the test programs use (Mesa and LLVM through an SDL window with a GL
// context, OpenAL Soft, fontconfig), then leaks something of its own through SDL or nothing
// at all, as the argument says:
//   none     everything of ours is released again
//   surface  an SDL surface is dropped without being freed
// The suppressions must stay quiet for "none" and report "surface". (A dropped OpenAL device
// stays on OpenAL Soft's own device list, reachable, so no leak checker can report it.)

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL2/SDL.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>

namespace {

// A window with a GLES context that draws one frame: Mesa and llvmpipe's compiler at work.
// Both stay until the process ends, as the test programs' headless view does: closing the
// last one unloads the driver, and the leak checker could no longer name its frames.
bool drawOneGlFrame() {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return false;
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear) return false;
    clearColor(0.f, 0.5f, 0.f, 1.f);
    clear(0x00004000);  // GL_COLOR_BUFFER_BIT
    SDL_GL_SwapWindow(window);
    return true;
}

bool matchFonts() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans"));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match) FcPatternDestroy(match);
    return true;
}

// Opens a device with a context and a buffer, and closes them again.
bool playWithOpenAl() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) return false;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const short silence[64] = {};
    alBufferData(buffer, AL_FORMAT_MONO16, silence, sizeof silence, 22050);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return true;
}

// An SDL surface, freed unless `leak`.
bool makeSurface(bool leak) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    if (!leak) SDL_FreeSurface(surface);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "none";
    const bool leakSurface = std::strcmp(mode, "surface") == 0;
    if (!drawOneGlFrame() || !matchFonts() || !playWithOpenAl() || !makeSurface(leakSurface)) {
        std::printf("probe: a library failed: %s\n", SDL_GetError());
        return 2;
    }
    std::printf("probe: done (%s)\n", mode);
    return 0;
}
