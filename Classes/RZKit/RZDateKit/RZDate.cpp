/*
 * Reads the wall clock as a double of seconds, wide enough to keep microseconds at present-day
 * values, and carries it through a coder; encoding and decoding share one key, so changing it
 * would leave stored dates unread.
 */
#include "RZKit/RZDateKit/RZDate.h"

#include <sys/time.h>

#include <cstdint>

#include "RZKit/RZCoder/RZCoder.h"

namespace razorbill {

namespace {
const char kSecondsKey[] = "seconds";
}

double RZDate::now() {
    struct timeval tv = {};
    gettimeofday(&tv, nullptr);
    const int64_t seconds = static_cast<int64_t>(tv.tv_sec);
    return static_cast<double>(seconds) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

RZDate::RZDate() : m_seconds(now()) {}

RZDate* RZDate::create() {
    auto* date = new RZDate();
    date->autorelease();
    return date;
}

void RZDate::encodeWithCoder(RZCoder* coder) {
    if (!coder) return;
    coder->encodeDoubleForKey(m_seconds, kSecondsKey);
}

void RZDate::initWithCoder(RZCoder* coder) {
    if (!coder) return;
    // The fallback for a fresh object is its creation time, set by the constructor.
    m_seconds = coder->decodeDoubleForKey(kSecondsKey, m_seconds);
}

}  // namespace razorbill
