// The bunnymark on plain OpenGL ES 2.0, the floor for bench/bunnymark's "--snap" mode: the same
// bunnies, texture and frame size, positions on whole pixels, nearest sampling, alpha blending,
// headless, glFinish after every frame. Written the obvious way: every frame the bunnies move,
// their quads (the engine's 24-byte vertex: position, colour, texture coordinate) are written
// into one array, sent to one vertex buffer and drawn with one glDrawElements over a fixed
// index buffer. Prints the one-line report of bunny_workload.h.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../bunnymark/bunny_workload.h"

namespace {

struct Vertex {
    float x, y, z;
    unsigned char r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the engine's vertex size");

const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
precision lowp float;
varying vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
        return 0;
    }
    return shader;
}

enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

GLuint makeProgram() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

}  // namespace

int main(int argc, char** argv) {
    bunnymark::Options options;
    if (!bunnymark::parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s N [frames]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // The engine's bench asks for the same surface: RGBA8, no depth.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("bunnymark", 0, 0, bunnymark::kWidth, bunnymark::kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    // Past 16,384 quads the vertex numbers need 32 bits; the engine uses them whenever it can.
    if (!SDL_GL_ExtensionSupported("GL_OES_element_index_uint")) {
        std::fprintf(stderr, "no 32-bit indices\n");
        return 1;
    }

    const GLuint program = makeProgram();
    if (!program) {
        std::fprintf(stderr, "no shader program\n");
        return 1;
    }
    glUseProgram(program);
    // Pixels of the frame, y up, as the engine's projection.
    const float w = bunnymark::kWidth, h = bunnymark::kHeight;
    const float mvp[16] = {2.f / w, 0, 0, 0, 0, 2.f / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    std::vector<unsigned char> pixels = bunnymark::makeTexturePixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bunnymark::kTextureSize, bunnymark::kTextureSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());

    // The texture's alpha is straight, not premultiplied.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, bunnymark::kWidth, bunnymark::kHeight);
    glClearColor(0.1f, 0.1f, 0.1f, 1.f);

    std::vector<bunnymark::Bunny> bunnies = bunnymark::makeBunnies(options.count);
    const size_t count = bunnies.size();

    // Quad i: top-left, bottom-left, top-right, bottom-right; triangles 0 1 2 and 3 2 1.
    std::vector<GLuint> indices(count * 6);
    for (size_t i = 0; i < count; ++i) {
        const GLuint base = static_cast<GLuint>(i * 4);
        const GLuint pattern[6] = {0, 1, 2, 3, 2, 1};
        for (size_t k = 0; k < 6; ++k) indices[i * 6 + k] = base + pattern[k];
    }
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);

    std::vector<Vertex> vertices(count * 4);
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));

    const float cell = bunnymark::kCell;
    const float cellUV = cell / bunnymark::kTextureSize;
    const GLsizei indexCount = static_cast<GLsizei>(indices.size());

    auto frame = [&]() {
        for (size_t i = 0; i < count; ++i) {
            bunnymark::Bunny& b = bunnies[i];
            bunnymark::moveBunny(b);
            const float left = bunnymark::drawnX(b, true);
            const float bottom = bunnymark::drawnY(b, true);
            // The texture's first row is its top: v grows downwards.
            const float u0 = static_cast<float>(b.cell % 2) * cellUV;
            const float v0 = static_cast<float>(b.cell / 2) * cellUV;
            Vertex* v = &vertices[i * 4];
            v[0] = {left, bottom + cell, 0, 255, 255, 255, 255, u0, v0};
            v[1] = {left, bottom, 0, 255, 255, 255, 255, u0, v0 + cellUV};
            v[2] = {left + cell, bottom + cell, 0, 255, 255, 255, 255, u0 + cellUV, v0};
            v[3] = {left + cell, bottom, 0, 255, 255, 255, 255, u0 + cellUV, v0 + cellUV};
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
        glFinish();
    };

    for (int i = 0; i < bunnymark::kWarmupFrames; ++i) frame();
    bunnymark::Stopwatch stopwatch;
    stopwatch.start();
    for (int i = 0; i < options.frames; ++i) frame();
    stopwatch.stop();
    std::vector<unsigned char> frameBytes(static_cast<size_t>(bunnymark::kWidth) * bunnymark::kHeight * 4);
    glReadPixels(0, 0, bunnymark::kWidth, bunnymark::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frameBytes.data());
    stopwatch.report("bunnymark-gles2", options, bunnymark::pixelChecksum(frameBytes));

    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
