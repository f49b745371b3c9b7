/*
 * Provides a clock reading std::chrono::steady_clock in seconds and one returning a value set by
 * hand; both leave the output untouched when they return false.
 */
#include "engine/support/CCFrameClock.h"

#include <chrono>

namespace engine {

bool CCMonotonicClock::now(double* seconds) {
    if (!seconds) return false;
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    *seconds = std::chrono::duration<double>(since).count();
    return true;
}

CCMonotonicClock* CCMonotonicClock::sharedClock() {
    static CCMonotonicClock clock;
    return &clock;
}

bool CCVirtualClock::now(double* seconds) {
    if (m_failing || !seconds) return false;
    *seconds = m_now;
    return true;
}

}  // namespace engine
