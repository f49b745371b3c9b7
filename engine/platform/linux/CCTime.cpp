/*
 * Readings come from a monotonic clock with its own starting point, so they serve for measuring
 * intervals, not for telling the date. A null argument is tolerated in both functions.
 */
#include "engine/platform/CCTime.h"

#include <chrono>

namespace engine {

int CCTime::getTimeOfDay(cc_timeval* tp, void* tzp) {
    (void)tzp;
    if (tp) {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
        tp->tv_sec = static_cast<int32_t>(micros / 1000000);
        tp->tv_usec = static_cast<int32_t>(micros % 1000000);
    }
    return 0;
}

double CCTime::timersubCocos2d(const cc_timeval* start, const cc_timeval* end) {
    if (!start || !end) return 0.0;
    // The microsecond part may be negative: from 1 s 900000 to 3 s 100000 gives 2 - 0.8 = 1.2.
    return (end->tv_sec - start->tv_sec) + (end->tv_usec - start->tv_usec) / 1000000.0;
}

}  // namespace engine
