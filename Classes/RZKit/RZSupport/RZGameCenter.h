#pragma once
#include <cstdint>

namespace razorbill {

// The game's door to the leaderboard service: sign-in, score reports and the leaderboard
// screen. Main thread only.
class RZGameCenter {
public:
    static void authenticateLocalUser();
    // Reports a score (the best time in hundredths of a second) to the leaderboard with the
    // given identifier. A score of 0 or a null identifier sends nothing.
    static void reportScore(int score, const char* leaderboardId);
    static void showLeaderboard();

    // Called by the platform on the main thread once the service has answered a report.
    static void didReportScore(int score, const char* leaderboardId);
    static void didReportScoreFailed(const char* errorText, const char* leaderboardId);
};

}  // namespace razorbill

// Forwarders to the installed bridge table (RZBridge.h).
void static_GameCenterAuthenticateLocalUser();
void static_GameCenterReportScore(int score, const char* leaderboardId);
void static_GameCenterShowLeaderboard();
