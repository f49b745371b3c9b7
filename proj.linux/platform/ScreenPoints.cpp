/*
 * Converts between window points, frame pixels and the engine's upward design units, reading the
 * shared GL view afresh on each call; gameFrame() alone works from its arguments.
 */
#include "platform/ScreenPoints.h"

#include "engine/platform/CCEGLView.h"

using engine::CCEGLView;
using engine::CCRect;
using engine::CCSize;

namespace razorbill {

namespace {

// Both the size and the scales must be positive; otherwise size() falls back to the frame size and
// toPixels() returns its input.
bool designed(const CCEGLView* view) {
    const CCSize& design = view->getDesignResolutionSize();
    return design.width > 0 && design.height > 0 && view->getScaleX() > 0 && view->getScaleY() > 0;
}

}  // namespace

CCSize ScreenPoints::gameFrame(int width, int height) {
    if (width <= 0 || height <= 0 || width * 3 >= height * 4) return CCSize(width, height);
    // Three quarters of the width, one pixel less where that keeps the bars even.
    int frameHeight = width * 3 / 4;
    // A 1000x1001 window gives 750, which leaves 251 pixels; 749 leaves 252, so each bar is 126
    // high.
    if ((height - frameHeight) % 2 != 0) --frameHeight;
    return CCSize(static_cast<float>(width), static_cast<float>(frameHeight));
}

CCSize ScreenPoints::size() {
    const CCEGLView* view = CCEGLView::sharedOpenGLView();
    return designed(view) ? view->getDesignResolutionSize() : view->getFrameSize();
}

CCRect ScreenPoints::toPixels(const CCRect& points) {
    const CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (!designed(view)) return points;
    // The viewport is centred, so its top margin equals its bottom one.
    const CCRect& viewport = view->getViewPortRect();
    const float sx = view->getScaleX();
    const float sy = view->getScaleY();
    return CCRect(viewport.origin.x + points.origin.x * sx, viewport.origin.y + points.origin.y * sy,
                  points.size.width * sx, points.size.height * sy);
}

CCRect ScreenPoints::toDesign(const CCRect& points) {
    const CCSize window = size();
    // Only y flips: at height 320, a banner at y 270 and 50 high gets y 320 - 270 - 50 = 0, the
    // bottom edge.
    return CCRect(points.origin.x, window.height - points.origin.y - points.size.height, points.size.width,
                  points.size.height);
}

}  // namespace razorbill
