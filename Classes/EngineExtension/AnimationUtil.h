#pragma once

namespace engine {
class CCAnimation;
}

// Frame-sequence animations made from numbered sprite frames and kept in the shared
// animation cache.
class AnimationUtil {
public:
    // The frames "<prefix>1.png", "<prefix>2.png", ... ("<prefix>01.png", ... with twoDigits)
    // up to the first missing one, delay seconds each. A cached animation of the prefix is
    // returned as it is; null (and nothing cached) when frame 1 is missing.
    static engine::CCAnimation* createAnimationWithFameName(const char* prefix, float delay, bool twoDigits);
};
