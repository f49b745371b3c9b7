// Bridge of the leaderboard facade to the leaderboard manager.
#include <string>

#include "GameCenter/GameCenterManager.h"
#include "RZKit/RZSupport/RZGameCenter.h"

void static_GameCenterAuthenticateLocalUser() {
    if (GameCenterManager* manager = GameCenterManager::sharedGameCenterManager())
        manager->authenticateLocalUser();
}

// A null manager or a null board name drops the report silently. The name is tested before the
// call because reportScore takes a std::string, which must not be built from a null pointer.
void static_GameCenterReportScore(int score, const char* leaderboardId) {
    GameCenterManager* manager = GameCenterManager::sharedGameCenterManager();
    if (manager && leaderboardId) manager->reportScore(static_cast<int64_t>(score), leaderboardId);
}

void static_GameCenterShowLeaderboard() {
    if (GameCenterManager* manager = GameCenterManager::sharedGameCenterManager()) manager->showLeaderboard();
}
