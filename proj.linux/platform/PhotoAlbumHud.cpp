/*
 * Shows the saver's progress as at most one screen at a time: every step closes the screen whose
 * handle was kept from the step before, then "show" or "completed" puts up a new one and keeps its
 * handle.
 */
#include "platform/PhotoAlbumHud.h"

#include "platform/PresentedScreens.h"

namespace razorbill {

namespace {

int& shownHandle() {
    static int handle = 0;
    return handle;
}

void showHud(const std::string& label, engine::CCImage* picture, float closesAfter) {
    PresentedScreens::Screen screen;
    screen.name = "photo-album-hud";
    screen.content.style = PanelContent::kHud;
    screen.content.title = label;
    screen.content.picture = picture;
    screen.closesAfter = closesAfter;
    shownHandle() = PresentedScreens::show(std::move(screen));
}

}  // namespace

void PhotoAlbumHud::step(const std::string& step, const std::string& label, engine::CCImage* checkMark) {
    // Handles start at 1, so 0 closes nothing.
    PresentedScreens::close(shownHandle());
    shownHandle() = 0;
    if (step == "show") {
        showHud(label, nullptr, 0);
    } else if (step == "completed") {
        showHud(label, checkMark, kCompletedSeconds);
    }
}

}  // namespace razorbill
