#include "RZKit/RZAdKit/RZAdDate.h"

#include <climits>
#include <ctime>
#include <string>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCDictionary.h"

namespace razorbill {

namespace {

const char kSecondsKey[] = "seconds";

long long (*s_clock)() = nullptr;

}  // namespace

long long RZAdDate::currentSeconds() {
    if (s_clock) return s_clock();
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec);
}

void RZAdDate::setClock(long long (*now)()) { s_clock = now; }

RZAdDate::RZAdDate() : m_seconds(currentSeconds()) {}

RZAdDate* RZAdDate::create() {
    auto* date = new RZAdDate();
    date->autorelease();
    return date;
}

long long RZAdDate::secondsSinceDate(RZAdDate* other) const {
    if (!other) return m_seconds;
    // Dates made in memory may lie anywhere in 64 bits: a difference past them saturates.
    long long difference = 0;
    if (__builtin_sub_overflow(m_seconds, other->m_seconds, &difference))
        return other->m_seconds > 0 ? LLONG_MIN : LLONG_MAX;
    return difference;
}

void RZAdDate::encodeWithCoder(RZCoder* coder) {
    if (!coder) return;
    // A whole number of any size: the number's own text makes it an int or a 64-bit int.
    const std::string text = std::to_string(m_seconds);
    auto* number = new RZNumber();
    number->initWithText(text.data(), text.size());
    coder->getEncodeDic()->setObject(number, kSecondsKey);
    number->release();
}

void RZAdDate::initWithCoder(RZCoder* coder) {
    if (!coder) return;
    auto* number = dynamic_cast<RZNumber*>(coder->getEncodeDic()->objectForKey(kSecondsKey));
    if (!number) return;
    if (number->valueType() == kRZNumberTypeBool) return;
    // Fractions are dropped; out-of-range values saturate and NaN reads as 0.
    const long long seconds = number->int64Value();
    if (seconds < kEarliestSeconds || seconds > kLatestSeconds) {
        m_decodedOutOfRange = true;
        return;
    }
    m_seconds = seconds;
}

}  // namespace razorbill
