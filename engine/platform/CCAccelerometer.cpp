/*
 * Takes raw motion samples, turns their axes to match the interface orientation and passes them to
 * one receiver. The front class keeps no state and forwards to a shared dispatcher made on demand.
 */
#include "engine/platform/CCAccelerometer.h"

namespace engine {

namespace {
AccelerometerDispatcher* s_pAccelerometerDispatcher = nullptr;
}  // namespace

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* delegate) {
    AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(delegate);
}

void CCAccelerometer::setAccelerometerInterval(float interval) {
    AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather() {
    if (!s_pAccelerometerDispatcher) s_pAccelerometerDispatcher = new AccelerometerDispatcher();
    return s_pAccelerometerDispatcher;
}

// Deleting null does nothing, and the destructor clears the shared pointer, so the next request
// builds a fresh dispatcher with default settings.
void AccelerometerDispatcher::purgeSharedAccelerometerDispatcher() { delete s_pAccelerometerDispatcher; }

AccelerometerDispatcher::~AccelerometerDispatcher() {
    if (s_pAccelerometerDispatcher == this) s_pAccelerometerDispatcher = nullptr;
    m_pDelegate = nullptr;
}

// Replaces the previous receiver. The pointer is borrowed, so a receiver must be unset before it
// is destroyed.
void AccelerometerDispatcher::addDelegate(CCAccelerometerDelegate* delegate) { m_pDelegate = delegate; }

void AccelerometerDispatcher::accelerometerDidAccelerate(double x, double y, double z, double timestamp) {
    // Without a receiver the sample is dropped and the stored acceleration keeps its old value.
    if (!m_pDelegate) return;

    m_acceleration.x = x;
    m_acceleration.y = y;
    m_acceleration.z = z;
    m_acceleration.timestamp = timestamp;

    switch (m_nOrientation) {
        case UIInterfaceOrientationPortraitUpsideDown:
            // Turned half a circle: both axes point the other way.
            m_acceleration.x = -x;
            m_acceleration.y = -y;
            break;
        case UIInterfaceOrientationLandscapeRight:
            // The swap reads the parameters, not the fields just written: (0.5, 1) becomes (-1,
            // 0.5).
            m_acceleration.x = -y;
            m_acceleration.y = x;
            break;
        case UIInterfaceOrientationLandscapeLeft:
            m_acceleration.x = y;
            m_acceleration.y = -x;
            break;
        default:
            break;
    }
    m_pDelegate->didAccelerate(&m_acceleration);
}

}  // namespace engine
