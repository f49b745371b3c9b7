#include "engine/platform/linux/CCFramePacer.h"

#include <algorithm>
#include <cmath>

namespace engine {

int CCFramePacer::intervalForSeconds(double seconds) {
    // The small allowance keeps 1/30 s at 2 refreshes despite rounding in the division.
    const double refreshes = std::floor(seconds * kNominalRefreshRate + 1e-9);
    // Also keeps NaN, negative and huge values out of the conversion.
    if (!(refreshes >= 1.0)) return 1;
    return static_cast<int>(std::min(refreshes, 3600.0 * kNominalRefreshRate));
}

void CCFramePacer::setInterval(int refreshes) { m_interval = std::max(1, refreshes); }

void CCFramePacer::setRefreshRate(double hertz) { m_refreshRate = hertz > 0.0 ? hertz : kNominalRefreshRate; }

double CCFramePacer::timeUntilNextFrame(double now) const {
    if (!m_realTime || !m_started) return 0.0;
    double wait = m_lastDue + getPeriod() - now;
    if (m_vsync) wait -= 0.5 / m_refreshRate;
    return std::max(0.0, wait);
}

void CCFramePacer::frameStarted(double now) {
    if (!m_started) {
        m_started = true;
        m_lastDue = now;
        return;
    }
    const double due = m_lastDue + getPeriod();
    m_lastDue = now - due >= getPeriod() ? now : due;
}

}  // namespace engine
