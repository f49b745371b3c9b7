#pragma once
// The phone's window points on a frame of any pixel size. The game places banners in the
// points of the screen it was laid out for (the bottom banner at y 270 of a 320-point phone,
// 678 of a 768-point tablet): that screen is the GL view's design size, one point is the
// show-all scale in pixels and the points start at the viewport's top-left corner, so a
// banner lands where the game expects it on a 1136x640 or a 2048x1536 frame alike, and
// inside the picture on a letterboxed one. Before the design size is set, points are pixels.
// Main thread.

#include "engine/cocoa/CCGeometry.h"

namespace razorbill {

class ScreenPoints {
public:
    // The window's size in points.
    static engine::CCSize size();
    // A rectangle in points (top-left origin, y down) in pixels of the frame (y down).
    static engine::CCRect toPixels(const engine::CCRect& points);
    // The same rectangle in the engine's design units (bottom-left origin, y up).
    static engine::CCRect toDesign(const engine::CCRect& points);
};

}  // namespace razorbill
