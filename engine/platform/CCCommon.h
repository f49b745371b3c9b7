#pragma once

namespace engine {

// Largest message CCLog writes, not counting the "Engine: " prefix and the newline.
constexpr int kMaxLogLength = 16 * 1024;

// The engine log: "Engine: ", at most 16383 characters of the message, a newline,
// on standard output. Never pass outside text as the format.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A failed engine check the engine cannot go on from: the message ("Class::method(): reason")
// goes to the engine log and to standard error, then the process stops.
[[noreturn]] void CCFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Debug chatter (deallocations, surface sizes): the engine log in Debug builds, nothing in
// Release ones. Failures always go through CCLog.
#ifdef NDEBUG
#define CCLOG(...) \
    do {           \
    } while (0)
#else
#define CCLOG(...) ::engine::CCLog(__VA_ARGS__)
#endif

}  // namespace engine
