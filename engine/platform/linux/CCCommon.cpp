/*
 * Prints formatted engine messages to standard output, and for fatal errors to standard error as
 * well before aborting.
 */
#include "engine/platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Formats the message, cut at kMaxLogLength, and writes it as one engine log line.
__attribute__((format(printf, 2, 0))) void writeLine(FILE* stream, const char* format, va_list args) {
    char buffer[kMaxLogLength + 1] = {};
    vsnprintf(buffer, kMaxLogLength, format, args);
    std::fputs("Engine: ", stream);
    std::fputs(buffer, stream);
    std::fputc('\n', stream);
    // Abort need not flush buffered streams, so without this the last lines could be lost.
    std::fflush(stream);
}

}  // namespace

void CCLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(stdout, format, args);
    va_end(args);
}

void CCFatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // Formatting uses up a va_list, so the second line needs its own copy, taken before the first
    // is written.
    va_copy(again, args);
    writeLine(stdout, format, args);
    writeLine(stderr, format, again);
    va_end(again);
    va_end(args);
    std::abort();
}

}  // namespace engine
