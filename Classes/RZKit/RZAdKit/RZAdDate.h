#pragma once

#include "RZKit/RZCoder/RZCoding.h"

namespace razorbill {

// A time stamp of the featured-games kit in whole seconds since 1970-01-01 00:00 UTC,
// kept in 64 bits. Stored through the coder under "seconds".
class RZAdDate : public RZCoding {
public:
    RZAdDate();  // now

    static RZAdDate* create();

    long long getSeconds() const { return m_seconds; }

    // This date's seconds minus the other's; with no other date, this date's seconds
    // (so any age test against a missing date passes).
    long long secondsSinceDate(RZAdDate* other) const;

    void encodeWithCoder(RZCoder* coder) override;
    // Without a whole number under "seconds" the date keeps its value (now).
    void initWithCoder(RZCoder* coder) override;

    // The wall clock's whole seconds: the stamps are compared across runs, so the time of
    // day is used, never a monotonic clock.
    static long long currentSeconds();
    // Replaces the clock (tests); null restores the system's.
    static void setClock(long long (*now)());

private:
    long long m_seconds;
};

}  // namespace razorbill
