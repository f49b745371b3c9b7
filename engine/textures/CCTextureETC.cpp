/*
 * Reports failure for any ETC file without opening it.
 */
#include "engine/textures/CCTextureETC.h"

namespace engine {

bool CCTextureETC::initWithFile(const char* file) {
    (void)file;
    return false;
}

}  // namespace engine
