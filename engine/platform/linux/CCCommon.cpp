#include "engine/platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

void CCLog(const char* format, ...) {
    char buffer[kMaxLogLength + 1] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kMaxLogLength, format, args);
    va_end(args);
    std::fputs("Engine: ", stdout);
    std::fputs(buffer, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace engine
