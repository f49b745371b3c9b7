/*
 * Structs with public fields for colours, vertices, blend factors, texture parameters and font
 * settings, plus inline helpers that build, convert or compare some of them. Colours come in a
 * byte form, with channels from 0 to 255, and a float form where 1.0 is full intensity; the
 * converters move between the two by a factor of 255. The vertex structs nest into corners,
 * triangles and quads whose field order is their memory order, so moving a field changes what a
 * buffer of them contains.
 */
#pragma once
// Plain value types shared by nodes, drawing code and the GL layer.

#include <cstddef>
#include <string>

#include "engine/cocoa/CCGeometry.h"
#include "engine/platform/CCGL.h"

namespace engine {

// Colours ----------------------------------------------------------------------------

struct ccColor3B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
};
typedef ccColor3B _ccColor3B;

inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return ccColor3B{r, g, b}; }
inline bool ccc3BEqual(const ccColor3B& a, const ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Being static in a header, these give each source file that uses them its own copy, so compare
// colours by value, not by address.
static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccYELLOW = {255, 255, 0};
static const ccColor3B ccBLUE = {0, 0, 255};
static const ccColor3B ccGREEN = {0, 255, 0};
static const ccColor3B ccRED = {255, 0, 0};
static const ccColor3B ccMAGENTA = {255, 0, 255};
static const ccColor3B ccBLACK = {0, 0, 0};
static const ccColor3B ccORANGE = {255, 127, 0};
static const ccColor3B ccGRAY = {166, 166, 166};

struct ccColor4B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
    GLubyte a;
};
typedef ccColor4B _ccColor4B;

inline ccColor4B ccc4(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { return ccColor4B{r, g, b, a}; }

struct ccColor4F {
    GLfloat r;
    GLfloat g;
    GLfloat b;
    GLfloat a;
};
typedef ccColor4F _ccColor4F;

inline ccColor4F ccc4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { return ccColor4F{r, g, b, a}; }
// Dividing by 255.f keeps the arithmetic in float; an integer division would turn every channel
// below 255 into 0. The source has no alpha, so the result is opaque: (255, 127, 0) becomes about
// (1, 0.498, 0, 1).
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) {
    return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}
// The cast drops the fraction instead of rounding: 0.5 × 255 = 127.5 gives 127. Nothing is
// clamped, so callers must keep each channel within 0 to 1; a float whose whole part does not fit
// a GLubyte has no defined result.
inline ccColor4B ccc4BFromccc4F(ccColor4F c) {
    return ccColor4B{static_cast<GLubyte>(c.r * 255), static_cast<GLubyte>(c.g * 255),
                     static_cast<GLubyte>(c.b * 255), static_cast<GLubyte>(c.a * 255)};
}
// Exact comparison with no tolerance: a colour that went through arithmetic can differ from its
// literal by one rounding step and compare unequal.
inline bool ccc4FEqual(ccColor4F a, ccColor4F b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Vertices and texture coordinates ----------------------------------------------------

struct ccVertex2F {
    GLfloat x;
    GLfloat y;
};
inline ccVertex2F vertex2(float x, float y) { return ccVertex2F{x, y}; }

struct ccVertex3F {
    GLfloat x;
    GLfloat y;
    GLfloat z;
};
inline ccVertex3F vertex3(float x, float y, float z) { return ccVertex3F{x, y, z}; }

struct ccTex2F {
    GLfloat u;
    GLfloat v;
};
inline ccTex2F tex2(float u, float v) { return ccTex2F{u, v}; }

// Point sprite vertex.
struct ccPointSprite {
    ccVertex2F pos;
    ccColor4B color;
    GLfloat size;
};

// Position, colour and texture coordinate of one corner.
struct ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// The float colour takes 16 bytes instead of 4, so the texture coordinate starts at byte 24 rather
// than 12 and a corner is 32 bytes rather than 20. Attribute offsets and strides for one layout do
// not fit the other.
struct ccV2F_C4F_T2F {
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
};

// The GL vertex layout of every textured quad: 24 bytes a corner.
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;  // bytes 0-11
    ccColor4B colors;     // bytes 12-15
    ccTex2F texCoords;    // bytes 16-23
};
typedef ccV3F_C4B_T2F _ccV3F_C4B_T2F;

struct ccV2F_C4B_T2F_Triangle {
    ccV2F_C4B_T2F a;
    ccV2F_C4B_T2F b;
    ccV2F_C4B_T2F c;
};

// Corners run bottom-left, bottom-right, top-left, top-right, unlike ccV3F_C4B_T2F_Quad, which
// starts at the top left. Copy between the two by field name, never by position or as raw memory.
struct ccV2F_C4B_T2F_Quad {
    ccV2F_C4B_T2F bl;
    ccV2F_C4B_T2F br;
    ccV2F_C4B_T2F tl;
    ccV2F_C4B_T2F tr;
};

// Corners in drawing order: top-left, bottom-left, top-right, bottom-right (96 bytes).
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
};
typedef ccV3F_C4B_T2F_Quad _ccV3F_C4B_T2F_Quad;

struct ccV2F_C4F_T2F_Quad {
    ccV2F_C4F_T2F bl;
    ccV2F_C4F_T2F br;
    ccV2F_C4F_T2F tl;
    ccV2F_C4F_T2F tr;
};

// These stop the build when a field is added, widened or moved. The sum is 12 bytes of position, 4
// of colour and 8 of texture coordinate, 24 in all, and four corners without padding make 96.
static_assert(sizeof(ccV3F_C4B_T2F) == 24, "quad corner must match the GL vertex layout");
static_assert(offsetof(ccV3F_C4B_T2F, colors) == 12, "colour at byte 12");
static_assert(offsetof(ccV3F_C4B_T2F, texCoords) == 16, "texture coordinate at byte 16");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "a quad is 96 bytes");

// Blending --------------------------------------------------------------------------

struct ccBlendFunc {
    // GL computes source × src + destination × dst for each channel.
    GLenum src;
    GLenum dst;
};
typedef ccBlendFunc _ccBlendFunc;

// (GL_ONE, GL_ZERO) turns blending off in the GL state cache.
static const ccBlendFunc kCCBlendFuncDisable = {GL_ONE, GL_ZERO};

#define CC_BLEND_SRC GL_ONE
#define CC_BLEND_DST GL_ONE_MINUS_SRC_ALPHA

// Texture parameters for CCTexture2D::setTexParameters.
struct ccTexParams {
    // GL accepts mipmap modes only for the minifying filter; the magnifying one takes just
    // GL_NEAREST or GL_LINEAR.
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};
typedef ccTexParams _ccTexParams;

// Text layout ---------------------------------------------------------------------

enum CCTextAlignment {
    kCCTextAlignmentLeft = 0,
    kCCTextAlignmentCenter = 1,
    kCCTextAlignmentRight = 2,
};

enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop = 0,
    kCCVerticalTextAlignmentCenter = 1,
    kCCVerticalTextAlignmentBottom = 2,
};

struct ccFontShadow {
    bool m_shadowEnabled = false;
    CCSize m_shadowOffset;
    float m_shadowBlur = 0.f;
    float m_shadowOpacity = 0.f;
};
typedef ccFontShadow _ccFontShadow;

struct ccFontStroke {
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor = {0, 0, 0};
    float m_strokeSize = 0.f;
};
typedef ccFontStroke _ccFontStroke;

// Everything the text renderer needs to draw one label's text.
struct ccFontDefinition {
    std::string m_fontName;
    int m_fontSize = 0;
    // The defaults centre text horizontally but place it at the top, so left-aligned text has to
    // be asked for.
    CCTextAlignment m_alignment = kCCTextAlignmentCenter;
    CCVerticalTextAlignment m_vertAlignment = kCCVerticalTextAlignmentTop;
    CCSize m_dimensions;  // 0 = unbounded
    ccColor3B m_fontFillColor = {255, 255, 255};
    ccFontShadow m_shadow;
    ccFontStroke m_stroke;
};
typedef ccFontDefinition _ccFontDefinition;

}  // namespace engine
