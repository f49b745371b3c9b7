#pragma once

namespace engine {
class CCImage;
class CCNode;
}  // namespace engine

// Calls into the analytics, leaderboard, share and featured-games services whose game-side
// facades are built elsewhere. Until a service exists its call is written to the journal and
// answers "not available".
namespace GameServices {

void updateOnlineConfig();
void authenticateLocalUser();
void showLeaderboard();
// Through the system share sheet: title, message, screenshot and the store page.
void shareContent(const char* title, const char* message, engine::CCImage* image, const char* url);
// Whether a featured-game pop-up was shown over the layer.
bool showFeatureAlert(engine::CCNode* layer);
void saveAdKitData();
void checkReward();

}  // namespace GameServices
