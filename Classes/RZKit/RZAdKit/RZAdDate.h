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

    // This date's seconds minus the other's, saturated at the ends of 64 bits; with no
    // other date, this date's seconds (so any age test against a missing date passes).
    long long secondsSinceDate(RZAdDate* other) const;

    // Dates read from a file lie in the years 1970 to 9999 (UTC).
    static constexpr long long kEarliestSeconds = 0;
    static constexpr long long kLatestSeconds = 253402300799LL;  // 9999-12-31 23:59:59

    void encodeWithCoder(RZCoder* coder) override;
    // Without a whole number under "seconds" the date keeps its value (now); so does a date
    // outside kEarliestSeconds..kLatestSeconds, which marks it decodedOutOfRange.
    void initWithCoder(RZCoder* coder) override;
    // Whether the last decode met a date outside the years a file may hold: the file is
    // damaged.
    bool decodedOutOfRange() const { return m_decodedOutOfRange; }

    // The wall clock's whole seconds: the stamps are compared across runs, so the time of
    // day is used, never a monotonic clock.
    static long long currentSeconds();
    // Replaces the clock (tests); null restores the system's.
    static void setClock(long long (*now)());

private:
    long long m_seconds;
    bool m_decodedOutOfRange = false;
};

}  // namespace razorbill
