#pragma once
// The photo album saver's waiting overlay, drawn as a small dark box in the middle of the
// screen (platform/PresentedScreens): "Saving..." while a picture is saved, then the check mark
// its caller hands in with its label for 1.0 s of frame time. It takes touches and the back
// key while it is up, as the phone's overlay does. Main thread.

#include <string>

namespace engine {
class CCImage;
}

namespace razorbill {

class PhotoAlbumHud {
public:
    static constexpr float kCompletedSeconds = 1.0f;

    // step: "show" (with the waiting label), "completed" (with the done label and the check
    // mark, which may be null) or "hide".
    static void step(const std::string& step, const std::string& label, engine::CCImage* checkMark);
};

}  // namespace razorbill
