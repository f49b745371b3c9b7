/*
 * Carries leaderboard requests from the game to the platform. Each request method calls its free
 * function below, which looks up the matching entry in the installed bridge table and runs it, so
 * a table must be installed before the first request. Nothing is stored here.
 */
#include "RZKit/RZSupport/RZGameCenter.h"

#include "RZKit/RZSupport/RZBridge.h"

namespace razorbill {

void RZGameCenter::authenticateLocalUser() { static_GameCenterAuthenticateLocalUser(); }

void RZGameCenter::reportScore(int score, const char* leaderboardId) {
    static_GameCenterReportScore(score, leaderboardId);
}

void RZGameCenter::showLeaderboard() { static_GameCenterShowLeaderboard(); }

// The game has nothing to do with a report's outcome: failed reports wait in the
// platform's queue and are sent again.
void RZGameCenter::didReportScore(int, const char*) {}

void RZGameCenter::didReportScoreFailed(const char*, const char*) {}

}  // namespace razorbill

using razorbill::RZBridge;
using razorbill::RZBridgeTable;

void static_GameCenterAuthenticateLocalUser() {
    RZBridge::entry(&RZBridgeTable::gameCenterAuthenticateLocalUser,
                    "static_GameCenterAuthenticateLocalUser")();
}

// Score and identifier go through unchanged, zero and null included. Without an installed entry,
// the lookup stops the program before anything is called.
void static_GameCenterReportScore(int score, const char* leaderboardId) {
    RZBridge::entry(&RZBridgeTable::gameCenterReportScore, "static_GameCenterReportScore")(score,
                                                                                           leaderboardId);
}

void static_GameCenterShowLeaderboard() {
    RZBridge::entry(&RZBridgeTable::gameCenterShowLeaderboard, "static_GameCenterShowLeaderboard")();
}
