#pragma once
// What the phone's leaderboard screens show, as panels (platform/ScreenPanel): the board in the
// all-time scope with the best times of the local board and a Done button, and the sign-in
// screen with Cancel and Sign In. Texts in the game's language. Main thread.

#include <string>
#include <vector>

#include "platform/ScreenPanel.h"

namespace razorbill {

class LeaderboardPanels {
public:
    enum { kDone = 0, kCancel = 0, kSignIn = 1 };
    // At most this many times are listed, best first.
    static constexpr std::size_t kShownTimes = 10;

    // board: the local board's lines, "IDENTIFIER SCORE" with the score in hundredths of a second.
    static PanelContent board(const std::vector<std::string>& lines);
    static PanelContent login();
};

}  // namespace razorbill
