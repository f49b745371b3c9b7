/*
 * Builds a GL program from shader sources and feeds its uniforms while drawing. A program goes
 * through initWithVertexShaderByteArray, addAttribute, link and updateUniforms in that order,
 * since attribute bindings count only at link time and uniform locations exist only after it. From
 * then on every setter passes through updateUniformLocation, which compares the bytes with the
 * last ones sent and lets the GL call happen only on a change. The setters act on the program in
 * use, so use() has to come before them.
 */
#include "engine/shaders/CCGLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/CCDirector.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

// Declarations put in front of every shader. The built-in uniforms carry one explicit
// precision so that both stages declare them alike: GLSL ES linkers reject a uniform whose
// precision differs between the stages, and the stages' default float precisions differ.
const char* const kBuiltinDeclarations =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "#define CC_BUILTIN_PRECISION highp\n"
    "#else\n"
    "#define CC_BUILTIN_PRECISION mediump\n"
    "#endif\n"
    "uniform CC_BUILTIN_PRECISION mat4 CC_PMatrix;\n"
    "uniform CC_BUILTIN_PRECISION mat4 CC_MVMatrix;\n"
    "uniform CC_BUILTIN_PRECISION mat4 CC_MVPMatrix;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_Time;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_SinTime;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_CosTime;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

// Shaders and programs have separate GL queries for their logs, so the flag must match the kind of
// object. The reported length counts the closing null character while the written count does not,
// so the final resize cuts it off.
std::string shaderLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (program) {
        glGetProgramInfoLog(object, length, &written, &text[0]);
    } else {
        glGetShaderInfoLog(object, length, &written, &text[0]);
    }
    text.resize(static_cast<size_t>(written));
    return text;
}

// An info log on one line: its lines joined by "; ", or what stands for a driver that said nothing.
std::string oneLine(std::string log) {
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ' || log.back() == '\0')) log.pop_back();
    if (log.empty()) return "the driver gave no info log";
    std::string line;
    // Trailing newlines are already gone here, so no separator is left at the end: "a\nb\n"
    // becomes "a; b".
    for (char c : log) {
        if (c == '\n') {
            line += "; ";
        } else {
            line += c;
        }
    }
    return line;
}

// Reads back the text GL holds, which is the three pieces of compileShader joined together. Line
// numbers in the driver's log therefore match this text and not the caller's source alone.
std::string shaderSource(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderSource(shader, length, &written, &text[0]);
    text.resize(static_cast<size_t>(written));
    return text;
}

}  // namespace

CCGLProgram::CCGLProgram() {
    // 0 is a valid location, so -1 marks a uniform as absent; the setters ignore negative
    // locations.
    for (GLint& location : m_uUniforms) location = -1;
}

CCGLProgram::~CCGLProgram() {
    // The shader names are still set only if link() was never reached, as it deletes both and
    // zeroes them.
    if (m_uVertShader) glDeleteShader(m_uVertShader);
    if (m_uFragShader) glDeleteShader(m_uFragShader);
    if (m_uProgram) ccGLDeleteProgram(m_uProgram);
}

bool CCGLProgram::initWithVertexShaderByteArray(const GLchar* vShaderByteArray,
                                                const GLchar* fShaderByteArray) {
    m_uProgram = glCreateProgram();
    m_uVertShader = 0;
    m_uFragShader = 0;
    if (vShaderByteArray && !compileShader(&m_uVertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
        return false;
    }
    if (fShaderByteArray && !compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
        return false;
    }
    // A stage whose source was null still has the name 0 and is not attached.
    if (m_uVertShader) glAttachShader(m_uProgram, m_uVertShader);
    if (m_uFragShader) glAttachShader(m_uProgram, m_uFragShader);
    // A new program has received no values yet, so bytes remembered from an earlier one would
    // wrongly suppress uploads.
    m_uniformCache.clear();
    return true;
}

bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source) {
    if (!source) return false;
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
        kBuiltinDeclarations,
        source,
    };
    *shader = glCreateShader(type);
    // The default precision comes first so that it covers the caller's source; GLSL ES gives
    // fragment shaders no default for floats. Null lengths tell GL that each of the three strings
    // ends with a null character.
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        // The engine cannot draw with a broken shader. Its source, with the lines the log counts,
        // goes to the log first.
        CCLog("CCGLProgram::compileShader(): source of the shader that does not compile:\n%s",
              shaderSource(*shader).c_str());
        CCFatal("CCGLProgram::compileShader(): the %s shader failed to compile: %s",
                type == GL_VERTEX_SHADER ? "vertex" : "fragment", oneLine(shaderLog(*shader, false)).c_str());
    }
    return status == GL_TRUE;
}

void CCGLProgram::addAttribute(const char* attributeName, GLuint index) {
    glBindAttribLocation(m_uProgram, index, attributeName);
}

bool CCGLProgram::link() {
    glLinkProgram(m_uProgram);
    // GL only flags an attached shader for deletion and frees it once the program lets go of it,
    // so this does not harm the linked program. Zeroing the names keeps the destructor from
    // deleting them again. Both happen before the status check, so a failed link gives up its
    // shaders too.
    if (m_uVertShader) glDeleteShader(m_uVertShader);
    if (m_uFragShader) glDeleteShader(m_uFragShader);
    m_uVertShader = 0;
    m_uFragShader = 0;

    GLint status = GL_FALSE;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        CCLog("CCGLProgram::link(): program %u failed to link: %s", m_uProgram,
              oneLine(shaderLog(m_uProgram, true)).c_str());
        return false;
    }
    return true;
}

void CCGLProgram::updateUniforms() {
    // The order must follow the kCCUniform slots, because the loop below uses the slot number as
    // the index into this table.
    static const char* const names[kCCUniform_MAX] = {
        kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
        kCCUniformSinTime_s, kCCUniformCosTime_s,  kCCUniformRandom01_s,  kCCUniformSampler_s,
    };
    for (int slot = 0; slot < kCCUniform_MAX; ++slot) {
        // GL answers -1 for a uniform the program does not have or that the linker dropped as
        // unused.
        m_uUniforms[slot] = glGetUniformLocation(m_uProgram, names[slot]);
    }
    m_bUsesTime = m_uUniforms[kCCUniformTime] != -1 || m_uUniforms[kCCUniformSinTime] != -1 ||
                  m_uUniforms[kCCUniformCosTime] != -1;
    // glUniform calls write to the current program, so it must be in use before the sampler is
    // set.
    use();
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

void CCGLProgram::use() { ccGLUseProgram(m_uProgram); }

GLint CCGLProgram::getUniformLocationForName(const char* name) const {
    if (!name || !m_uProgram) return -1;
    return glGetUniformLocation(m_uProgram, name);
}

// Callers must send the value whenever this returns true, because it is recorded as sent before
// the GL call is made. The first value for a location always counts as changed, even a zero. The
// comparison is by bytes and size: one matrix (64 bytes) followed by two (128 bytes) at the same
// location is a change, and so is 0.0 followed by -0.0.
bool CCGLProgram::updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes) {
    if (location < 0) return false;
    const auto* begin = static_cast<const unsigned char*>(data);
    auto found = m_uniformCache.find(location);
    if (found == m_uniformCache.end()) {
        m_uniformCache.emplace(location, std::vector<unsigned char>(begin, begin + bytes));
        return true;
    }
    std::vector<unsigned char>& stored = found->second;
    if (stored.size() == bytes && std::memcmp(stored.data(), data, bytes) == 0) return false;
    stored.assign(begin, begin + bytes);
    return true;
}

void CCGLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        glUniform1i(location, i1);
        ccGLCountUniformUpload();
    }
}

void CCGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        glUniform1f(location, f1);
        ccGLCountUniformUpload();
    }
}

void CCGLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform2f(location, f1, f2);
        ccGLCountUniformUpload();
    }
}

void CCGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform4f(location, f1, f2, f3, f4);
        ccGLCountUniformUpload();
    }
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                            unsigned int numberOfArrays) {
    // Each array is one vec4 of 16 bytes, so the whole run is compared and sent as one value.
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays)) {
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
        ccGLCountUniformUpload();
    }
}

void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                  unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 16 * numberOfMatrices)) {
        // The matrices go out column by column as stored; OpenGL ES 2.0 accepts only GL_FALSE for
        // the transpose argument.
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
        ccGLCountUniformUpload();
    }
}

// Takes the matrices as they are at the time of the call, so it has to run after the transforms
// for a draw are set and with this program in use. Matrices the program lacks have location -1 and
// are dropped by the setters.
void CCGLProgram::setUniformsForBuiltins() {
    kmMat4 projection;
    kmMat4 modelView;
    kmMat4 modelViewProjection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    // Projection times model-view: a vertex is transformed by the model-view matrix first.
    kmMat4Multiply(&modelViewProjection, &projection, &modelView);

    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], projection.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], modelView.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], modelViewProjection.mat, 1);

    if (m_bUsesTime) {
        CCDirector* director = CCDirector::sharedDirector();
        // Time is the frame count times the frame interval and not a clock reading. 120 frames at
        // 1/60 s give 2, and CC_Time becomes (0.2, 2, 4, 8).
        const float time = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }

    // Without this check every program would draw four numbers from std::rand and so shift the
    // sequence for its other users.
    if (m_uUniforms[kCCUniformRandom01] != -1) {
        // The scale is 1 / 2^31. With a RAND_MAX of 2147483647 the results run from 0 to 1, the
        // top value rounding up to 1 as a float.
        const float scale = 1.0f / 2147483648.0f;
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], std::rand() * scale, std::rand() * scale,
                                 std::rand() * scale, std::rand() * scale);
    }
}

}  // namespace engine
