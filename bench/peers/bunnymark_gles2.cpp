// The bunnymark on plain OpenGL ES 2.0, the floor for bench/bunnymark's "--snap" mode: the same
// bunnies, texture and frame size, positions on whole pixels, nearest sampling, alpha blending,
// headless, glFinish after every frame. Written the obvious way: every frame the bunnies move,
// their quads (the engine's 24-byte vertex: position, colour, texture coordinate, with the
// engine's shader) are written into one array, the stream vertex buffer is orphaned and filled
// with them and one glDrawElements draws them over a fixed index buffer, 16-bit while the
// vertex numbers fit. Built with BUNNYMARK_COMPACT_VERTEX it is the same batcher with a 12-byte
// vertex (position 2 floats, texture coordinate 2 bytes in texels, 2 bytes of padding, colour
// left out as it is white), which shows what the engine's vertex format costs. Prints the
// one-line report of bunny_workload.h.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../bunnymark/bunny_workload.h"

namespace {

#ifdef BUNNYMARK_COMPACT_VERTEX
constexpr const char* kName = "bunnymark-gles2-v12";

struct Vertex {
    float x, y;
    uint8_t u, v;  // texels
    uint8_t padding[2];
};
static_assert(sizeof(Vertex) == 12, "the compact vertex size");

const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
uniform vec2 u_texelSize;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_texCoord = a_texCoord * u_texelSize;
}
)";

const char* const kFragmentShader = R"(
precision lowp float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";
#else
constexpr const char* kName = "bunnymark-gles2";

struct Vertex {
    float x, y, z;
    unsigned char r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the engine's vertex size");

// The engine's position-texture-colour shader.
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
#endif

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

void setVertexLayout() {
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
#ifdef BUNNYMARK_COMPACT_VERTEX
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
#else
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
#endif
}

// Quad i: top-left, bottom-left, top-right, bottom-right; triangles 0 1 2 and 3 2 1.
template <typename Index>
std::vector<Index> makeIndices(size_t count) {
    std::vector<Index> indices(count * 6);
    const Index pattern[6] = {0, 1, 2, 3, 2, 1};
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < 6; ++k) indices[i * 6 + k] = static_cast<Index>(i * 4 + pattern[k]);
    }
    return indices;
}

// The quad of one bunny at its corner (left, bottom) showing texture cell `cell`.
void writeQuad(Vertex* v, float left, float bottom, int cell) {
    const float size = bunnymark::kCell;
#ifdef BUNNYMARK_COMPACT_VERTEX
    // Texels: the texture's first row is its top, v grows downwards.
    const auto u0 = static_cast<uint8_t>((cell % 2) * bunnymark::kCell);
    const auto v0 = static_cast<uint8_t>((cell / 2) * bunnymark::kCell);
    const auto u1 = static_cast<uint8_t>(u0 + bunnymark::kCell);
    const auto v1 = static_cast<uint8_t>(v0 + bunnymark::kCell);
    v[0] = {left, bottom + size, u0, v0, {0, 0}};
    v[1] = {left, bottom, u0, v1, {0, 0}};
    v[2] = {left + size, bottom + size, u1, v0, {0, 0}};
    v[3] = {left + size, bottom, u1, v1, {0, 0}};
#else
    const float cellUV = size / bunnymark::kTextureSize;
    // The texture's first row is its top: v grows downwards.
    const float u0 = static_cast<float>(cell % 2) * cellUV;
    const float v0 = static_cast<float>(cell / 2) * cellUV;
    v[0] = {left, bottom + size, 0, 255, 255, 255, 255, u0, v0};
    v[1] = {left, bottom, 0, 255, 255, 255, 255, u0, v0 + cellUV};
    v[2] = {left + size, bottom + size, 0, 255, 255, 255, 255, u0 + cellUV, v0};
    v[3] = {left + size, bottom, 0, 255, 255, 255, 255, u0 + cellUV, v0 + cellUV};
#endif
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

    std::vector<bunnymark::Bunny> bunnies = bunnymark::makeBunnies(options.count);
    const size_t count = bunnies.size();
    // 16-bit vertex numbers while they fit (16,384 quads), 32-bit beyond.
    const bool shortIndices = count * 4 <= 65536;
    if (!shortIndices && !SDL_GL_ExtensionSupported("GL_OES_element_index_uint")) {
        std::fprintf(stderr, "no 32-bit indices for %zu quads\n", count);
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
#ifdef BUNNYMARK_COMPACT_VERTEX
    glUniform2f(glGetUniformLocation(program, "u_texelSize"), 1.f / bunnymark::kTextureSize,
                1.f / bunnymark::kTextureSize);
#endif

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

    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    if (shortIndices) {
        const std::vector<GLushort> indices = makeIndices<GLushort>(count);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                     indices.data(), GL_STATIC_DRAW);
    } else {
        const std::vector<GLuint> indices = makeIndices<GLuint>(count);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    const GLenum indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const GLsizei indexCount = static_cast<GLsizei>(count * 6);

    std::vector<Vertex> vertices(count * 4);
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    setVertexLayout();

    auto frame = [&]() {
        for (size_t i = 0; i < count; ++i) {
            bunnymark::Bunny& b = bunnies[i];
            bunnymark::moveBunny(b);
            writeQuad(&vertices[i * 4], bunnymark::drawnX(b, true), bunnymark::drawnY(b, true), b.cell);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        // A new store every frame: the driver need not wait for, or copy, the one the last
        // frame drew from.
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
        glDrawElements(GL_TRIANGLES, indexCount, indexType, nullptr);
        glFinish();
    };

    for (int i = 0; i < bunnymark::kWarmupFrames; ++i) frame();
    bunnymark::Stopwatch stopwatch;
    stopwatch.start();
    for (int i = 0; i < options.frames; ++i) frame();
    stopwatch.stop();
    std::vector<unsigned char> frameBytes(static_cast<size_t>(bunnymark::kWidth) * bunnymark::kHeight * 4);
    glReadPixels(0, 0, bunnymark::kWidth, bunnymark::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frameBytes.data());
    stopwatch.report(kName, options, bunnymark::pixelChecksum(frameBytes));

    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
