#pragma once

#include <unordered_map>
#include <vector>

#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {

// Slots of the built-in uniforms in a program's location table.
enum {
    kCCUniformPMatrix = 0,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,
    kCCUniform_MAX,
};

// Keys of the built-in programs in the shader cache.
#define kCCShader_PositionTextureColor "ShaderPositionTextureColor"
#define kCCShader_PositionTextureColorAlphaTest "ShaderPositionTextureColorAlphaTest"
#define kCCShader_PositionColor "ShaderPositionColor"
#define kCCShader_PositionTexture "ShaderPositionTexture"
#define kCCShader_PositionTexture_uColor "ShaderPositionTexture_uColor"
#define kCCShader_PositionTextureA8Color "ShaderPositionTextureA8Color"
#define kCCShader_Position_uColor "ShaderPosition_uColor"
#define kCCShader_PositionLengthTexureColor "ShaderPositionLengthTextureColor"
#define kCCShader_ControlSwitch "Shader_ControlSwitch"

// Built-in uniform names.
#define kCCUniformPMatrix_s "CC_PMatrix"
#define kCCUniformMVMatrix_s "CC_MVMatrix"
#define kCCUniformMVPMatrix_s "CC_MVPMatrix"
#define kCCUniformTime_s "CC_Time"
#define kCCUniformSinTime_s "CC_SinTime"
#define kCCUniformCosTime_s "CC_CosTime"
#define kCCUniformRandom01_s "CC_Random01"
#define kCCUniformSampler_s "CC_Texture0"
#define kCCUniformAlphaTestValue "CC_alpha_value"

// Attribute names.
#define kCCAttributeNameColor "a_color"
#define kCCAttributeNamePosition "a_position"
#define kCCAttributeNameTexCoord "a_texCoord"

// One linked GL program with the engine's built-in uniforms. Uniform values are cached per
// location so that unchanged values cost a comparison instead of a GL call.
class CCGLProgram : public CCObject {
public:
    CCGLProgram();
    ~CCGLProgram() override;

    // Compiles the given sources (either may be null) and attaches them. A shader that does
    // not compile stops the process.
    bool initWithVertexShaderByteArray(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);

    // Must come before link.
    void addAttribute(const char* attributeName, GLuint index);
    // Links and deletes both shaders. False when the link fails; the info log is printed.
    bool link();
    // Finds the built-in uniforms, makes the program current and points CC_Texture0 at unit 0.
    void updateUniforms();
    void use();
    // Sends the matrices, and the time and random values where the program has them.
    void setUniformsForBuiltins();

    GLint getUniformLocationForName(const char* name) const;
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);

    // True when the value differs from the one last sent to the location (and remembers it);
    // false for a location below 0.
    bool updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes);

    GLuint getProgram() const { return m_uProgram; }
    GLint getUniformLocation(int slot) const { return m_uUniforms[slot]; }
    bool usesTime() const { return m_bUsesTime; }

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);

    GLuint m_uProgram = 0;
    GLuint m_uVertShader = 0;
    GLuint m_uFragShader = 0;
    GLint m_uUniforms[kCCUniform_MAX];
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformCache;
    bool m_bUsesTime = false;
    bool m_hasShaderCompiler = true;
};

}  // namespace engine
