/*
 * Splits a time into hours, minutes, seconds and hundredths by whole-number division and prints it
 * through one shared format().
 */
#include "CocoClasses/GameLayer/TimeText.h"

#include <cmath>
#include <cstdio>

namespace TimeText {

namespace {

void format(int hours, int minutes, int seconds, int hundredths, char* out, std::size_t size) {
    // snprintf cuts the text to size, terminator included.
    if (hours < 1)
        std::snprintf(out, size, "%02d:%02d.%02d", minutes, seconds, hundredths);
    else
        std::snprintf(out, size, "%02d:%02d:%02d", hours, minutes, seconds);
}

}  // namespace

// 61.25 gives t = 61 and fraction 0.25, hence 01:01.25.
void formatElapsed(double seconds, char* out, std::size_t size) {
    const int t = static_cast<int>(std::floor(seconds));
    const double fraction = seconds - t;
    const int hours = t / 3600;
    const int minutes = (t - hours * 3600) / 60;
    format(hours, minutes, t - hours * 3600 - minutes * 60, static_cast<int>(fraction * 100), out, size);
}

// 366125 gives s = 3661, so one hour, one minute, one second: 01:01:01, the 25 hundredths dropped.
void formatHundredths(int hundredths, char* out, std::size_t size) {
    const int s = hundredths / 100;
    const int hours = s / 3600;
    const int minutes = (s - hours * 3600) / 60;
    format(hours, minutes, s - hours * 3600 - minutes * 60, hundredths % 100, out, size);
}

int toHundredths(double seconds) { return static_cast<int>(std::floor(seconds * 100)); }

}  // namespace TimeText
