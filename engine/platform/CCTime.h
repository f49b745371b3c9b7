#pragma once

#include <cstdint>

namespace engine {

struct cc_timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

class CCTime {
public:
    // Fills the value (when given) from the monotonic clock, so that changes of the time of
    // day never show up as frame times; the second argument is ignored. Always returns 0.
    static int getTimeOfDay(cc_timeval* tp, void* tzp);
    // Seconds from start to end.
    static double timersubCocos2d(const cc_timeval* start, const cc_timeval* end);
};

}  // namespace engine
