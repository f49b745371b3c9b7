#pragma once
// What the phone's store product sheet shows, as a panel (platform/ScreenPanel): the product's
// store page address and a Close button. Texts in the game's language. Main thread.

#include <string>

#include "platform/ScreenPanel.h"

namespace razorbill {

class StoreSheetPanel {
public:
    enum { kClose = 0 };
    static PanelContent content(const std::string& appId, const std::string& pageAddress);
};

}  // namespace razorbill
