#pragma once

#include "RZKit/RZCoder/RZCoding.h"

namespace razorbill {

// A point in time: seconds since 1970-01-01 00:00 UTC with a microsecond fraction, kept
// in 64 bits. Stored through the coder under "seconds".
class RZDate : public RZCoding {
public:
    RZDate();  // now

    static RZDate* create();

    double getSeconds() const { return m_seconds; }
    void setSeconds(double seconds) { m_seconds = seconds; }

    void encodeWithCoder(RZCoder* coder) override;
    // Without "seconds" in the coder the date keeps its value.
    void initWithCoder(RZCoder* coder) override;

    // The current time of day as whole seconds plus microseconds / 1,000,000.
    static double now();

private:
    double m_seconds;
};

}  // namespace razorbill
