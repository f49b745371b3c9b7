#pragma once

namespace engine {

// What remains of the bitmap-font label: its font-configuration cache, which nothing in
// this engine fills, and the purge the director calls.
class CCLabelBMFont {
public:
    static void purgeCachedData();
};

}  // namespace engine
