// The program's photo-album saver, made on the program's services.
#include <memory>

#include "Lib/RZKit/RZImageHelper_Linux.h"

std::unique_ptr<RZImageHelper_Linux> makeProgramImageHelper() { return nullptr; }
