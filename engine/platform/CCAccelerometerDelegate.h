#pragma once

namespace engine {

// One acceleration sample in units of gravity, in the axes of the interface orientation.
struct CCAcceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;  // seconds
};

class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;
    virtual void didAccelerate(CCAcceleration* accelerationValue) = 0;
};

}  // namespace engine
