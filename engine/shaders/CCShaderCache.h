#pragma once

#include <map>
#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCGLProgram;

// The nine built-in programs, built once and shared by key.
class CCShaderCache : public CCObject {
public:
    CCShaderCache() = default;
    ~CCShaderCache() override;

    // Built on first use, with a GL context current.
    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();

    bool init();
    void loadDefaultShaders();
    // Null for a key that names no program.
    CCGLProgram* programForKey(const char* key);
    // Keeps a reference to the program under the key, replacing any program there.
    void addProgram(CCGLProgram* program, const char* key);

private:
    std::map<std::string, CCGLProgram*> m_programs;  // each holds one reference
};

}  // namespace engine
