#pragma once
// Draws one of the phone's presented screens as a panel over the finished frame: a dimmed
// backdrop, a card with a navigation bar (title, a button at either end), lines of text, an
// optional picture and rows of buttons along the bottom; or, as a waiting overlay, a small dark
// box with a picture and a label in the middle of the screen. Laid out in the director's design
// points (bottom-left origin), in sizes that grow with the screen's height. Main thread.

#include <string>
#include <vector>

#include "engine/cocoa/CCGeometry.h"

namespace engine {
class CCImage;
class CCNode;
}  // namespace engine

namespace razorbill {

struct PanelButton {
    int id = -1;
    std::string text;  // empty: no button
};

struct PanelContent {
    enum Style { kCard, kHud };
    Style style = kCard;
    std::string title;
    PanelButton left;                // in the navigation bar
    PanelButton right;               // in the navigation bar, drawn bold as the screen's main action
    std::string subtitle;            // a grey line under the navigation bar
    std::vector<std::string> lines;  // one label each; long lines wrap
    std::vector<std::vector<PanelButton>> rows;  // along the bottom, top row first
    engine::CCImage* picture = nullptr;          // used only while the panel is made
};

class ScreenPanel {
public:
    ScreenPanel(const PanelContent& content, const engine::CCSize& visible);
    ~ScreenPanel();
    ScreenPanel(const ScreenPanel&) = delete;
    ScreenPanel& operator=(const ScreenPanel&) = delete;

    void draw();
    // The id of the button under a point in design points; -1 when none is.
    int buttonAt(const engine::CCPoint& point) const;

private:
    void layoutCard(const PanelContent& content, const engine::CCSize& visible);
    void layoutHud(const PanelContent& content, const engine::CCSize& visible);
    void addButton(const PanelButton& button, const engine::CCRect& frame, bool bold, bool boxed,
                   float fontSize);

    engine::CCNode* root_ = nullptr;
    float unit_ = 1.f;
    struct Hit {
        int id;
        engine::CCRect frame;
    };
    std::vector<Hit> hits_;
};

}  // namespace razorbill
