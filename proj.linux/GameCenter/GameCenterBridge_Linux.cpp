// Bridge of the leaderboard facade: for now the calls are only journaled.
#include <string>

#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZGameCenter.h"

void static_GameCenterAuthenticateLocalUser() { RZJournal("leaderboard", "authenticate"); }

void static_GameCenterReportScore(int score, const char* leaderboardId) {
    RZJournal("leaderboard", "report",
              {{"score", std::to_string(score)}, {"board", leaderboardId ? leaderboardId : ""}});
}

void static_GameCenterShowLeaderboard() { RZJournal("leaderboard", "show"); }
