#pragma once

#include "engine/cocoa/CCGeometry.h"

namespace engine {
class CCImage;
}

namespace razorbill {

// Scaling of platform images (engine images of RGBA pixels). Sizes are in points: on a
// screen of scale 2 the result has twice the pixels and is opaque, as the share sheet's
// screenshots are. Results are autoreleased, or null when an image cannot be made.
class RZImageResize {
public:
    // A new image of the size with the image drawn, scaled, into the rectangle (top-left
    // origin); whatever falls outside is cut off.
    static engine::CCImage* imageWithImageScaledToSizeInRect(engine::CCImage* image,
                                                             const engine::CCSize& size,
                                                             const engine::CCRect& rect);
    // Scaled to fit inside the size, aspect kept; an image smaller in both directions is
    // copied unchanged.
    static engine::CCImage* imageWithImageScaledToFitToSize(engine::CCImage* image,
                                                            const engine::CCSize& size);
    // Filling the size, aspect kept, centred and cut; the same early copy.
    static engine::CCImage* imageWithImageScaledToFillToSize(engine::CCImage* image,
                                                             const engine::CCSize& size);

    // The scale images are drawn at: the screen's (the director's content scale factor).
    static float drawingScale();
    // Largest width or height of a result, in pixels.
    static constexpr int kMaxDimension = 8192;
};

}  // namespace razorbill
