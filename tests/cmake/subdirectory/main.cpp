// Links only the engine of a lanternfall tree taken in with add_subdirectory.
#include <cstdio>

#include "engine/cocoa/CCGeometry.h"

int main() {
    const engine::CCRect frame(0, 0, 480, 320);
    const bool inside = frame.containsPoint(engine::CCPoint(100, 100));
    std::printf("consumer: inside %d\n", inside);
    return inside ? 0 : 1;
}
