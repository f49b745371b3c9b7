/*
 * Compiles the engine's built-in shader programs from a table and hands them out by key. The first
 * call to sharedShaderCache() builds them all, so a GL context must be current by then. Each table
 * row is compiled, has its attributes bound, is linked, gets its uniforms looked up and is stored
 * through addProgram. The cache holds one reference to each stored program and gives it back when
 * the entry is replaced or the cache is destroyed.
 */
#include "engine/shaders/CCShaderCache.h"

#include <cstdlib>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/ccShaders.h"

namespace engine {

namespace {

CCShaderCache* s_sharedShaderCache = nullptr;

// One row of the table below. The attribute list has room for three entries and the null name that
// ends it.
struct BuiltinProgram {
    const char* key;
    const GLchar* vertexSource;
    const GLchar* fragmentSource;
    // Attribute names with their indices, in binding order; a null name ends the list.
    struct {
        const char* name;
        GLuint index;
    } attributes[4];
};

// Rows may share a vertex shader and differ only in the fragment stage. Attribute names must match
// those in the vertex source, as GL silently ignores a binding for a name the shader does not
// have. Keys must differ, since a later row with the same key would replace the earlier one.
const BuiltinProgram kBuiltinPrograms[] = {
    {kCCShader_PositionTextureColor,
     ccPositionTextureColor_vert,
     ccPositionTextureColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionTextureColorAlphaTest,
     ccPositionTextureColor_vert,
     ccPositionTextureColorAlphaTest_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionColor,
     ccPositionColor_vert,
     ccPositionColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {nullptr, 0}}},
    {kCCShader_PositionTexture,
     ccPositionTexture_vert,
     ccPositionTexture_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionTexture_uColor,
     ccPositionTexture_vert,
     ccPositionTexture_uColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionTextureA8Color,
     ccPositionTextureColor_vert,
     ccPositionTextureA8Color_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_Position_uColor,
     ccPosition_uColor_vert,
     ccPosition_uColor_frag,
     {{"aVertex", kCCVertexAttrib_Position}, {nullptr, 0}}},
    {kCCShader_PositionLengthTexureColor,
     ccPositionColorLengthTexture_vert,
     ccPositionColorLengthTexture_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {nullptr, 0}}},
    {kCCShader_ControlSwitch,
     ccPositionTextureColor_vert,
     ccControlSwitch_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
};

}  // namespace

CCShaderCache* CCShaderCache::sharedShaderCache() {
    if (!s_sharedShaderCache) {
        s_sharedShaderCache = new CCShaderCache();
        if (!s_sharedShaderCache->init()) CC_SAFE_RELEASE_NULL(s_sharedShaderCache);
    }
    return s_sharedShaderCache;
}

// Programs that others have retained outlive the purge. The next sharedShaderCache() call compiles
// the whole table again into new programs.
void CCShaderCache::purgeSharedShaderCache() { CC_SAFE_RELEASE_NULL(s_sharedShaderCache); }

CCShaderCache::~CCShaderCache() {
    for (auto& entry : m_programs) entry.second->release();
}

bool CCShaderCache::init() {
    loadDefaultShaders();
    return true;
}

void CCShaderCache::loadDefaultShaders() {
    for (const BuiltinProgram& builtin : kBuiltinPrograms) {
        CCGLProgram* program = new CCGLProgram();
        program->initWithVertexShaderByteArray(builtin.vertexSource, builtin.fragmentSource);
        // Bindings have to be in place before link(), which fixes the attribute indices.
        for (const auto& attribute : builtin.attributes) {
            if (!attribute.name) break;
            program->addAttribute(attribute.name, attribute.index);
        }
        if (!program->link()) {
            // The engine cannot draw without its built-in programs.
            CCFatal("CCShaderCache::loadDefaultShaders(): built-in program %s does not link", builtin.key);
        }
        // This makes each program current in turn, so the last one in the table is left in use
        // after loading.
        program->updateUniforms();
        addProgram(program, builtin.key);
        // Gives up the reference from new; the one taken by addProgram keeps the program alive.
        program->release();
    }
}

// The caller gets the pointer without a reference of its own and must retain it to keep it beyond
// a replacement or a purge. A null or unknown key gives null.
CCGLProgram* CCShaderCache::programForKey(const char* key) {
    if (!key) return nullptr;
    auto found = m_programs.find(key);
    return found == m_programs.end() ? nullptr : found->second;
}

void CCShaderCache::addProgram(CCGLProgram* program, const char* key) {
    if (!program || !key) return;
    // Retaining comes before the release below. If the same program is added again under its key
    // with only the cache holding it, the count goes from 1 to 2 and back to 1; the other order
    // would destroy it first.
    program->retain();
    auto found = m_programs.find(key);
    if (found != m_programs.end()) {
        found->second->release();
        found->second = program;
    } else {
        m_programs.emplace(key, program);
    }
}

}  // namespace engine
