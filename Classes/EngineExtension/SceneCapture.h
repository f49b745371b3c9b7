#pragma once

namespace engine {
class CCImage;
}

// A picture of the running scene at the window's size, as a share sheet takes it: opaque
// (what the scene's translucent layers blend into the target's alpha is dropped) and
// autoreleased; null when there is no scene or it cannot be drawn off screen.
engine::CCImage* captureRunningScene();
