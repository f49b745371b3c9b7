#pragma once
// Sources of the built-in shader programs. The engine puts the default float precision and
// the built-in uniform declarations in front of each one when it compiles them.

#include "engine/platform/CCGL.h"

namespace engine {

extern const GLchar* ccPositionTextureColor_vert;  // programs 0, 1, 5 and 8
extern const GLchar* ccPositionTextureColor_frag;
extern const GLchar* ccPositionTextureColorAlphaTest_frag;
extern const GLchar* ccPositionColor_vert;
extern const GLchar* ccPositionColor_frag;
extern const GLchar* ccPositionTexture_vert;  // programs 3 and 4
extern const GLchar* ccPositionTexture_frag;
extern const GLchar* ccPositionTexture_uColor_frag;
extern const GLchar* ccPositionTextureA8Color_frag;
extern const GLchar* ccPosition_uColor_vert;
extern const GLchar* ccPosition_uColor_frag;
extern const GLchar* ccPositionColorLengthTexture_vert;
extern const GLchar* ccPositionColorLengthTexture_frag;
extern const GLchar* ccControlSwitch_frag;

}  // namespace engine
