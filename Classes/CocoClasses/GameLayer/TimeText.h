#pragma once

#include <cstddef>

// Times as the game shows them: minutes, seconds and hundredths ("%02d:%02d.%02d") below one
// hour, hours, minutes and seconds ("%02d:%02d:%02d") from one hour on.
namespace TimeText {

// The running label's text of the elapsed seconds: hundredths truncated toward zero.
void formatElapsed(double seconds, char* out, std::size_t size);
// The text of a stored time in hundredths of a second.
void formatHundredths(int hundredths, char* out, std::size_t size);
// The stored form of the elapsed seconds: floor(seconds x 100).
int toHundredths(double seconds);

}  // namespace TimeText
