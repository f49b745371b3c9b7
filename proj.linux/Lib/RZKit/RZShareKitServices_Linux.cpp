// The program's share helper, made on the program's services.
#include <memory>

#include "Lib/RZKit/RZShareKitHelper_Linux.h"

std::unique_ptr<RZShareKitHelper_Linux> makeProgramShareKitHelper() { return nullptr; }
