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
    // The frame the game is drawn in, in a window of the given pixels. The game is laid out for
    // landscape frames from 4:3 (the tablet) to the phones' wide ones: a window narrower than
    // 4:3 (a square one, a portrait one) gets the 4:3 frame across its width, in its middle,
    // with bars above and below of equal height; any other window is the frame.
    static engine::CCSize gameFrame(int width, int height);
    // The window's size in points.
    static engine::CCSize size();
    // A rectangle in points (top-left origin, y down) in pixels of the frame (y down).
    static engine::CCRect toPixels(const engine::CCRect& points);
    // The same rectangle in the engine's design units (bottom-left origin, y up).
    static engine::CCRect toDesign(const engine::CCRect& points);
};

}  // namespace razorbill
