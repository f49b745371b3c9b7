#pragma once
// Draws the AdMob stand-in over the finished frame: the banner as a labelled strip at its
// current (animated) frame, a presented interstitial as a full-frame placeholder. While the
// placeholder is up it takes every touch and the back key, and a tap or the back key closes it.
// Over them, the phone's presented screens (platform/PresentedScreens). Main thread.

namespace engine {
class EAGLView;
}

namespace razorbill {

class AdOverlay {
public:
    // Hooks the overlay into the view's presents: each frame the ad network's clock advances
    // by the director's frame time, then the overlay is drawn.
    static void install(engine::EAGLView* view);
    static void uninstall();
};

}  // namespace razorbill
