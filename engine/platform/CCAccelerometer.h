#pragma once

#include "engine/platform/CCAccelerometerDelegate.h"

namespace engine {

// Interface orientations, by the values the platform reports them with.
enum UIInterfaceOrientation {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

// The engine-side front of the accelerometer: the director holds one, and a layer that
// turns accelerometer input on becomes its single receiver through it.
class CCAccelerometer {
public:
    CCAccelerometer() = default;
    ~CCAccelerometer() = default;

    // Null stops the samples.
    void setDelegate(CCAccelerometerDelegate* delegate);
    void setAccelerometerInterval(float interval);
};

// The platform side. A Linux desktop has no motion sensor: samples come in through
// accelerometerDidAccelerate (the control script or tests inject them), are turned into the
// axes of the interface orientation and handed to the one receiver.
class AccelerometerDispatcher {
public:
    // Made on first use.
    static AccelerometerDispatcher* sharedAccelerometerDispather();
    // Destroys the shared dispatcher (and forgets its receiver).
    static void purgeSharedAccelerometerDispatcher();

    void addDelegate(CCAccelerometerDelegate* delegate);
    CCAccelerometerDelegate* getDelegate() const { return m_pDelegate; }

    void setAccelerometerInterval(double interval) { m_dInterval = interval; }
    double getAccelerometerInterval() const { return m_dInterval; }

    // Stands in for the status bar's orientation; portrait (no turn) by default.
    void setInterfaceOrientation(int orientation) { m_nOrientation = orientation; }
    int getInterfaceOrientation() const { return m_nOrientation; }

    // One sample of the device, in the device's own axes.
    void accelerometerDidAccelerate(double x, double y, double z, double timestamp);

    const CCAcceleration& getAcceleration() const { return m_acceleration; }

private:
    AccelerometerDispatcher() = default;
    ~AccelerometerDispatcher();

    CCAccelerometerDelegate* m_pDelegate = nullptr;
    CCAcceleration m_acceleration;
    double m_dInterval = 0.1;
    int m_nOrientation = UIInterfaceOrientationPortrait;
};

}  // namespace engine
