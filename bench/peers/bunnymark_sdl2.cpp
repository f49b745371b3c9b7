// The bunnymark on SDL2's own renderer (opengles2 driver, batching on), the peer of
// bench/bunnymark: the same bunnies, texture and frame size, headless, with the renderer
// flushed and glFinish after every frame. Prints the same one line as the engine's program.
// Default: all bunnies in one SDL_RenderGeometry call; "--copy" draws with SDL_RenderCopyF.
// Textures are sampled linearly like the engine's, or nearest with "--nearest" on both.

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../bunnymark/bunny_workload.h"

// Sets up the window, renderer and texture once, then runs a frame step that moves the bunnies,
// draws them and waits for the GPU. Warm-up frames run through the same step before the stopwatch
// starts, so first-use costs stay out of the measured time. The last frame is then read back, and
// its checksum goes into the report with the timing. Bad arguments return 2 and a failed setup
// step returns 1, so no report is printed for a run that could not be measured.
int main(int argc, char** argv) {
    bunnymark::Options options;
    if (!bunnymark::parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--nearest | --snap] [--copy] N [frames]\n", argv[0]);
        return 2;
    }
    const bool useCopy = options.copy;
    // The last argument 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The renderer hints are read when the renderer is created, so they must be set before
    // SDL_CreateRenderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    // Naming a driver turns batching off unless it is asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("bunnymark", 0, 0, bunnymark::kWidth, bunnymark::kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    // The driver hint is only a preference and SDL may fall back to another backend, so the name
    // is checked before anything is timed.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengles2") != 0) {
        std::fprintf(stderr, "not the opengles2 renderer\n");
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    // No GL header is included here, so the function is looked up through SDL, once a GL context
    // exists.
    auto glFinishFn = reinterpret_cast<void (*)(void)>(SDL_GL_GetProcAddress("glFinish"));
    if (!glFinishFn) {
        std::fprintf(stderr, "no glFinish\n");
        return 1;
    }

    std::vector<unsigned char> pixels = bunnymark::makeTexturePixels();
    // On a little-endian machine this packed format lies in memory as the bytes R, G, B, A.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             bunnymark::kTextureSize, bunnymark::kTextureSize);
    if (!texture || SDL_UpdateTexture(texture, nullptr, pixels.data(), bunnymark::kTextureSize * 4) != 0) {
        std::fprintf(stderr, "texture: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Sampled like the engine's sprites: linear unless asked otherwise.
    SDL_SetTextureScaleMode(texture, options.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);

    std::vector<bunnymark::Bunny> bunnies = bunnymark::makeBunnies(options.count);
    std::vector<SDL_Vertex> vertices(bunnies.size() * 4);
    std::vector<int> indices(bunnies.size() * 6);
    // Bunny i keeps vertices 4i to 4i+3, so the indices are built once and only the vertices
    // change per frame. Bunny 2 has base 8 and gets 8 9 10 and 10 9 11.
    for (size_t i = 0; i < bunnies.size(); ++i) {
        const int base = static_cast<int>(i * 4);
        const int pattern[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; ++k) indices[i * 6 + static_cast<size_t>(k)] = base + pattern[k];
    }
    const float cellUV = static_cast<float>(bunnymark::kCell) / bunnymark::kTextureSize;
    const SDL_Color white = {255, 255, 255, 255};

    auto frame = [&]() {
        // 0.1 * 255 is 25.5, so 26 is the nearest byte to a clear colour of 0.1.
        SDL_SetRenderDrawColor(renderer, 26, 26, 26, 255);
        SDL_RenderClear(renderer);
        for (size_t i = 0; i < bunnies.size(); ++i) {
            bunnymark::Bunny& b = bunnies[i];
            bunnymark::moveBunny(b);
            // SDL's y grows downwards.
            const float left = bunnymark::drawnX(b, options.snap);
            // drawnY gives the bottom edge with y up, while SDL places a quad by its top. A bunny
            // standing at 0 gets kHeight - kCell.
            const float top = static_cast<float>(bunnymark::kHeight) - bunnymark::drawnY(b, options.snap) -
                              bunnymark::kCell;
            // The texture holds two cells per row: cell 3 is column 1, row 1.
            const int cellX = (b.cell % 2) * bunnymark::kCell;
            const int cellY = (b.cell / 2) * bunnymark::kCell;
            if (useCopy) {
                const SDL_Rect src = {cellX, cellY, bunnymark::kCell, bunnymark::kCell};
                const SDL_FRect dst = {left, top, static_cast<float>(bunnymark::kCell),
                                       static_cast<float>(bunnymark::kCell)};
                SDL_RenderCopyF(renderer, texture, &src, &dst);
            } else {
                const float u0 = static_cast<float>(cellX) / bunnymark::kTextureSize;
                const float v0 = static_cast<float>(cellY) / bunnymark::kTextureSize;
                const float right = left + bunnymark::kCell;
                const float bottom = top + bunnymark::kCell;
                SDL_Vertex* v = &vertices[i * 4];
                // The corner order must match the index pattern, whose two triangles share the
                // edge from bottom-left to top-right.
                v[0] = {{left, top}, white, {u0, v0}};
                v[1] = {{left, bottom}, white, {u0, v0 + cellUV}};
                v[2] = {{right, top}, white, {u0 + cellUV, v0}};
                v[3] = {{right, bottom}, white, {u0 + cellUV, v0 + cellUV}};
            }
        }
        if (!useCopy) {
            SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                               indices.data(), static_cast<int>(indices.size()));
        }
        // Batched draws wait in SDL's queue until flushed. Without this, glFinish could return
        // before they had even reached GL, and their cost would slip out of the frame.
        SDL_RenderFlush(renderer);
        glFinishFn();
    };

    // These frames move the bunnies too, so the checksummed picture depends on the warm-up count
    // as well as on the frames asked for.
    for (int i = 0; i < bunnymark::kWarmupFrames; ++i) frame();
    bunnymark::Stopwatch stopwatch;
    stopwatch.start();
    for (int i = 0; i < options.frames; ++i) frame();
    stopwatch.stop();
    // Rows from the bottom, as GL reads them.
    const size_t rowBytes = static_cast<size_t>(bunnymark::kWidth) * 4;
    std::vector<unsigned char> topDown(rowBytes * bunnymark::kHeight);
    std::vector<unsigned char> frameBytes(topDown.size());
    // The frame is never presented, so the last picture is still in the render target. If the read
    // fails, frameBytes stays zeroed and the checksum is taken over that.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, topDown.data(),
                             static_cast<int>(rowBytes)) == 0) {
        for (size_t row = 0; row < static_cast<size_t>(bunnymark::kHeight); ++row) {
            // SDL returns the top row first, so output row 0 comes from row kHeight - 1.
            std::memcpy(&frameBytes[row * rowBytes],
                        &topDown[(static_cast<size_t>(bunnymark::kHeight) - 1 - row) * rowBytes], rowBytes);
        }
    }
    std::string name = useCopy ? "bunnymark-sdl2-copy" : "bunnymark-sdl2";
    if (options.nearest) name += "-nearest";
    stopwatch.report(name.c_str(), options, bunnymark::pixelChecksum(frameBytes));

    // The texture goes before its renderer, since destroying a renderer also frees the textures it
    // still owns.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
