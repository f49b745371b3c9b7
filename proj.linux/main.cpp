// The lanternfall program. Static construction makes the game's application object, which
// registers itself as the engine's one application, before main runs; main hands control to
// the shell with the function that wires the program's services.
#include <memory>
#include <string>

#include "AdServices.h"
#include "AppDelegate/AppDelegate.h"
#include "BundleSettings.h"
#include "PhoneServices.h"
#include "Shell.h"
#include "ToolkitScreens.h"
#include "platform/AdNetwork.h"
#include "platform/ControlScript.h"
#include "platform/MainQueue.h"
#include "platform/PresentedScreens.h"
#include "platform/StandInAlertService.h"
#include "platform/StandInAnalytics.h"
#include "platform/StandInAudioSession.h"
#include "platform/StandInLeaderboard.h"
#include "platform/StandInMessagingClient.h"
#include "platform/StandInOfferWall.h"
#include "platform/StandInPhotoAlbum.h"
#include "platform/StandInShareServices.h"
#include "platform/StandInUrlService.h"

namespace {

AppDelegate s_application;

// The online parameters a developer puts beside the user's settings file.
std::string onlineConfigFile() {
    const std::string settings = razorbill::userSettingsPath();
    return settings.substr(0, settings.rfind('/') + 1) + "online-config.plist";
}

// The one place the services are wired, before the script is read: each stand-in installed
// in its service's slot (they end with the program's part "services", see Shell.h; made here
// they write nothing, their files and folders come with their first use, the phone services'
// under phoneServicesFolder()), each stand-in's declared table of "service" verbs, and the
// interstitial networks.
void createServices() {
    razorbill::AlertService::install(std::make_unique<razorbill::StandInAlertService>());
    razorbill::UrlService::install(std::make_unique<razorbill::StandInUrlService>());
    razorbill::MessagingClient::install(std::make_unique<razorbill::StandInMessagingClient>());
    razorbill::AudioSessionService::install(std::make_unique<razorbill::StandInAudioSession>());
    const std::string folder = phoneServicesFolder();
    LeaderboardService::install(
        std::make_unique<razorbill::StandInLeaderboard>(razorbill::StandInLeaderboard::Options{
            folder + "leaderboard-board.txt", razorbill::MainQueue::post}));
    ShareServices::install(std::make_unique<razorbill::StandInShareServices>(
        razorbill::ShareStandInOptions{folder + "Shared/", razorbill::MainQueue::post}));
    PhotoAlbum::install(std::make_unique<razorbill::StandInPhotoAlbum>(folder + "Pictures/"));
    AnalyticsService::install(std::make_unique<razorbill::StandInAnalytics>(
        razorbill::StandInAnalytics::programOptions(onlineConfigFile())));

    razorbill::ScriptRegistry& verbs = razorbill::ScriptRegistry::shared();
    verbs.add(razorbill::shellScriptVerbs());
    verbs.add(razorbill::AdNetwork::scriptVerbs());
    verbs.add(razorbill::StandInAudioSession::scriptVerbs());
    verbs.add(razorbill::StandInMessagingClient::scriptVerbs());
    verbs.add(razorbill::StandInOfferWall::scriptVerbs());
    verbs.add(razorbill::StandInLeaderboard::scriptVerbs());
    verbs.add(razorbill::StandInShareServices::scriptVerbs());
    verbs.add(razorbill::StandInPhotoAlbum::scriptVerbs());
    verbs.add(razorbill::PresentedScreens::scriptVerbs());
    verbs.add(toolkitScreenScriptVerbs());
    createAdServices();
}

}  // namespace

int main(int argc, char** argv) { return razorbill::ApplicationMain(argc, argv, createServices); }
