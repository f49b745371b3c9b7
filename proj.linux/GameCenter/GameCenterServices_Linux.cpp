// The program's leaderboard manager, made on the program's services.
#include <memory>

#include "GameCenter/GameCenterManager.h"

std::unique_ptr<GameCenterManager> makeProgramGameCenterManager() { return nullptr; }
