#pragma once

namespace engine {

// Random integers for the game from the process-wide standard generator, seeded once: by the
// shell's fixed seed when one was given, else from the clock on first use.
class CCRandomUtil {
public:
    // Seeds from the time in seconds on the first call; later calls do nothing.
    static void lazyInitialize();
    // Seeds with a fixed value and counts as initialised, so the clock never reseeds: the same
    // seed gives the same ground.
    static void seed(unsigned int value);
    // A value from 0 to n inclusive; n must be 0 or more.
    static int randomInt(int n);
};

}  // namespace engine
